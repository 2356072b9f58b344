#include "renamer/processing/PostRenameUnmonitor.h"

#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/models/EpisodeLabel.h"
#include "core/settings/KivoSettingsStore.h"
#include "renamer/processing/RequestItems.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QString twoDigits(qint64 number)
{
    return u"%1"_s.arg(number, 2, 10, QLatin1Char('0'));
}

QString yesNo(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

PostRenameUnmonitor::PostRenameUnmonitor(KivoSettingsStore &settings, RequestItems &requestItems,
                                         RadarrService &radarr, SonarrService &sonarr,
                                         AppLogger &logger)
    : m_settings(settings)
    , m_requestItems(requestItems)
    , m_radarr(radarr)
    , m_sonarr(sonarr)
    , m_logger(logger)
{ }

bool PostRenameUnmonitor::gateIsOpen(const std::optional<bool> &unmonitorAfterPlex,
                                     const std::optional<bool> &upgradeExistingFiles)
{
    return unmonitorAfterPlex.value_or(true) && !upgradeExistingFiles.value_or(false);
}

QCoro::Task<> PostRenameUnmonitor::unmonitorMovieAfterRename(qint64 tmdbId)
{
    const QList<WatchlistItem> items =
        requestItemsFor(m_requestItems.requestItems(), tmdbId, false);
    if (items.isEmpty()) {
        m_logger.info(u"Post-rename unmonitor: no watchlist item found for tmdbId=%1 — skipping "
                      u"Radarr unmonitor (item may have been removed)"_s.arg(tmdbId));
        co_return;
    }
    const WatchlistItem item = items.first();
    const std::optional<RadarrConnection> connection = m_settings.realRadarrConnection();
    if (!connection || !connection->isConnected) {
        m_logger.warning(
            u"Post-rename unmonitor: Radarr not available for '%1' (hasConnection=%2, "
            u"isConnected=%3) — skipping"_s.arg(item.title, yesNo(connection.has_value()),
                                                yesNo(connection && connection->isConnected)));
        co_return;
    }

    std::optional<qint64> radarrId;
    if (item.radarrId) {
        radarrId = *item.radarrId;
    } else {
        m_logger.debug(u"Post-rename unmonitor: '%1' has no cached radarrId — attempting API "
                       u"lookup"_s.arg(item.title));
        radarrId = co_await m_requestItems.ensureRadarrId(item);
        if (!radarrId) {
            m_logger.info(u"Post-rename unmonitor: '%1' (tmdbId=%2) has no cached radarrId and "
                          u"API lookup failed — skipping Radarr unmonitor"_s.arg(
                              item.title, QString::number(tmdbId)));
            co_return;
        }
        m_logger.info(u"Post-rename unmonitor: resolved Radarr ID %1 for '%2' via API lookup"_s.arg(
            QString::number(*radarrId), item.title));
    }
    const QString id = QString::number(*radarrId);

    if (!gateIsOpen(connection->unmonitorAfterPlex, connection->upgradeExistingFiles)) {
        m_requestItems.markArrUnmonitored(item);
        m_logger.info(u"Post-rename unmonitor: '%1' marked internally as unmonitored "
                      u"(unmonitorAfterPlex disabled, radarrId=%2)"_s.arg(item.title, id));
        co_return;
    }
    try {
        co_await m_radarr.setMonitored(*radarrId, false, *connection);
    } catch (const std::exception &error) {
        const QString line =
            u"Post-rename unmonitor: failed to unmonitor '%1' in Radarr (ID: "
            u"%2): %3"_s.arg(item.title, id, ArrServiceBase::describeFailure(error));
        m_logger.logIfChanged(u"unmonitor-radarr-"_s + id, line, LogLevel::warning, line);
        co_return;
    }
    m_requestItems.markArrUnmonitored(item);
    m_logger.info(u"Post-rename unmonitor: successfully unmonitored '%1' in Radarr (ID: %2)"_s.arg(
        item.title, id));
}

QCoro::Task<> PostRenameUnmonitor::unmonitorEpisodeAfterRename(qint64 tmdbId, ParsedInfo parsedInfo)
{
    // Every early stop is silent: an episode without a request item or Sonarr series is common.
    const QList<WatchlistItem> items = requestItemsFor(m_requestItems.requestItems(), tmdbId, true);
    if (items.isEmpty() || !items.first().sonarrId)
        co_return;
    const WatchlistItem item = items.first();
    const qint64 sonarrId = *item.sonarrId;
    const std::optional<SonarrConnection> connection = m_settings.realSonarrConnection();
    if (!connection || !connection->isConnected || !parsedInfo.season || !parsedInfo.episode)
        co_return;
    if (!gateIsOpen(connection->unmonitorAfterPlex, connection->upgradeExistingFiles)) {
        m_requestItems.markArrUnmonitored(item);
        co_return;
    }

    const int season = parsedInfo.originalSeason.value_or(*parsedInfo.season);
    const int episode = parsedInfo.originalEpisode.value_or(*parsedInfo.episode);
    try {
        co_await m_sonarr.unmonitorEpisode(sonarrId, season, episode, *connection);
    } catch (const std::exception &error) {
        const QString line =
            u"Post-rename unmonitor: failed to unmonitor %1 in Sonarr (series "
            u"ID: %2): %3"_s.arg(EpisodeLabel::tag(season, episode), QString::number(sonarrId),
                                 ArrServiceBase::describeFailure(error));
        const QString key = u"unmonitor-sonarr-%1-S%2E%3"_s.arg(
            QString::number(sonarrId), QString::number(season), QString::number(episode));
        m_logger.logIfChanged(key, line, LogLevel::warning, line);
        co_return;
    }
    m_requestItems.markArrUnmonitored(item);
    if (season != *parsedInfo.season || episode != *parsedInfo.episode)
        m_logger.debug(u"Sonarr unmonitor used pre-remap S%1E%2 (TMDB: S%3E%4)"_s.arg(
            twoDigits(season), twoDigits(episode), twoDigits(*parsedInfo.season),
            twoDigits(*parsedInfo.episode)));
}

} // namespace kivora
