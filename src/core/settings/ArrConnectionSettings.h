#pragma once

#include "core/models/ArrConnections.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace kivora {

class AppLogger;
class KivoSettingsStore;
struct SettingsStoreHooks;
namespace platform {
class Clock;
class UserDefaults;
} // namespace platform

// The Radarr, Sonarr and Prowlarr connections, and demo mode, which shows sample connections
// while the user's own stay stored and come back when it ends.
//
// Part of the settings store, which holds one, forwards its members and hands it the settings
// demo mode reads and switches (the demo-mode keys, the anime language switch, the change
// notification). Lives on the main thread with its store.
class ArrConnectionSettings : public QObject
{
    Q_OBJECT

public:
    // `settings` and `hooks` belong to the store that holds this object; everything must outlive
    // it.
    ArrConnectionSettings(KivoSettingsStore &settings, platform::UserDefaults &defaults,
                          platform::Clock &clock, AppLogger &logger,
                          const SettingsStoreHooks &hooks);

    // Reads the stored connections and writes each back in the current form; one that cannot be
    // read stays stored as it is and none is used.
    void load();

    // The connections in use: during demo mode the sample ones.
    std::optional<RadarrConnection> radarrConnection() const { return m_radarr; }
    void setRadarrConnection(const std::optional<RadarrConnection> &connection);
    std::optional<SonarrConnection> sonarrConnection() const { return m_sonarr; }
    void setSonarrConnection(const std::optional<SonarrConnection> &connection);
    std::optional<ProwlarrConnection> prowlarrConnection() const { return m_prowlarr; }
    void setProwlarrConnection(const std::optional<ProwlarrConnection> &connection);

    // The user's own connections, also during demo mode. Code that talks to the services uses
    // these, never the connections in use.
    std::optional<RadarrConnection> realRadarrConnection() const;
    std::optional<SonarrConnection> realSonarrConnection() const;
    std::optional<ProwlarrConnection> realProwlarrConnection() const;

    // Anime may keep its original audio language: the user allows it and the Sonarr connection
    // does not ask for dubbed releases.
    bool effectiveAnimeAllowOriginalLanguage() const;

    // Shows sample connections; the user's own stay stored and come back on restore. Calling it
    // again keeps the first snapshots.
    void installDemoConnections();
    void restorePreDemoConnections();
    // Whether a user's connection is held aside for the end of demo mode.
    bool holdsPreDemoSnapshot() const
    {
        return m_preDemoRadarr || m_preDemoSonarr || m_preDemoProwlarr;
    }
    // Why demo mode should end at `now`, or nothing.
    std::optional<QString> demoModeAutoDisableReason(const QDateTime &now) const;
    // Ends demo mode once, when the user has real services or renames of their own.
    void autoDisableDemoModeIfNeeded();
    // The request list, the statistics, the Arr connections and Plex show the user's own again;
    // the demo-mode switch is left to the caller.
    void dropDemoSamples();
    // The ids of every sample connection made since start.
    QSet<QUuid> demoConnectionIDs() const { return m_demoConnectionIDs; }

signals:
    void radarrConnectionChanged();
    void sonarrConnectionChanged();
    void prowlarrConnectionChanged();

private:
    // Holds the user's connection while demo mode shows a sample one. Absent (no snapshot) and
    // held-empty (the user had no connection) are different states.
    template<class T>
    using PreDemoSnapshot = std::optional<std::optional<T>>;

    // The connection stored under `key`, none when the key is absent, or nothing when the stored
    // record cannot be read.
    template<class T>
    std::optional<std::optional<T>> stored(const QString &key);
    template<class T>
    void assign(std::optional<T> &connection, const std::optional<T> &value,
                void (ArrConnectionSettings::*changed)());
    template<class T>
    void persist(const std::optional<T> &current, PreDemoSnapshot<T> &snapshot, const QString &key);
    // A sample connection to `serverURL` that shows as connected. Its id is recorded as a
    // sample's at once, so persist() never stores it as the user's own.
    template<class T>
    T demoConnection(const QString &name, const QString &serverURL);

    KivoSettingsStore &m_settings;
    platform::UserDefaults &m_defaults;
    platform::Clock &m_clock;
    AppLogger &m_logger;
    const SettingsStoreHooks &m_hooks;

    std::optional<RadarrConnection> m_radarr;
    std::optional<SonarrConnection> m_sonarr;
    std::optional<ProwlarrConnection> m_prowlarr;
    PreDemoSnapshot<RadarrConnection> m_preDemoRadarr;
    PreDemoSnapshot<SonarrConnection> m_preDemoSonarr;
    PreDemoSnapshot<ProwlarrConnection> m_preDemoProwlarr;
    QSet<QUuid> m_demoConnectionIDs;
    // Connection keys whose stored record could not be read at start: they are not removed
    // until a connection is written over them.
    QSet<QString> m_unreadableKeys;
};

} // namespace kivora
