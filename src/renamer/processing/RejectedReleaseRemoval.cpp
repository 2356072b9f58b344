#include "renamer/processing/RejectedReleaseRemoval.h"

#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/FileMoves.h"
#include "renamer/files/SafeFileMoves.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

RejectedReleaseRemoval::RejectedReleaseRemoval(KivoSettingsStore &settings, RadarrService &radarr,
                                               SonarrService &sonarr, FileOperations &files,
                                               AppLogger &logger)
    : m_settings(settings)
    , m_radarr(radarr)
    , m_sonarr(sonarr)
    , m_files(files)
    , m_logger(logger)
{ }

QCoro::Task<RejectedReleaseRemoval::Route>
RejectedReleaseRemoval::replacementRoute(RenamerResult result, MediaType mediaType,
                                         std::optional<WatchlistItem> item)
{
    const qint64 tmdbId = result.chosenMatch.id;
    const QString id = QString::number(tmdbId);
    if (mediaType == MediaType::movie) {
        const std::optional<RadarrConnection> connection = m_settings.realRadarrConnection();
        if (!connection)
            co_return Route::unavailable(u"Radarr is not configured"_s);
        std::optional<RadarrMovieStatus> movie;
        try {
            movie = co_await m_radarr.movies(tmdbId, *connection);
        } catch (const std::exception &error) {
            co_return Route::unavailable(u"Radarr could not be asked about TMDB id %1: %2"_s.arg(
                id, ArrServiceBase::describeFailure(error)));
        }
        if (!movie)
            co_return Route::unavailable(u"Radarr does not hold a movie with TMDB id "_s + id);
        Route route;
        route.kind = Route::Kind::movie;
        route.tmdbId = tmdbId;
        route.radarr = connection;
        co_return route;
    }

    // A missing connection is told before an unknown series, and that before missing numbers.
    const std::optional<SonarrConnection> connection = m_settings.realSonarrConnection();
    if (!connection)
        co_return Route::unavailable(u"Sonarr is not configured"_s);
    std::optional<qint64> seriesId;
    if (item && item->sonarrId)
        seriesId = *item->sonarrId;
    if (!seriesId) {
        try {
            seriesId = co_await m_sonarr.seriesId(tmdbId, *connection);
        } catch (const std::exception &) {
            // Not knowing the series is all that matters here; the reason below says so.
        }
    }
    if (!seriesId) {
        if (!item)
            co_return Route::unavailable(u"no watchlist item or Sonarr series matches TMDB id "_s
                                         + id);
        co_return Route::unavailable(u"'%1' has no resolved Sonarr series id"_s.arg(item->title));
    }
    // Sonarr numbers the episode as the release did, not as TMDB does.
    const ParsedInfo &parsed = result.parsedInfo;
    const std::optional<int> season = parsed.originalSeason ? parsed.originalSeason : parsed.season;
    const std::optional<int> episode =
        parsed.originalEpisode ? parsed.originalEpisode : parsed.episode;
    if (!season || !episode)
        co_return Route::unavailable(u"the filename yielded no season and episode number"_s);
    Route route;
    route.kind = Route::Kind::episode;
    route.sonarrId = *seriesId;
    route.season = *season;
    route.episode = *episode;
    route.sonarr = connection;
    co_return route;
}

std::optional<RejectedReleaseRemoval::Removal>
RejectedReleaseRemoval::removeUnplayableFile(const QUrl &file)
{
    const QString path = file.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return Removal {};

    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    const bool accessStarted = m_settings.accessCoveringFolder(folder, false);
    if (!accessStarted)
        m_logger.warning(
            u"No folder access granted covers '%1'. Removing it is likely to be "
            u"refused; re-select the library folder in Settings if it is."_s.arg(name));

    std::optional<Removal> removal;
    try {
        m_files.moveToTrash(path);
        m_logger.info(u"Trashed unplayable file: "_s + name);
        removal = Removal {};
    } catch (const FileOperationError &error) {
        m_logger.warning(u"Could not trash unplayable file '%1': %2. Setting it aside in place "
                         u"instead."_s.arg(name, error.description()));
        const QUrl aside = setAsideURL(file);
        try {
            m_files.move(path, aside.toLocalFile());
            m_logger.info(u"Set aside unplayable file, recoverable at: "_s + aside.toLocalFile());
            removal = Removal {Removal::Kind::setAside, aside};
        } catch (const FileOperationError &moveError) {
            m_logger.error(u"Could not set aside unplayable file '%1' either: %2"_s.arg(
                name, moveError.description()));
        }
    }
    if (accessStarted)
        m_settings.stopAccessingCoveringFolder(folder);
    return removal;
}

QUrl RejectedReleaseRemoval::setAsideURL(const QUrl &file)
{
    const QFileInfo info(file.toLocalFile());
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QUrl::fromLocalFile(
        QDir(info.absolutePath())
            .filePath(QLatin1String(platform::rejectedFilePrefix) + uuid + u'-' + info.fileName()));
}

} // namespace kivora
