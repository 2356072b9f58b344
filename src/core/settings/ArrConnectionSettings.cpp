#include "core/settings/ArrConnectionSettings.h"

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStoreHooks.h"
#include "core/settings/UnreadableSettings.h"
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

ArrConnectionSettings::ArrConnectionSettings(KivoSettingsStore &settings,
                                             platform::UserDefaults &defaults,
                                             platform::Clock &clock, AppLogger &logger,
                                             const SettingsStoreHooks &hooks)
    : m_settings(settings)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_logger(logger)
    , m_hooks(hooks)
{ }

template<class T>
std::optional<std::optional<T>> ArrConnectionSettings::stored(const QString &key)
{
    if (!m_defaults.contains(key))
        return std::optional<T>();
    if (const auto data = m_defaults.dataValue(key)) {
        try {
            return std::optional<T>(json::decode<T>(*data));
        } catch (const json::DecodingError &) { }
    }
    // Kept stored: the user's connection is not lost to a field this version cannot read.
    m_unreadableKeys.insert(key);
    warnUnreadableSetting(m_logger, key);
    return std::nullopt;
}

void ArrConnectionSettings::load()
{
    // Assigning runs the persist step, which writes the connection back in the current form.
    if (const auto radarr = stored<RadarrConnection>(SettingsKeys::radarrConnection))
        setRadarrConnection(*radarr);
    if (const auto sonarr = stored<SonarrConnection>(SettingsKeys::sonarrConnection))
        setSonarrConnection(*sonarr);
    if (const auto prowlarr = stored<ProwlarrConnection>(SettingsKeys::prowlarrConnection))
        setProwlarrConnection(*prowlarr);
}

// Takes `value` and announces it when it differs from what was held.
template<class T>
void ArrConnectionSettings::assign(std::optional<T> &connection, const std::optional<T> &value,
                                   void (ArrConnectionSettings::*changed)())
{
    // The request code joins the address and the API path as they are, so an address saved
    // with a trailing "/" would send every request to "//api/v3/...".
    std::optional<T> normalized = value;
    if (normalized) {
        while (normalized->serverURL.endsWith(u'/'))
            normalized->serverURL.chop(1);
    }
    if (connection == normalized)
        return;
    connection = normalized;
    emit(this->*changed)();
}

void ArrConnectionSettings::setRadarrConnection(const std::optional<RadarrConnection> &connection)
{
    assign(m_radarr, connection, &ArrConnectionSettings::radarrConnectionChanged);
    persist(m_radarr, m_preDemoRadarr, SettingsKeys::radarrConnection);
}

void ArrConnectionSettings::setSonarrConnection(const std::optional<SonarrConnection> &connection)
{
    const std::optional<SonarrConnection> previous = m_sonarr;
    assign(m_sonarr, connection, &ArrConnectionSettings::sonarrConnectionChanged);
    // Going from dubbed to subbed anime means the original audio is wanted again.
    if (normalizedAnimePreference(previous) == u"dubbed"_s
        && normalizedAnimePreference(m_sonarr) == u"subbed"_s)
        m_settings.setAnimeAllowOriginalLanguage(true);
    persist(m_sonarr, m_preDemoSonarr, SettingsKeys::sonarrConnection);
}

void ArrConnectionSettings::setProwlarrConnection(
    const std::optional<ProwlarrConnection> &connection)
{
    assign(m_prowlarr, connection, &ArrConnectionSettings::prowlarrConnectionChanged);
    persist(m_prowlarr, m_preDemoProwlarr, SettingsKeys::prowlarrConnection);
}

template<class T>
void ArrConnectionSettings::persist(const std::optional<T> &current, PreDemoSnapshot<T> &snapshot,
                                    const QString &key)
{
    // A real connection entered during demo mode becomes the user's own.
    if (snapshot && current && !m_demoConnectionIDs.contains(current->id))
        snapshot = current;

    // The stored key always holds the user's own connection, never a sample.
    const std::optional<T> real = realConnection(snapshot, current);
    std::optional<QByteArray> encoded;
    if (real) {
        try {
            encoded = json::encode(*real);
        } catch (const json::EncodingError &) { }
    }
    if (encoded) {
        m_defaults.set(key, *encoded);
        m_unreadableKeys.remove(key);
    } else if (!m_unreadableKeys.contains(key)) {
        m_defaults.remove(key);
    }
    m_settings.markSettingsModified();
}

std::optional<RadarrConnection> ArrConnectionSettings::realRadarrConnection() const
{
    return realConnection(m_preDemoRadarr, m_radarr);
}

std::optional<SonarrConnection> ArrConnectionSettings::realSonarrConnection() const
{
    return realConnection(m_preDemoSonarr, m_sonarr);
}

std::optional<ProwlarrConnection> ArrConnectionSettings::realProwlarrConnection() const
{
    return realConnection(m_preDemoProwlarr, m_prowlarr);
}

bool ArrConnectionSettings::effectiveAnimeAllowOriginalLanguage() const
{
    return m_settings.animeAllowOriginalLanguage()
        && normalizedAnimePreference(m_sonarr) != u"dubbed"_s;
}

template<class T>
T ArrConnectionSettings::demoConnection(const QString &name, const QString &serverURL)
{
    T connection;
    connection.id = QUuid::createUuid();
    connection.name = name;
    connection.serverURL = serverURL;
    connection.isConnected = true;
    m_demoConnectionIDs.insert(connection.id);
    return connection;
}

void ArrConnectionSettings::installDemoConnections()
{
    // Repeated calls (a view that appears during demo mode does it again) keep the first
    // snapshots: the later ones would hold samples.
    if (!m_preDemoRadarr) {
        m_preDemoRadarr = m_radarr;
        m_preDemoSonarr = m_sonarr;
        m_preDemoProwlarr = m_prowlarr;
    }
    // Remembered once, so demo mode ends by itself a day after it was first switched on.
    if (m_settings.demoModeFirstEnabledAtInterval() <= 0)
        m_settings.setDemoModeFirstEnabledAtInterval(
            static_cast<double>(m_clock.now().toMSecsSinceEpoch()) / 1000.0);

    auto radarr = demoConnection<RadarrConnection>(u"Radarr"_s, u"http://localhost:7878"_s);
    radarr.defaultQualityProfileId = 1;
    radarr.defaultRootPath = u"/movies"_s;
    radarr.syncMode = SyncMode::oneWay;
    setRadarrConnection(radarr);

    auto sonarr = demoConnection<SonarrConnection>(u"Sonarr"_s, u"http://localhost:8989"_s);
    sonarr.defaultQualityProfileId = 1;
    if (!previewWithoutSeriesRootFolder())
        sonarr.defaultRootPath = u"/tv"_s;
    sonarr.syncMode = SyncMode::oneWay;
    setSonarrConnection(sonarr);

    setProwlarrConnection(
        demoConnection<ProwlarrConnection>(u"Prowlarr"_s, u"http://localhost:9696"_s));
}

void ArrConnectionSettings::restorePreDemoConnections()
{
    if (m_preDemoRadarr)
        setRadarrConnection(*m_preDemoRadarr);
    if (m_preDemoSonarr)
        setSonarrConnection(*m_preDemoSonarr);
    if (m_preDemoProwlarr)
        setProwlarrConnection(*m_preDemoProwlarr);
    m_preDemoRadarr.reset();
    m_preDemoSonarr.reset();
    m_preDemoProwlarr.reset();
    m_demoConnectionIDs.clear();
}

std::optional<QString> ArrConnectionSettings::demoModeAutoDisableReason(const QDateTime &now) const
{
    const double firstEnabledAt = m_settings.demoModeFirstEnabledAtInterval();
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

void ArrConnectionSettings::autoDisableDemoModeIfNeeded()
{
    if (!m_settings.isDemoMode() || m_settings.hasDemoModeAutoDisabled())
        return;
    const auto reason = demoModeAutoDisableReason(m_clock.now());
    if (!reason)
        return;
    m_logger.info(u"Demo mode switched off: "_s + *reason);
    m_settings.setIsDemoMode(false);
    m_settings.setHasDemoModeAutoDisabled(true);
    dropDemoSamples();
}

void ArrConnectionSettings::dropDemoSamples()
{
    if (m_hooks.watchlist)
        m_hooks.watchlist->exitDemoMode();
    if (m_hooks.statistics)
        m_hooks.statistics->exitDemoMode();
    restorePreDemoConnections();
    if (m_hooks.plex)
        m_hooks.plex->endDemoOverlay();
}

} // namespace kivora
