#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "platform/Http.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

bool isInteger(const QJsonValue &value, qint64 wanted)
{
    return value.isDouble() && value.toDouble() == double(wanted);
}

} // namespace

QCoro::Task<SonarrService::Queue> SonarrService::fetchQueue(SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    Queue queue;
    const auto readPage = [&queue](const QByteArray &body) {
        const auto answer = json::decode<SonarrQueueResponse>(body);
        queue.rows.append(answer.records);
        return QueuePage {answer.records.size(), answer.totalRecords};
    };
    const QueryItems includeItems {{u"includeSeries"_s, u"true"_s},
                                   {u"includeEpisode"_s, u"true"_s}};
    queue.complete = co_await readQueuePages(connection.serverURL, key, includeItems, readPage);
    co_return queue;
}

QCoro::Task<bool> SonarrService::removeQueueItem(SonarrQueueItem row, bool blocklist,
                                                 SharedDownloadGuard sharedDownloadGuard,
                                                 bool skipRedownload, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const RemovableQueueRow target = removableRow(row);
    if (refusesImporting(target))
        co_return false;
    if (sharedDownloadGuard != SharedDownloadGuard::unchecked) {
        const Queue queue = co_await fetchQueue(connection);
        ensureAlive(self);
        if (refusesSharedDownload(target, queuerules::views(queue.rows), queue.complete,
                                  sharedDownloadGuard, u"episodes"_s))
            co_return false;
    }
    co_return co_await sendQueueRemoval(connection.serverURL, connection.id, target, blocklist,
                                        skipRedownload);
}

QCoro::Task<bool> SonarrService::markHistoryFailed(qint64 seriesId, qint64 season, qint64 episode,
                                                   SonarrConnection connection)
{
    const QString tag = episodeLabel(season, episode);
    const QueryItems queryItems {{u"seriesId"_s, QString::number(seriesId)},
                                 {u"seasonNumber"_s, QString::number(season)},
                                 {u"includeSeries"_s, u"false"_s},
                                 {u"includeEpisode"_s, u"true"_s}};
    const auto ofEpisode = [season, episode](const QJsonObject &record) {
        const QJsonValue recordEpisode = record.value(u"episode"_s);
        const QJsonObject numbers = recordEpisode.toObject();
        return recordEpisode.isObject() && isInteger(numbers.value(u"seasonNumber"_s), season)
            && isInteger(numbers.value(u"episodeNumber"_s), episode);
    };
    HistoryMark mark;
    std::exception_ptr failure;
    try {
        mark = co_await markNewestGrabFailed(connection.serverURL, connection.id,
                                             u"/api/v3/history/series"_s, queryItems, ofEpisode);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::shared().debug(u"Sonarr blocklist: history/failed path errored for %1: %2"_s.arg(
            tag, describeFailure(failure)));
        co_return false;
    }
    switch (mark.outcome) {
    case HistoryMark::Outcome::marked:
        AppLogger::shared().info(
            u"Sonarr: blocklisted the imported release for %1 via history/failed"_s.arg(tag));
        co_return true;
    case HistoryMark::Outcome::nothingToMark:
        AppLogger::shared().debug(u"Sonarr blocklist: no history record to mark as failed for "_s
                                  + tag);
        co_return false;
    case HistoryMark::Outcome::refused:
        break;
    }
    co_return false;
}

QCoro::Task<bool> SonarrService::blocklistAndReplace(qint64 seriesId, qint64 season, qint64 episode,
                                                     SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString label = episodeLabel(season, episode);
    const auto queueCheckFailed = [label](const std::exception_ptr &failure) {
        AppLogger::shared().debug(u"Sonarr blocklist: queue check failed for %1: %2"_s.arg(
            label, describeFailure(failure)));
    };

    std::exception_ptr failure;
    Queue queue;
    try {
        queue = co_await fetchQueue(connection);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        queueCheckFailed(failure);
    if (!self)
        co_return false;
    const auto row =
        std::find_if(queue.rows.cbegin(), queue.rows.cend(), [&](const SonarrQueueItem &candidate) {
            return candidate.seriesId == seriesId && candidate.episode
                && candidate.episode->seasonNumber == season
                && candidate.episode->episodeNumber == episode;
        });
    bool blocklisted = false;
    if (row != queue.rows.cend()) {
        if (mayShareDownload(*row, queue.rows, queue.complete)) {
            AppLogger::shared().info(
                u"Sonarr: %1 is part of a multi-episode download — leaving the shared queue item "
                "alone and blocklisting via history instead"_s.arg(label));
        } else {
            const SonarrQueueItem target = *row;
            failure = nullptr;
            try {
                blocklisted = co_await removeQueueItem(
                    target, true, SharedDownloadGuard::refuseShared, false, connection);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                queueCheckFailed(failure);
            else if (blocklisted)
                AppLogger::shared().info(
                    u"Sonarr: removed queue item and blocklisted release for %1 (series %2)"_s.arg(
                        label, QString::number(seriesId)));
        }
    }
    if (!self)
        co_return blocklisted;
    if (!blocklisted)
        blocklisted = co_await markHistoryFailed(seriesId, season, episode, connection);
    if (!blocklisted) {
        // Clearing the record deletes the file, and a new search could grab the very release
        // that was meant to be rejected: keep what is there.
        AppLogger::shared().warning(
            u"Sonarr blocklist: could not blocklist the release of %1; keeping its file record "
            "and not searching again"_s.arg(label));
        co_return false;
    }
    if (!self)
        co_return true;

    failure = nullptr;
    try {
        co_await deleteEpisodeFile(seriesId, season, episode, connection);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AppLogger::shared().warning(
            u"Sonarr: clearing the file record for %1 failed (%2); Sonarr may still think the "
            "episode is in hand"_s.arg(label, describeFailure(failure)));
    if (!self)
        co_return true;
    failure = nullptr;
    try {
        co_await searchEpisode(seriesId, season, episode, connection);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AppLogger::shared().error(u"Sonarr: failed to trigger re-search for %1: %2"_s.arg(
            label, describeFailure(failure)));
    else
        AppLogger::shared().info(u"Sonarr: searching for a replacement release for "_s + label);
    co_return true;
}

} // namespace kivora
