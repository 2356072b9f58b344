#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "platform/Http.h"

#include <QPointer>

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

} // namespace kivora
