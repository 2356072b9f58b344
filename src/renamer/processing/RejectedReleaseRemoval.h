#pragma once

#include "core/models/ArrConnections.h"
#include "core/models/MediaType.h"
#include "core/models/WatchlistItem.h"
#include "renamer/RenamerResult.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class AppLogger;
class FileOperations;
class KivoSettingsStore;
class RadarrService;
class SonarrService;

// Takes a rejected release (wrong language, unplayable audio) out of the library, but only once
// it is known how Radarr or Sonarr would fetch another one: trashing the only copy with nothing
// searching for a replacement would leave the user with nothing. Neither call blocklists or
// searches; the callers do that with the route after a successful removal. Lives on the main
// thread and must outlive every call.
class RejectedReleaseRemoval
{
public:
    // How a replacement would be fetched, or why it cannot be.
    struct Route
    {
        enum class Kind { movie, episode, unavailable };
        Kind kind = Kind::unavailable;
        qint64 tmdbId = 0; // movie
        std::optional<RadarrConnection> radarr; // movie
        qint64 sonarrId = 0; // episode
        int season = 0; // episode, as the release numbered it
        int episode = 0; // episode
        std::optional<SonarrConnection> sonarr; // episode
        QString reason; // unavailable: a fragment the callers put into their texts

        static Route unavailable(QString reason)
        {
            Route route;
            route.reason = std::move(reason);
            return route;
        }
    };

    // How the file left the library.
    struct Removal
    {
        enum class Kind { trashed, setAside };
        Kind kind = Kind::trashed; // trashed also when the file was already gone
        QUrl setAsideAt; // setAside

        bool operator==(const Removal &) const = default;
    };

    // Every reference must outlive this object.
    RejectedReleaseRemoval(KivoSettingsStore &settings, RadarrService &radarr,
                           SonarrService &sonarr, FileOperations &files, AppLogger &logger);

    // `mediaType` movie takes the Radarr road, series and anime the Sonarr road. `item` is the
    // first request item of the title, when there is one. Asks at most one service; never throws.
    QCoro::Task<Route> replacementRoute(RenamerResult result, MediaType mediaType,
                                        std::optional<WatchlistItem> item);

    // Trash, else set aside in place; nothing when neither worked and the file is still there.
    std::optional<Removal> removeUnplayableFile(const QUrl &file);

    // The file's folder plus ".kivo-rejected-<new upper-case UUID>-<file name>".
    static QUrl setAsideURL(const QUrl &file);

private:
    KivoSettingsStore &m_settings;
    RadarrService &m_radarr;
    SonarrService &m_sonarr;
    FileOperations &m_files;
    AppLogger &m_logger;
};

} // namespace kivora
