// The Radarr, Sonarr and Prowlarr connections, and demo mode, which shows sample connections while
// the user's own stay stored.

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/TestHost.h"
#include "platform/UserDefaults.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// "dubbed" or "subbed" as the Sonarr connection asks for anime; nothing without a connection.
std::optional<QString> normalizedAnimePreference(const std::optional<SonarrConnection> &sonarr)
{
    if (!sonarr)
        return std::nullopt;
    return sonarr->prefersDubbed() ? u"dubbed"_s : u"subbed"_s;
}

template<class T>
std::optional<T> realConnection(const std::optional<std::optional<T>> &snapshot,
                                const std::optional<T> &current)
{
    return snapshot ? *snapshot : current;
}

template<class T>
bool isConnected(const std::optional<T> &connection)
{
    return connection && connection->isConnected;
}

// Previews of a missing Sonarr root folder: only inside a test host, on request.
bool previewWithoutSeriesRootFolder()
{
    return platform::isTestHost() && qEnvironmentVariable("KIVO_PREVIEW") == u"1"_s
        && qEnvironmentVariable("KIVO_PREVIEW_ARR_GAP") == u"1"_s;
}

} // namespace

template<class T>
KivoSettingsStore::Loaded<std::optional<T>> KivoSettingsStore::loadConnection(const QString &key)
{
    if (!m_defaults.contains(key))
        return {};
    if (const auto data = storedData(key)) {
        try {
            return {Stored::Read, json::decode<T>(*data)};
        } catch (const json::DecodingError &) { }
    }
    // Kept stored: the user's connection is not lost to a field this version cannot read.
    m_unreadableConnectionKeys.insert(key);
    logUnreadableValue(key);
    return {Stored::Unreadable, std::nullopt};
}

void KivoSettingsStore::loadConnections()
{
    // Assigning runs the persist step, which writes the connection back in the current form.
    if (const auto radarr = loadConnection<RadarrConnection>(SettingsKeys::radarrConnection);
        radarr.state != Stored::Unreadable)
        setRadarrConnection(radarr.value);
    if (const auto sonarr = loadConnection<SonarrConnection>(SettingsKeys::sonarrConnection);
        sonarr.state != Stored::Unreadable)
        setSonarrConnection(sonarr.value);
    if (const auto prowlarr = loadConnection<ProwlarrConnection>(SettingsKeys::prowlarrConnection);
        prowlarr.state != Stored::Unreadable)
        setProwlarrConnection(prowlarr.value);
}

void KivoSettingsStore::setRadarrConnection(const std::optional<RadarrConnection> &connection)
{
    assign(m_radarrConnection, connection, &KivoSettingsStore::radarrConnectionChanged);
    persistConnection(m_radarrConnection, m_preDemoRadarrSnapshot, SettingsKeys::radarrConnection);
}

void KivoSettingsStore::setSonarrConnection(const std::optional<SonarrConnection> &connection)
{
    const std::optional<SonarrConnection> previous = m_sonarrConnection;
    assign(m_sonarrConnection, connection, &KivoSettingsStore::sonarrConnectionChanged);
    // Going from dubbed to subbed anime means the original audio is wanted again.
    if (normalizedAnimePreference(previous) == u"dubbed"_s
        && normalizedAnimePreference(m_sonarrConnection) == u"subbed"_s)
        setAnimeAllowOriginalLanguage(true);
    persistConnection(m_sonarrConnection, m_preDemoSonarrSnapshot, SettingsKeys::sonarrConnection);
}

void KivoSettingsStore::setProwlarrConnection(const std::optional<ProwlarrConnection> &connection)
{
    assign(m_prowlarrConnection, connection, &KivoSettingsStore::prowlarrConnectionChanged);
    persistConnection(m_prowlarrConnection, m_preDemoProwlarrSnapshot,
                      SettingsKeys::prowlarrConnection);
}

template<class T>
void KivoSettingsStore::persistConnection(const std::optional<T> &current,
                                          PreDemoSnapshot<T> &snapshot, const QString &key)
{
    // A real connection entered during demo mode becomes the user's own.
    if (snapshot && current && !m_demoConnectionIDs.contains(current->id))
        snapshot = current;
    writeConnection(realConnection(snapshot, current), key);
}

template<class T>
void KivoSettingsStore::writeConnection(const std::optional<T> &real, const QString &key)
{
    // The stored key always holds the user's own connection, never a sample.
    std::optional<QByteArray> encoded;
    if (real) {
        try {
            encoded = json::encode(*real);
        } catch (const json::EncodingError &) { }
    }
    if (encoded) {
        writeDefault(key, *encoded);
        m_unreadableConnectionKeys.remove(key);
    } else if (!m_unreadableConnectionKeys.contains(key)) {
        removeDefault(key);
    }
    markSettingsModified();
}

std::optional<RadarrConnection> KivoSettingsStore::realRadarrConnection() const
{
    return realConnection(m_preDemoRadarrSnapshot, m_radarrConnection);
}

std::optional<SonarrConnection> KivoSettingsStore::realSonarrConnection() const
{
    return realConnection(m_preDemoSonarrSnapshot, m_sonarrConnection);
}

std::optional<ProwlarrConnection> KivoSettingsStore::realProwlarrConnection() const
{
    return realConnection(m_preDemoProwlarrSnapshot, m_prowlarrConnection);
}

bool KivoSettingsStore::effectiveAnimeAllowOriginalLanguage() const
{
    return animeAllowOriginalLanguage()
        && normalizedAnimePreference(m_sonarrConnection) != u"dubbed"_s;
}

QMap<QString, bool> KivoSettingsStore::integrationStatusFlags() const
{
    return {
        {u"plex"_s, m_hooks.plex && m_hooks.plex->isRealConnectionActive()},
        {u"plex_destinations_mapped"_s, !m_plexDestinationMappings.isEmpty()},
        {u"radarr"_s, isConnected(realRadarrConnection())},
        {u"sonarr"_s, isConnected(realSonarrConnection())},
        {u"prowlarr"_s, isConnected(realProwlarrConnection())},
    };
}

void KivoSettingsStore::installDemoConnections()
{
    // Repeated calls (a view that appears during demo mode does it again) keep the first
    // snapshots: the later ones would hold samples.
    if (!m_preDemoRadarrSnapshot) {
        m_preDemoRadarrSnapshot = m_radarrConnection;
        m_preDemoSonarrSnapshot = m_sonarrConnection;
        m_preDemoProwlarrSnapshot = m_prowlarrConnection;
    }
    // Remembered once, so demo mode ends by itself a day after it was first switched on.
    if (demoModeFirstEnabledAtInterval() <= 0)
        setDemoModeFirstEnabledAtInterval(static_cast<double>(m_clock.now().toMSecsSinceEpoch())
                                          / 1000.0);

    RadarrConnection radarr;
    radarr.id = QUuid::createUuid();
    radarr.name = u"Radarr"_s;
    radarr.serverURL = u"http://localhost:7878"_s;
    radarr.isConnected = true;
    radarr.defaultQualityProfileId = 1;
    radarr.defaultRootPath = u"/movies"_s;
    radarr.syncMode = SyncMode::oneWay;
    m_demoConnectionIDs.insert(radarr.id);
    setRadarrConnection(radarr);

    SonarrConnection sonarr;
    sonarr.id = QUuid::createUuid();
    sonarr.name = u"Sonarr"_s;
    sonarr.serverURL = u"http://localhost:8989"_s;
    sonarr.isConnected = true;
    sonarr.defaultQualityProfileId = 1;
    if (!previewWithoutSeriesRootFolder())
        sonarr.defaultRootPath = u"/tv"_s;
    sonarr.syncMode = SyncMode::oneWay;
    m_demoConnectionIDs.insert(sonarr.id);
    setSonarrConnection(sonarr);

    ProwlarrConnection prowlarr;
    prowlarr.id = QUuid::createUuid();
    prowlarr.name = u"Prowlarr"_s;
    prowlarr.serverURL = u"http://localhost:9696"_s;
    prowlarr.isConnected = true;
    m_demoConnectionIDs.insert(prowlarr.id);
    setProwlarrConnection(prowlarr);
}

void KivoSettingsStore::restorePreDemoConnections()
{
    if (m_preDemoRadarrSnapshot)
        setRadarrConnection(*m_preDemoRadarrSnapshot);
    if (m_preDemoSonarrSnapshot)
        setSonarrConnection(*m_preDemoSonarrSnapshot);
    if (m_preDemoProwlarrSnapshot)
        setProwlarrConnection(*m_preDemoProwlarrSnapshot);
    m_preDemoRadarrSnapshot.reset();
    m_preDemoSonarrSnapshot.reset();
    m_preDemoProwlarrSnapshot.reset();
    m_demoConnectionIDs.clear();
}

std::optional<QString> KivoSettingsStore::demoModeAutoDisableReason(const QDateTime &now) const
{
    const double firstEnabledAt = demoModeFirstEnabledAtInterval();
    if (firstEnabledAt > 0
        && static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0 - firstEnabledAt >= 86400.0)
        return u"24 hours since it was first enabled"_s;
    if (isConnected(realRadarrConnection()))
        return u"a real Radarr is connected"_s;
    if (isConnected(realSonarrConnection()))
        return u"a real Sonarr is connected"_s;
    if (isConnected(realProwlarrConnection()))
        return u"a real Prowlarr is connected"_s;
    if (m_hooks.statistics && m_hooks.statistics->realTotalFilesRenamed() >= 1)
        return u"a real rename was recorded"_s;
    return std::nullopt;
}

void KivoSettingsStore::autoDisableDemoModeIfNeeded()
{
    if (!isDemoMode() || hasDemoModeAutoDisabled())
        return;
    const auto reason = demoModeAutoDisableReason(m_clock.now());
    if (!reason)
        return;
    m_logger.info(u"Demo mode switched off: "_s + *reason);
    setIsDemoMode(false);
    setHasDemoModeAutoDisabled(true);
    if (m_hooks.watchlist)
        m_hooks.watchlist->exitDemoMode();
    if (m_hooks.statistics)
        m_hooks.statistics->exitDemoMode();
    restorePreDemoConnections();
    if (m_hooks.plex)
        m_hooks.plex->endDemoOverlay();
}

} // namespace kivora
