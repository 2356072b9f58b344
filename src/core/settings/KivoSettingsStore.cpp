#include "core/settings/KivoSettingsStore.h"

#include "core/AppLogger.h"
#include "core/settings/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/LoginItem.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QString KivoSettingsStore::didChangeNotification()
{
    return u"KivoSettingsDidChange"_s;
}

QString KivoSettingsStore::lastSettingsModifiedKey()
{
    return u"lastSettingsModified"_s;
}

KivoSettingsStore &KivoSettingsStore::shared()
{
    static KivoSettingsStore store(platform::UserDefaults::standard(),
                                   platform::NotificationCenter::shared(),
                                   platform::Clock::system(), AppLogger::shared());
    return store;
}

KivoSettingsStore::KivoSettingsStore(platform::UserDefaults &defaults,
                                     platform::NotificationCenter &notifications,
                                     platform::Clock &clock, AppLogger &logger,
                                     const SettingsStoreHooks &hooks, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_notifications(notifications)
    , m_clock(clock)
    , m_logger(logger)
    , m_hooks(hooks)
    , m_arr(*this, defaults, clock, logger, m_hooks)
    , m_watchlistCache(u"watchlistItems.json"_s, clock, defaults)
{
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
    connect(&m_arr, &ArrConnectionSettings::radarrConnectionChanged, this,
            &KivoSettingsStore::radarrConnectionChanged);
    connect(&m_arr, &ArrConnectionSettings::sonarrConnectionChanged, this,
            &KivoSettingsStore::sonarrConnectionChanged);
    connect(&m_arr, &ArrConnectionSettings::prowlarrConnectionChanged, this,
            &KivoSettingsStore::prowlarrConnectionChanged);
    // The active clean-up extensions are built from these two on first use.
    for (const auto changed : {&KivoSettingsStore::cleanupExtensionStatesChanged,
                               &KivoSettingsStore::customCleanupExtensionsChanged})
        connect(this, changed, this, [this] { m_cachedActiveCleanupExtensions.reset(); });
    start();
}

KivoSettingsStore::~KivoSettingsStore()
{
    // Request-list syncs still under way end quietly.
    m_watchlistCancellation.cancel();
}

void KivoSettingsStore::start()
{
    // Before anything is read.
    migrateOldStoredForms();

    // Each load at start writes its value back in the current form.
    loadHeldSettings();
    m_arr.load();
    loadWatchlistItems();
    resolveAllBookmarks();
    m_isInitialized = true;

    // A process that starts in demo mode shows the samples at once; the stored keys keep the
    // user's own connections.
    if (isDemoMode())
        installDemoConnections();
    startBookmarkRetry();
    enforceAutomaticModeWatchFolder();

    // Every change of user defaults, from this window, another one or the settings sync, checks
    // automatic mode again. Queued, so the check never runs inside somebody's write.
    connect(&m_defaults, &platform::UserDefaults::changed, this,
            &KivoSettingsStore::enforceAutomaticModeWatchFolder, Qt::QueuedConnection);
    connect(&m_defaults, &platform::UserDefaults::valueChanged, this,
            &KivoSettingsStore::onDefaultsValueChanged);

    if (iCloudSyncEnabled() && m_hooks.settingsSync)
        m_hooks.settingsSync->start();

    // Later than the posting call, so a saver's own notification is handled after it returned.
    m_notifications.observe(didChangeNotification(), this, [this] {
        QMetaObject::invokeMethod(this, &KivoSettingsStore::reloadSwitchesFromDefaults,
                                  Qt::QueuedConnection);
    });

    refreshNotificationAuthStatus();
}

void KivoSettingsStore::setHooks(const SettingsStoreHooks &hooks)
{
    const SettingsStoreHooks previous = m_hooks;
    m_hooks = hooks;
    if (hooks.settingsSync && hooks.settingsSync != previous.settingsSync && iCloudSyncEnabled())
        hooks.settingsSync->start();
    if (hooks.userNotifications && hooks.userNotifications != previous.userNotifications)
        refreshNotificationAuthStatus();
    startWatchlistMigrationIfDue();
}

void KivoSettingsStore::refreshNotificationAuthStatus()
{
    if (!m_hooks.userNotifications)
        return;
    QCoro::connect(m_hooks.userNotifications->authorizationStatus(), this,
                   [this](AuthorizationStatus status) { setNotificationAuthStatus(status); });
}

void KivoSettingsStore::writeDefault(const QString &key, const QVariant &value)
{
    ++m_ownWrites;
    m_defaults.set(key, value);
    --m_ownWrites;
}

void KivoSettingsStore::applyLaunchAtLogin(bool wanted)
{
    static platform::XdgAutostartLoginItem autostartEntry;
    platform::LoginItem &item = m_hooks.loginItem ? *m_hooks.loginItem : autostartEntry;
    const std::optional<QString> failure = wanted ? item.registerItem() : item.unregisterItem();
    if (failure)
        m_logger.error(u"Failed to %1 as login item: %2"_s.arg(
            wanted ? u"register"_s : u"unregister"_s, *failure));
}

void KivoSettingsStore::markSettingsModified()
{
    writeDefault(lastSettingsModifiedKey(), m_clock.now());
    m_notifications.post(didChangeNotification());
}

void KivoSettingsStore::onDefaultsValueChanged(const QString &key)
{
    using Signal = void (KivoSettingsStore::*)();
    static const QHash<QString, Signal> signalOfKey = {
#define KIVORA_SIGNAL_OF_KEY(Type, name, setter, key, defaultValue)                                \
    {QStringLiteral(key), &KivoSettingsStore::name##Changed},
        KIVORA_DEFAULTS_SETTINGS(KIVORA_SIGNAL_OF_KEY)
#undef KIVORA_SIGNAL_OF_KEY
            {SettingsKeys::iCloudSyncEnabled, &KivoSettingsStore::iCloudSyncEnabledChanged},
    };
    if (const Signal signal = signalOfKey.value(key))
        emit(this->*signal)();

    if (m_ownWrites == 0)
        reloadHeldSetting(key);
}

// --- folders

void KivoSettingsStore::setWatcherFolderURLs(const QList<QUrl> &urls)
{
    assign(m_watcherFolderURLs, urls, &KivoSettingsStore::watcherFolderURLsChanged);
    syncPreferredDownloadFolder();
}

void KivoSettingsStore::setMoviesTargetURL(const QUrl &url)
{
    assign(m_moviesTargetURL, url, &KivoSettingsStore::moviesTargetURLChanged);
}

void KivoSettingsStore::setSeriesTargetURL(const QUrl &url)
{
    assign(m_seriesTargetURL, url, &KivoSettingsStore::seriesTargetURLChanged);
}

void KivoSettingsStore::setAnimeTargetURL(const QUrl &url)
{
    assign(m_animeTargetURL, url, &KivoSettingsStore::animeTargetURLChanged);
}

void KivoSettingsStore::setNewMovieRuleTargetURL(const QUrl &url)
{
    assign(m_newMovieRuleTargetURL, url, &KivoSettingsStore::newMovieRuleTargetURLChanged);
}

void KivoSettingsStore::setGrantedFolderURLs(const QList<QUrl> &urls)
{
    assign(m_grantedFolderURLs, urls, &KivoSettingsStore::grantedFolderURLsChanged);
}

// --- Arr connections and demo mode

std::optional<RadarrConnection> KivoSettingsStore::radarrConnection() const
{
    return m_arr.radarrConnection();
}

void KivoSettingsStore::setRadarrConnection(const std::optional<RadarrConnection> &connection)
{
    m_arr.setRadarrConnection(connection);
}

std::optional<SonarrConnection> KivoSettingsStore::sonarrConnection() const
{
    return m_arr.sonarrConnection();
}

void KivoSettingsStore::setSonarrConnection(const std::optional<SonarrConnection> &connection)
{
    m_arr.setSonarrConnection(connection);
}

std::optional<ProwlarrConnection> KivoSettingsStore::prowlarrConnection() const
{
    return m_arr.prowlarrConnection();
}

void KivoSettingsStore::setProwlarrConnection(const std::optional<ProwlarrConnection> &connection)
{
    m_arr.setProwlarrConnection(connection);
}

std::optional<RadarrConnection> KivoSettingsStore::realRadarrConnection() const
{
    return m_arr.realRadarrConnection();
}

std::optional<SonarrConnection> KivoSettingsStore::realSonarrConnection() const
{
    return m_arr.realSonarrConnection();
}

std::optional<ProwlarrConnection> KivoSettingsStore::realProwlarrConnection() const
{
    return m_arr.realProwlarrConnection();
}

bool KivoSettingsStore::effectiveAnimeAllowOriginalLanguage() const
{
    return m_arr.effectiveAnimeAllowOriginalLanguage();
}

void KivoSettingsStore::installDemoConnections()
{
    m_arr.installDemoConnections();
}

void KivoSettingsStore::restorePreDemoConnections()
{
    m_arr.restorePreDemoConnections();
}

std::optional<QString> KivoSettingsStore::demoModeAutoDisableReason(const QDateTime &now) const
{
    return m_arr.demoModeAutoDisableReason(now);
}

void KivoSettingsStore::autoDisableDemoModeIfNeeded()
{
    m_arr.autoDisableDemoModeIfNeeded();
}

QSet<QUuid> KivoSettingsStore::demoConnectionIDs() const
{
    return m_arr.demoConnectionIDs();
}

QMap<QString, bool> KivoSettingsStore::integrationStatusFlags() const
{
    const auto connected = [](const auto &connection) {
        return connection && connection->isConnected;
    };
    return {
        {u"plex"_s, m_hooks.plex && m_hooks.plex->isRealConnectionActive()},
        {u"plex_destinations_mapped"_s, !m_plexDestinationMappings.isEmpty()},
        {u"radarr"_s, connected(realRadarrConnection())},
        {u"sonarr"_s, connected(realSonarrConnection())},
        {u"prowlarr"_s, connected(realProwlarrConnection())},
    };
}

} // namespace kivora
