#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return array;
}

bool isAnimeSeries(const SonarrSeries &series)
{
    return series.seriesType && series.seriesType->compare(u"anime"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

QString SonarrService::episodeLabel(qint64 season, qint64 episode)
{
    return u"S%1E%2"_s.arg(season, 2, 10, QLatin1Char('0')).arg(episode, 2, 10, QLatin1Char('0'));
}

QCoro::Task<> SonarrService::sendCommand(QString apiKey, QJsonObject command,
                                         SonarrConnection connection)
{
    HttpRequest send = request(connection.serverURL, u"/api/v3/command"_s, apiKey, requestTimeout);
    send.method = "POST";
    send.headers.set("Content-Type", "application/json");
    send.body = QJsonDocument(command).toJson(QJsonDocument::Compact);
    co_await sendExpectingSuccess(std::move(send));
}

QCoro::Task<> SonarrService::searchSeries(qint64 id, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    const QJsonObject command {{u"name"_s, u"SeriesSearch"_s}, {u"seriesId"_s, id}};
    co_await sendCommand(key, command, connection);
    AppLogger::shared().info(u"Triggered Sonarr series search for Sonarr ID "_s
                             + QString::number(id));
}

QCoro::Task<> SonarrService::searchSeason(qint64 seriesId, qint64 season,
                                          SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    const QJsonObject command {
        {u"name"_s, u"SeasonSearch"_s}, {u"seriesId"_s, seriesId}, {u"seasonNumber"_s, season}};
    co_await sendCommand(key, command, connection);
    AppLogger::shared().info(u"Triggered Sonarr season search for S%1 (series ID: %2)"_s.arg(
        QString::number(season).rightJustified(2, u'0'), QString::number(seriesId)));
}

QCoro::Task<> SonarrService::searchEpisodes(QList<qint64> ids, SonarrConnection connection)
{
    if (ids.isEmpty())
        co_return;
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    const QJsonObject command {{u"name"_s, u"EpisodeSearch"_s}, {u"episodeIds"_s, idArray(ids)}};
    co_await sendCommand(key, command, connection);
    AppLogger::shared().info(u"Triggered Sonarr batch episode search for %1 episode(s)"_s.arg(
        QString::number(ids.size())));
}

QCoro::Task<bool> SonarrService::searchEpisode(qint64 seriesId, qint64 season, qint64 episode,
                                               SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    const QList<SonarrFullEpisode> known = co_await episodes(seriesId, connection);
    ensureAlive(self);
    const QString asked = episodeLabel(season, episode);

    std::optional<SonarrFullEpisode> match = findEpisode(season, episode, known, false);
    const bool seasonKnown =
        std::any_of(known.begin(), known.end(),
                    [season](const SonarrFullEpisode &e) { return e.seasonNumber == season; });
    if (!match && seasonKnown) {
        // An episode number beyond a season Sonarr holds is an absolute number only in a
        // series Sonarr counts that way; elsewhere it would search another season's episode.
        const SonarrSeries held = co_await series(seriesId, connection);
        ensureAlive(self);
        if (isAnimeSeries(held))
            match = findEpisode(season, episode, known, true);
    }
    if (!match) {
        AppLogger::shared().warning(
            u"Sonarr episode search: %1 not found for series %2 (tried direct + absolute number "
            "matching)"_s.arg(asked, QString::number(seriesId)));
        co_return false;
    }
    if (match->seasonNumber != season || match->episodeNumber != episode)
        AppLogger::shared().info(
            u"Sonarr episode search: TMDB %1 → Sonarr %2 (matched via absoluteEpisodeNumber %3)"_s
                .arg(asked, episodeLabel(match->seasonNumber, match->episodeNumber),
                     QString::number(episode)));
    if (match->monitored == false) {
        AppLogger::shared().info(
            u"Sonarr episode search: %1 is unmonitored — re-monitoring before search"_s.arg(asked));
        co_await setEpisodeMonitored(match->id, true, connection);
        ensureAlive(self);
    }
    const QJsonObject command {{u"name"_s, u"EpisodeSearch"_s},
                               {u"episodeIds"_s, QJsonArray {match->id}}};
    co_await sendCommand(key, command, connection);
    AppLogger::shared().info(u"Triggered Sonarr episode search for %1 (series ID: %2)"_s.arg(
        asked, QString::number(seriesId)));
    co_return true;
}

QCoro::Task<QList<SonarrFullEpisode>> SonarrService::seasonEpisodes(qint64 seriesId, qint64 season,
                                                                    SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QList<SonarrFullEpisode> known = co_await episodes(seriesId, connection);
    ensureAlive(self);
    const QDateTime now = m_clock.now();
    QList<SonarrFullEpisode> missing;
    for (const SonarrFullEpisode &candidate : known) {
        if (candidate.seasonNumber != season || candidate.hasFile == true)
            continue;
        const std::optional<QDateTime> aired = parseArrDate(candidate.airDateUtc);
        if (aired && *aired <= now)
            missing.append(candidate);
    }
    co_return missing;
}

QCoro::Task<> SonarrService::monitorSeries(qint64 id, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    const QString path = u"/api/v3/series/"_s + QString::number(id);
    // The record goes back whole, as read: members this program does not model must survive.
    QJsonObject record = co_await readRecord(connection.serverURL, key, path);
    ensureAlive(self);
    const QJsonValue monitored = record.value(u"monitored"_s);
    if (monitored.isBool() && monitored.toBool()) {
        AppLogger::shared().info(
            u"Sonarr series %1 already monitored — skipping update"_s.arg(QString::number(id)));
        co_return;
    }
    record.insert(u"monitored"_s, true);
    co_await writeRecord(connection.serverURL, key, path, record);
    ensureAlive(self);
    AppLogger::shared().info(u"✅ Enabled monitoring on Sonarr series "_s + QString::number(id));
    co_await searchSeries(id, connection);
}

QCoro::Task<qint64> SonarrService::remonitorEpisodes(qint64 seriesId, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QList<SonarrFullEpisode> known = co_await episodes(seriesId, connection);
    ensureAlive(self);
    QList<qint64> ids;
    for (const SonarrFullEpisode &candidate : known) {
        if (candidate.monitored == false && candidate.seasonNumber >= 1)
            ids.append(candidate.id);
    }
    if (ids.isEmpty()) {
        AppLogger::shared().debug(u"All episodes already monitored for series "_s
                                  + QString::number(seriesId));
        co_return 0;
    }
    const auto count = qint64(ids.size());
    co_await setEpisodesMonitored(std::move(ids), true, connection);
    AppLogger::shared().info(u"✅ Re-monitored %1 episode(s) for series %2"_s.arg(
        QString::number(count), QString::number(seriesId)));
    co_return count;
}

QCoro::Task<> SonarrService::deleteEpisodeFile(qint64 seriesId, qint64 season, qint64 episode,
                                               SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QList<SonarrFullEpisode> known = co_await episodes(seriesId, connection);
    ensureAlive(self);
    const auto found = std::find_if(known.begin(), known.end(), [&](const SonarrFullEpisode &e) {
        return e.seasonNumber == season && e.episodeNumber == episode;
    });
    if (found == known.end())
        co_return;
    const SonarrFullEpisode match = *found;
    const QString label = episodeLabel(season, episode);
    if (match.episodeFileId && *match.episodeFileId > 0) {
        const QString key = co_await apiKey(connection.id);
        ensureAlive(self);
        HttpRequest remove = request(
            connection.serverURL, u"/api/v3/episodefile/"_s + QString::number(*match.episodeFileId),
            key, requestTimeout);
        remove.method = "DELETE";
        // A 404 fails too: the record was not found, so the episode may still count as held.
        co_await sendExpectingSuccess(std::move(remove));
        ensureAlive(self);
        AppLogger::shared().info(
            u"Cleared Sonarr's file record for %1 after removing the rejected file"_s.arg(label));
    }
    const QList<qint64> remonitor {match.id};
    std::exception_ptr failure;
    try {
        co_await setEpisodesMonitored(remonitor, true, connection);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AppLogger::shared().warning(
            u"Sonarr: could not re-monitor %1 after clearing its file record (%2); it may stay "
            "unmonitored"_s.arg(label, describeFailure(failure)));
}

QCoro::Task<> SonarrService::deleteSeries(qint64 id, bool deleteFiles, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    HttpRequest remove = request(connection.serverURL,
                                 u"/api/v3/series/%1?deleteFiles=%2"_s.arg(
                                     QString::number(id), deleteFiles ? u"true"_s : u"false"_s),
                                 key, requestTimeout);
    remove.method = "DELETE";
    const HttpResponse response = co_await platform::Http::send(std::move(remove));
    ensureAlive(self);
    acceptDeleteAnswer(response, u"Sonarr series "_s + QString::number(id));
}

} // namespace kivora
