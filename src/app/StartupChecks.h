#pragma once

#include "core/models/ArrConnections.h"

#include <QObject>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivora {

class AppLogger;
class DeviceStateAccess;
class NetworkMonitor;
namespace platform {
class Clock;
}

namespace app {

// Two checks the start sequence awaits once per launch: whether the backend's TMDB proxy is
// healthy (log only), and the anime-tagging pass that puts the user's dubbed or subbed preference
// on Sonarr's anime series, retrying while the network or Sonarr is not reachable yet. Neither
// throws. Lives on the main thread.
class StartupChecks : public QObject
{
    Q_OBJECT

public:
    struct Sources
    {
        // The backend's base address.
        std::function<QUrl()> backendBaseUrl;
        // The user's own Sonarr connection (the one held aside during demo mode).
        std::function<std::optional<SonarrConnection>()> sonarrConnection;
        // Whether the start-up reachability checks of the status polling have ended.
        std::function<bool()> startupReachabilityChecksCompleted;
        // Reads Sonarr's root folders; throws when Sonarr cannot be reached.
        std::function<QCoro::Task<>(SonarrConnection)> probeSonarr;
        // Puts the preference's tag on the anime series; never throws.
        std::function<QCoro::Task<>(QString, SonarrConnection)> applyAnimePreferenceTags;
        // Where the enforced preference is recorded; none while no device state exists.
        DeviceStateAccess *deviceState = nullptr;
    };

    // `network`, `clock` and `logger` must outlive the checks.
    StartupChecks(Sources sources, NetworkMonitor &network, platform::Clock &clock,
                  AppLogger &logger, QObject *parent = nullptr);

    QCoro::Task<> checkTMDBHealth();
    QCoro::Task<> runAnimeTagging();

    // The line a healthy answer's body is logged with: "TMDb health check passed (<status>,
    // v<version>)", or "(ok)" for a body that is not a JSON object.
    static QString healthPassedLine(const QByteArray &body);

    // "dubbed" for a preference of Dubbed in any letter case, otherwise "subbed".
    static QString animePreference(const std::optional<QString> &preference);

private:
    Sources m_sources;
    NetworkMonitor &m_network;
    platform::Clock &m_clock;
    AppLogger &m_logger;
};

} // namespace app
} // namespace kivora
