#include "core/settings/KivoSettingsStore.h"

#include "core/AppLogger.h"
#include "core/settings/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <limits>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Integers are stored 64 bits wide; one that does not fit an int is not read as one.
std::optional<int> intValue(const platform::UserDefaults &defaults, const QString &key)
{
    const auto value = defaults.integerValue(key);
    if (!value || *value < std::numeric_limits<int>::min()
        || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

template<class T>
T readDefault(const platform::UserDefaults &defaults, const QString &key, const T &fallback)
{
    if constexpr (std::is_same_v<T, bool>) {
        return defaults.boolValue(key).value_or(fallback);
    } else if constexpr (std::is_same_v<T, int>) {
        return intValue(defaults, key).value_or(fallback);
    } else if constexpr (std::is_same_v<T, double>) {
        if (const auto value = defaults.doubleValue(key))
            return *value;
        if (const auto value = defaults.integerValue(key))
            return static_cast<double>(*value);
        return fallback;
    } else if constexpr (std::is_same_v<T, QString>) {
        return defaults.stringValue(key).value_or(fallback);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return defaults.dateValue(key).value_or(fallback);
    } else {
        static_assert(json::StringRawValueEnum<T>);
        // A text that names no case (written by a newer version) reads as the default and stays
        // stored until the setting is next chosen.
        if (const auto text = defaults.stringValue(key))
            return json::fromRawValue<T>(*text).value_or(fallback);
        return fallback;
    }
}

template<class T>
QVariant storedForm(const T &value)
{
    if constexpr (std::is_same_v<T, int>)
        return QVariant(static_cast<qint64>(value));
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value.isValid() ? QVariant(value) : QVariant();
    else if constexpr (std::is_enum_v<T>)
        return QVariant(json::rawValue(value));
    else
        return QVariant::fromValue(value);
}

} // namespace

#define KIVORA_DEFINE_DEFAULTS_SETTING(Type, name, setter, key, defaultValue)                      \
    Type KivoSettingsStore::name() const                                                           \
    {                                                                                              \
        return readDefault<Type>(m_defaults, QStringLiteral(key), defaultValue);                   \
    }                                                                                              \
    void KivoSettingsStore::setter(const Type &value)                                              \
    {                                                                                              \
        writeDefault(QStringLiteral(key), storedForm(value));                                      \
    }
KIVORA_DEFAULTS_SETTINGS(KIVORA_DEFINE_DEFAULTS_SETTING)
#undef KIVORA_DEFINE_DEFAULTS_SETTING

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
{
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
    start();
}

KivoSettingsStore::~KivoSettingsStore() = default;

void KivoSettingsStore::start()
{
    // Moving old stored forms to the current ones belongs here, before anything is read, once
    // those migrations exist.

    // Each load at start writes its value back in the current form.
    loadCustomFilenameTokens(LoadMode::Startup);
    loadGenreSortRules(LoadMode::Startup);
    loadMovieCategoryRules(LoadMode::Startup);
    loadMovieRatingRules(LoadMode::Startup);
    loadMovieSortPriority(LoadMode::Startup);
    loadGrantedFolderBookmarks();
    loadUserRematches(LoadMode::Startup);
    loadConflictPreferences(LoadMode::Startup);
    loadPlexDestinationMappings(LoadMode::Startup);
    loadKnownLibraryFolders(LoadMode::Startup);
    loadConnections();
    // Loading the request list from its own file belongs here, once its store exists.
    loadCleanupExtensionStates(LoadMode::Startup);
    loadCustomCleanupExtensions(LoadMode::Startup);
    loadSkipKeywords(LoadMode::Startup);
    loadProcessingSwitches();
    // Resolving the stored folder bookmarks belongs here, once the folder operations exist.
    m_isInitialized = true;

    // A process that starts in demo mode shows the samples at once; the stored keys keep the
    // user's own connections.
    if (isDemoMode())
        installDemoConnections();
    // Arming the retry of unresolved bookmarks belongs here.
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

void KivoSettingsStore::removeDefault(const QString &key)
{
    ++m_ownWrites;
    m_defaults.remove(key);
    --m_ownWrites;
}

void KivoSettingsStore::writeData(const QString &key, const std::optional<QByteArray> &data)
{
    if (data)
        writeDefault(key, *data);
}

std::optional<int> KivoSettingsStore::storedInt(const QString &key) const
{
    return intValue(m_defaults, key);
}

std::optional<QByteArray> KivoSettingsStore::storedData(const QString &key) const
{
    return m_defaults.dataValue(key);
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
        reloadStructuredValue(key);
}

void KivoSettingsStore::reloadStructuredValue(const QString &key)
{
    using Reload = void (KivoSettingsStore::*)(LoadMode);
    static const QHash<QString, Reload> reloadOfKey = {
        {SettingsKeys::customFilenameTokens, &KivoSettingsStore::loadCustomFilenameTokens},
        {SettingsKeys::genreSortRules, &KivoSettingsStore::loadGenreSortRules},
        {SettingsKeys::movieCategoryRules, &KivoSettingsStore::loadMovieCategoryRules},
        {SettingsKeys::movieRatingRules, &KivoSettingsStore::loadMovieRatingRules},
        {SettingsKeys::movieSortPriority, &KivoSettingsStore::loadMovieSortPriority},
        {SettingsKeys::userRematches, &KivoSettingsStore::loadUserRematches},
        {SettingsKeys::conflictPreferences, &KivoSettingsStore::loadConflictPreferences},
        {SettingsKeys::plexDestinationMappings, &KivoSettingsStore::loadPlexDestinationMappings},
        {SettingsKeys::knownLibraryFolders, &KivoSettingsStore::loadKnownLibraryFolders},
        {SettingsKeys::cleanupExtensionStates, &KivoSettingsStore::loadCleanupExtensionStates},
        {SettingsKeys::customCleanupExtensions, &KivoSettingsStore::loadCustomCleanupExtensions},
        {SettingsKeys::skipKeywords, &KivoSettingsStore::loadSkipKeywords},
    };
    if (const Reload reload = reloadOfKey.value(key))
        (this->*reload)(LoadMode::Reload);
}

void KivoSettingsStore::reloadSwitchesFromDefaults()
{
    if (const auto value = m_defaults.boolValue(SettingsKeys::skipKeywordsEnabled);
        value && *value != m_skipKeywordsEnabled)
        setSkipKeywordsEnabled(*value);
    if (const auto value = storedInt(SettingsKeys::minimumMediaDurationMinutes);
        value && *value != m_minimumMediaDurationMinutes)
        setMinimumMediaDurationMinutes(*value);
    if (const auto value = m_defaults.boolValue(SettingsKeys::minimumMediaDurationEnabled);
        value && *value != m_minimumMediaDurationEnabled)
        setMinimumMediaDurationEnabled(*value);
    if (const auto value = m_defaults.boolValue(SettingsKeys::trashShortDurationFiles);
        value && *value != m_trashShortDurationFiles)
        setTrashShortDurationFiles(*value);
    if (const auto value = m_defaults.boolValue(SettingsKeys::deleteOldFilesEnabled);
        value && *value != m_deleteOldFilesEnabled)
        setDeleteOldFilesEnabled(*value);
    if (const auto value = storedInt(SettingsKeys::deleteOldFilesDays);
        value && *value != m_deleteOldFilesDays)
        setDeleteOldFilesDays(*value);
}

bool KivoSettingsStore::iCloudSyncEnabled() const
{
    return readDefault<bool>(m_defaults, SettingsKeys::iCloudSyncEnabled, true);
}

void KivoSettingsStore::setICloudSyncEnabled(bool enabled)
{
    writeDefault(SettingsKeys::iCloudSyncEnabled, enabled);
    if (!m_hooks.settingsSync)
        return;
    if (iCloudSyncEnabled()) {
        m_hooks.settingsSync->start();
        m_hooks.settingsSync->pushAll();
    } else {
        m_hooks.settingsSync->stop();
    }
}

void KivoSettingsStore::logUnreadableRules(const QString &key, qsizetype count)
{
    m_logger.logIfChanged(u"settings-unreadable-"_s + key, QString::number(count),
                          LogLevel::Warning,
                          u"[Settings] %1: %2 rule(s) written by another version are not readable "
                          "here; kept as stored"_s.arg(key)
                              .arg(count));
}

void KivoSettingsStore::logUnreadableEntries(const QString &key, qsizetype count)
{
    m_logger.logIfChanged(u"settings-unreadable-"_s + key, QString::number(count),
                          LogLevel::Warning,
                          u"[Settings] %1: %2 entry(ies) written by another version are not "
                          "readable here; kept as stored"_s.arg(key)
                              .arg(count));
}

void KivoSettingsStore::logUnreadableValue(const QString &key)
{
    m_logger.logIfChanged(u"settings-unreadable-"_s + key, u"unreadable"_s, LogLevel::Warning,
                          u"[Settings] %1: the stored value is not readable here; kept as stored, "
                          "the default is used"_s.arg(key));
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

} // namespace kivora
