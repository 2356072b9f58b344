#pragma once

#include "core/models/ParsedInfo.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class AppLogger;
class KivoSettingsStore;
class RadarrService;
class RequestItems;
class SonarrService;

// Once a file is in the library, Radarr or Sonarr must stop looking for it: the placed film or
// episode is unmonitored there and its request item flagged, or, when the connection asks to
// keep it monitored, only flagged. Neither call throws; every outcome ends in a log line or in
// silence. Lives on the main thread and must outlive every call; the references must outlive it.
class PostRenameUnmonitor
{
public:
    PostRenameUnmonitor(KivoSettingsStore &settings, RequestItems &requestItems,
                        RadarrService &radarr, SonarrService &sonarr, AppLogger &logger);

    // Unmonitoring in the service is allowed when `unmonitorAfterPlex` is on or unset and
    // `upgradeExistingFiles` is off or unset: a connection that upgrades files keeps them
    // monitored.
    static bool gateIsOpen(const std::optional<bool> &unmonitorAfterPlex,
                           const std::optional<bool> &upgradeExistingFiles);

    QCoro::Task<> unmonitorMovieAfterRename(qint64 tmdbId);
    // Sonarr is asked in the release's own numbering where the engine remapped it.
    QCoro::Task<> unmonitorEpisodeAfterRename(qint64 tmdbId, ParsedInfo parsedInfo);

private:
    KivoSettingsStore &m_settings;
    RequestItems &m_requestItems;
    RadarrService &m_radarr;
    SonarrService &m_sonarr;
    AppLogger &m_logger;
};

} // namespace kivora
