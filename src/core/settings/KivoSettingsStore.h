#pragma once

#include "core/models/PlexDestinationMapping.h"
#include "core/settings/ArrConnectionSettings.h"
#include "core/settings/ConflictPreferences.h"
#include "core/settings/SettingsStoreHooks.h"
#include "core/settings/SettingsTourStep.h"
#include "core/settings/SettingsValueTypes.h"
#include "platform/UserNotificationCenter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace kivora {

class AppLogger;
namespace platform {
class Clock;
class NotificationCenter;
class UserDefaults;
} // namespace platform

using CleanupExtensionStates = QMap<QString, bool>;
// Keyed by the trigger title, lower-cased and trimmed.
using UserRematches = QMap<QString, UserRematchRecord>;
using AuthorizationStatus = platform::UserNotificationCenter::AuthorizationStatus;

// Settings read from user defaults on every access and written there on every assignment:
// (type, name, setter, key, default). A missing key, or a value of another type, reads as the
// default and is left as it is; an enumeration is stored as its raw text.
#define KIVORA_DEFAULTS_SETTINGS(X)                                                                \
    X(bool, autoApplyRenames, setAutoApplyRenames, "autoApplyRenames", false)                      \
    X(bool, isWatcherEnabled, setIsWatcherEnabled, "isWatcherEnabled", false)                      \
    X(QString, preferredDownloadFolderPath, setPreferredDownloadFolderPath,                        \
      "preferredDownloadFolderPath", QString())                                                    \
    X(bool, subfolderScanningEnabled, setSubfolderScanningEnabled, "subfolderScanningEnabled",     \
      true)                                                                                        \
    X(bool, subfolderCleanupEnabled, setSubfolderCleanupEnabled, "subfolderCleanupEnabled", true)  \
    X(bool, subfolderRemoveEmptyFolders, setSubfolderRemoveEmptyFolders,                           \
      "subfolderRemoveEmptyFolders", true)                                                         \
    X(bool, rarDetectionEnabled, setRarDetectionEnabled, "rarDetectionEnabled", true)              \
    X(DuplicateFileHandlingPolicy, duplicateFileHandlingPolicy, setDuplicateFileHandlingPolicy,    \
      "duplicateFileHandlingPolicy", DuplicateFileHandlingPolicy::replaceIfLarger)                 \
    X(QString, movieFilenameTemplate, setMovieFilenameTemplate, "movieFilenameTemplate",           \
      QStringLiteral("{Title} ({Year}) {TMDB ID}"))                                                \
    X(QString, seriesFilenameTemplate, setSeriesFilenameTemplate, "seriesFilenameTemplate",        \
      QStringLiteral("{Series Title} - S{s}E{e} {Episode Title}"))                                 \
    X(QString, animeFilenameTemplate, setAnimeFilenameTemplate, "animeFilenameTemplate",           \
      QStringLiteral("{Series Title} - S{s}E{e} - {Episode Title}"))                               \
    X(bool, autoMoveMovies, setAutoMoveMovies, "autoMoveMovies", false)                            \
    X(bool, autoMoveSeries, setAutoMoveSeries, "autoMoveSeries", false)                            \
    X(bool, autoMoveAnime, setAutoMoveAnime, "autoMoveAnime", false)                               \
    X(bool, createSeriesSubfolderForTV, setCreateSeriesSubfolderForTV,                             \
      "createSeriesSubfolderForTV", true)                                                          \
    X(bool, createSeasonSubfolderForTV, setCreateSeasonSubfolderForTV,                             \
      "createSeasonSubfolderForTV", false)                                                         \
    X(bool, createSeriesSubfolderForAnime, setCreateSeriesSubfolderForAnime,                       \
      "createSeriesSubfolderForAnime", true)                                                       \
    X(bool, createSeasonSubfolderForAnime, setCreateSeasonSubfolderForAnime,                       \
      "createSeasonSubfolderForAnime", false)                                                      \
    X(bool, enableNewMovieRule, setEnableNewMovieRule, "enableNewMovieRule", false)                \
    X(int, recentMovieYears, setRecentMovieYears, "recentMovieYears", 1)                           \
    X(bool, enableGenreSortRules, setEnableGenreSortRules, "enableGenreSortRules", true)           \
    X(bool, enableMovieCategoryRules, setEnableMovieCategoryRules, "enableMovieCategoryRules",     \
      false)                                                                                       \
    X(bool, enableMovieRatingRules, setEnableMovieRatingRules, "enableMovieRatingRules", false)    \
    X(bool, enableAnimeAirGapLogic, setEnableAnimeAirGapLogic, "enableAnimeAirGapLogic", true)     \
    X(bool, airGapRemapToTMDB, setAirGapRemapToTMDB, "airGapRemapToTMDB", true)                    \
    X(bool, missingEpisodeSearchEnabled, setMissingEpisodeSearchEnabled,                           \
      "missingEpisodeSearchEnabled", true)                                                         \
    X(bool, autoDownloadSubtitles, setAutoDownloadSubtitles, "autoDownloadSubtitles", false)       \
    X(QString, subtitleLanguage, setSubtitleLanguage, "subtitleLanguage", QStringLiteral("en"))    \
    X(QString, preferredAudioLanguage, setPreferredAudioLanguage, "preferredAudioLanguage",        \
      QStringLiteral("en"))                                                                        \
    X(bool, animeAllowOriginalLanguage, setAnimeAllowOriginalLanguage,                             \
      "animeAllowOriginalLanguage", true)                                                          \
    X(bool, allowOriginalLanguageForForeignShows, setAllowOriginalLanguageForForeignShows,         \
      "allowOriginalLanguageForForeignShows", true)                                                \
    X(bool, foreignLanguageSubtitleFallback, setForeignLanguageSubtitleFallback,                   \
      "foreignLanguageSubtitleFallback", false)                                                    \
    X(AppDisplayMode, appDisplayMode, setAppDisplayMode, "appDisplayMode",                         \
      AppDisplayMode::standard)                                                                    \
    X(AppTheme, appTheme, setAppTheme, "appTheme", AppTheme::purple)                               \
    X(ColorSchemePreference, colorSchemePreference, setColorSchemePreference,                      \
      "colorSchemePreference", ColorSchemePreference::system)                                      \
    X(bool, showLabelsInToolbar, setShowLabelsInToolbar, "showLabelsInToolbar", true)              \
    X(bool, launchAtLogin, setLaunchAtLogin, "launchAtLogin", false)                               \
    X(bool, wrappedEnabled, setWrappedEnabled, "wrappedEnabled", false)                            \
    X(bool, plexFeatureEnabled, setPlexFeatureEnabled, "plexFeatureEnabled", true)                 \
    X(bool, notificationsEnabled, setNotificationsEnabled, "notificationsEnabled", true)           \
    X(bool, notifyOnSuccess, setNotifyOnSuccess, "notifyOnSuccess", true)                          \
    X(bool, notifyOnFailure, setNotifyOnFailure, "notifyOnFailure", true)                          \
    X(bool, notifyOnAutoProcessing, setNotifyOnAutoProcessing, "notifyOnAutoProcessing", true)     \
    X(bool, notifyOnTransferStarted, setNotifyOnTransferStarted, "notifyOnTransferStarted", true)  \
    X(bool, notifyOnHouseholdMemberItems, setNotifyOnHouseholdMemberItems,                         \
      "notifyOnHouseholdMemberItems", true)                                                        \
    X(bool, dailyHighlightEnabled, setDailyHighlightEnabled, "dailyHighlightEnabled", false)       \
    X(bool, dailyHighlightUserOptedOut, setDailyHighlightUserOptedOut,                             \
      "dailyHighlightUserOptedOut", false)                                                         \
    X(int, dailyHighlightHour, setDailyHighlightHour, "dailyHighlightHour", 18)                    \
    X(int, dailyHighlightMinute, setDailyHighlightMinute, "dailyHighlightMinute", 0)               \
    X(bool, autoSendToMediaServers, setAutoSendToMediaServers, "autoSendToMediaServers", false)    \
    X(bool, shareServerImportsWithHousehold, setShareServerImportsWithHousehold,                   \
      "shareServerImportsWithHousehold", false)                                                    \
    X(bool, isDemoMode, setIsDemoMode, "mac_isDemoMode", false)                                    \
    /* Seconds since 1970; 0 while unknown. */                                                     \
    X(double, demoModeFirstEnabledAtInterval, setDemoModeFirstEnabledAtInterval,                   \
      "mac_demoModeFirstEnabledAt", 0.0)                                                           \
    X(bool, hasDemoModeAutoDisabled, setHasDemoModeAutoDisabled, "mac_hasDemoModeAutoDisabled",    \
      false)                                                                                       \
    /* Invalid while the request list was never synced. */                                         \
    X(QDateTime, lastWatchlistSync, setLastWatchlistSync, "lastWatchlistSync", QDateTime())

// Values that live only for the process and start at their default on every launch:
// (type, name, setter, default). Views set and clear most of them to pass requests between
// windows.
#define KIVORA_TRANSIENT_SETTINGS(X)                                                               \
    X(bool, usePlexNaming, setUsePlexNaming, true)                                                 \
    X(bool, autoScanAfterMove, setAutoScanAfterMove, true)                                         \
    X(int, unresolvedWatcherFolderCount, setUnresolvedWatcherFolderCount, 0)                       \
    X(AuthorizationStatus, notificationAuthStatus, setNotificationAuthStatus,                      \
      AuthorizationStatus::NotDetermined)                                                          \
    X(bool, showSettingsFromMenuBar, setShowSettingsFromMenuBar, false)                            \
    /* Null for none. */                                                                           \
    X(QString, settingsInitialCategory, setSettingsInitialCategory, QString())                     \
    X(bool, listsOpenNewList, setListsOpenNewList, false)                                          \
    X(bool, settingsTourRequested, setSettingsTourRequested, false)                                \
    X(std::optional<SettingsTourStep>, homeTourStep, setHomeTourStep, std::nullopt)

#define KIVORA_DECLARE_DEFAULTS_SETTING(Type, name, setter, key, defaultValue)                     \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                              \
public:                                                                                            \
    Type name() const;                                                                             \
    void setter(const Type &value);                                                                \
    Q_SIGNAL void name##Changed();

#define KIVORA_DECLARE_TRANSIENT_SETTING(Type, name, setter, defaultValue)                         \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                              \
public:                                                                                            \
    Type name() const                                                                              \
    {                                                                                              \
        return m_##name;                                                                           \
    }                                                                                              \
    void setter(const Type &value)                                                                 \
    {                                                                                              \
        if (m_##name == value)                                                                     \
            return;                                                                                \
        m_##name = value;                                                                          \
        emit name##Changed();                                                                      \
    }                                                                                              \
    Q_SIGNAL void name##Changed();                                                                 \
                                                                                                   \
private:                                                                                           \
    Type m_##name = defaultValue;

// Every user setting of the application, persisted one key per setting, and the one object the
// rest of the program reads its settings from. Views bind to the properties.
//
// Lives on the main thread and is used only there. Plain switches and texts go straight to user
// defaults. The structured values (rule lists, filename tokens, re-match records, conflict
// preferences, the Arr connections) are held in memory, loaded once at start and written back on
// every assignment; changing several of them also records "lastSettingsModified" and posts
// "KivoSettingsDidChange" on the notification centre, which the settings sync posts as well after
// applying values from another machine.
//
// Stored values written by another version are never lost to this one: an element that cannot be
// read is left out in memory, kept in storage and logged once, and a structured value that
// another writer (the settings sync) changes in user defaults is read again, so the next local
// save does not write the old value back.
class KivoSettingsStore : public QObject
{
    Q_OBJECT

    KIVORA_DEFAULTS_SETTINGS(KIVORA_DECLARE_DEFAULTS_SETTING)
    KIVORA_TRANSIENT_SETTINGS(KIVORA_DECLARE_TRANSIENT_SETTING)

    // Switching it also starts or stops the settings sync.
    Q_PROPERTY(bool iCloudSyncEnabled READ iCloudSyncEnabled WRITE setICloudSyncEnabled NOTIFY
                   iCloudSyncEnabledChanged)

    Q_PROPERTY(
        QStringList skipKeywords READ skipKeywords WRITE setSkipKeywords NOTIFY skipKeywordsChanged)
    Q_PROPERTY(bool skipKeywordsEnabled READ skipKeywordsEnabled WRITE setSkipKeywordsEnabled NOTIFY
                   skipKeywordsEnabledChanged)
    Q_PROPERTY(int minimumMediaDurationMinutes READ minimumMediaDurationMinutes WRITE
                   setMinimumMediaDurationMinutes NOTIFY minimumMediaDurationMinutesChanged)
    Q_PROPERTY(bool minimumMediaDurationEnabled READ minimumMediaDurationEnabled WRITE
                   setMinimumMediaDurationEnabled NOTIFY minimumMediaDurationEnabledChanged)
    Q_PROPERTY(bool trashShortDurationFiles READ trashShortDurationFiles WRITE
                   setTrashShortDurationFiles NOTIFY trashShortDurationFilesChanged)
    Q_PROPERTY(bool deleteOldFilesEnabled READ deleteOldFilesEnabled WRITE setDeleteOldFilesEnabled
                   NOTIFY deleteOldFilesEnabledChanged)
    Q_PROPERTY(int deleteOldFilesDays READ deleteOldFilesDays WRITE setDeleteOldFilesDays NOTIFY
                   deleteOldFilesDaysChanged)
    Q_PROPERTY(CleanupExtensionStates cleanupExtensionStates READ cleanupExtensionStates WRITE
                   setCleanupExtensionStates NOTIFY cleanupExtensionStatesChanged)
    Q_PROPERTY(QStringList customCleanupExtensions READ customCleanupExtensions WRITE
                   setCustomCleanupExtensions NOTIFY customCleanupExtensionsChanged)
    Q_PROPERTY(ConflictPreferences conflictPreferences READ conflictPreferences WRITE
                   setConflictPreferences NOTIFY conflictPreferencesChanged)
    Q_PROPERTY(UserRematches userRematches READ userRematches WRITE setUserRematches NOTIFY
                   userRematchesChanged)
    Q_PROPERTY(QList<CustomFilenameToken> customFilenameTokens READ customFilenameTokens WRITE
                   setCustomFilenameTokens NOTIFY customFilenameTokensChanged)
    Q_PROPERTY(QList<GenreSortRule> genreSortRules READ genreSortRules WRITE setGenreSortRules
                   NOTIFY genreSortRulesChanged)
    Q_PROPERTY(QList<MovieCategoryRule> movieCategoryRules READ movieCategoryRules WRITE
                   setMovieCategoryRules NOTIFY movieCategoryRulesChanged)
    Q_PROPERTY(QList<MovieRatingRule> movieRatingRules READ movieRatingRules WRITE
                   setMovieRatingRules NOTIFY movieRatingRulesChanged)
    Q_PROPERTY(QList<MovieSortFeature> movieSortPriority READ movieSortPriority WRITE
                   setMovieSortPriority NOTIFY movieSortPriorityChanged)
    Q_PROPERTY(QStringList knownLibraryFolders READ knownLibraryFolders WRITE setKnownLibraryFolders
                   NOTIFY knownLibraryFoldersChanged)
    Q_PROPERTY(QList<PlexDestinationMapping> plexDestinationMappings READ plexDestinationMappings
                   WRITE setPlexDestinationMappings NOTIFY plexDestinationMappingsChanged)
    Q_PROPERTY(std::optional<RadarrConnection> radarrConnection READ radarrConnection WRITE
                   setRadarrConnection NOTIFY radarrConnectionChanged)
    Q_PROPERTY(std::optional<SonarrConnection> sonarrConnection READ sonarrConnection WRITE
                   setSonarrConnection NOTIFY sonarrConnectionChanged)
    Q_PROPERTY(std::optional<ProwlarrConnection> prowlarrConnection READ prowlarrConnection WRITE
                   setProwlarrConnection NOTIFY prowlarrConnectionChanged)

    // The folders themselves; what is stored are their bookmarks, which the folder operations
    // write.
    Q_PROPERTY(QList<QUrl> watcherFolderURLs READ watcherFolderURLs WRITE setWatcherFolderURLs
                   NOTIFY watcherFolderURLsChanged)
    Q_PROPERTY(QUrl moviesTargetURL READ moviesTargetURL WRITE setMoviesTargetURL NOTIFY
                   moviesTargetURLChanged)
    Q_PROPERTY(QUrl seriesTargetURL READ seriesTargetURL WRITE setSeriesTargetURL NOTIFY
                   seriesTargetURLChanged)
    Q_PROPERTY(QUrl animeTargetURL READ animeTargetURL WRITE setAnimeTargetURL NOTIFY
                   animeTargetURLChanged)
    Q_PROPERTY(QUrl newMovieRuleTargetURL READ newMovieRuleTargetURL WRITE setNewMovieRuleTargetURL
                   NOTIFY newMovieRuleTargetURLChanged)
    Q_PROPERTY(QList<QUrl> grantedFolderURLs READ grantedFolderURLs WRITE setGrantedFolderURLs
                   NOTIFY grantedFolderURLsChanged)

public:
    // Posted after a structured setting changed, here or through the settings sync.
    static QString didChangeNotification();
    // The user-defaults key of the time of the last change.
    static QString lastSettingsModifiedKey();

    // The application's store on the standard user defaults, created and started on first use
    // (on the main thread, before any service reads a setting). Never destroyed.
    static KivoSettingsStore &shared();

    // Loads every setting and starts observing before it returns. Tests give their own
    // collaborators (a temporary defaults file, a manual clock, their own logger) and fakes as
    // hooks; the collaborators must outlive the store.
    KivoSettingsStore(platform::UserDefaults &defaults, platform::NotificationCenter &notifications,
                      platform::Clock &clock, AppLogger &logger,
                      const SettingsStoreHooks &hooks = {}, QObject *parent = nullptr);
    ~KivoSettingsStore() override;

    // The services of higher libraries, handed over by the application once they exist. A sync
    // that arrives after start is started then, when the sync is switched on.
    void setHooks(const SettingsStoreHooks &hooks);

    // True once every persisted value has been loaded.
    bool isInitialized() const { return m_isInitialized; }

    // Records the time of the change and posts the change notification, at once.
    void markSettingsModified();
    // Takes the six processing switches that user defaults hold with their expected type, when
    // they differ from the values in memory.
    void reloadSwitchesFromDefaults();

    // --- processing switches and rules

    bool iCloudSyncEnabled() const;
    void setICloudSyncEnabled(bool enabled);

    QStringList skipKeywords() const { return m_skipKeywords; }
    void setSkipKeywords(const QStringList &keywords);
    bool skipKeywordsEnabled() const { return m_skipKeywordsEnabled; }
    void setSkipKeywordsEnabled(bool enabled);
    int minimumMediaDurationMinutes() const { return m_minimumMediaDurationMinutes; }
    void setMinimumMediaDurationMinutes(int minutes);
    bool minimumMediaDurationEnabled() const { return m_minimumMediaDurationEnabled; }
    void setMinimumMediaDurationEnabled(bool enabled);
    bool trashShortDurationFiles() const { return m_trashShortDurationFiles; }
    void setTrashShortDurationFiles(bool enabled);
    bool deleteOldFilesEnabled() const { return m_deleteOldFilesEnabled; }
    void setDeleteOldFilesEnabled(bool enabled);
    int deleteOldFilesDays() const { return m_deleteOldFilesDays; }
    void setDeleteOldFilesDays(int days);
    CleanupExtensionStates cleanupExtensionStates() const { return m_cleanupExtensionStates; }
    void setCleanupExtensionStates(const CleanupExtensionStates &states);
    QStringList customCleanupExtensions() const { return m_customCleanupExtensions; }
    void setCustomCleanupExtensions(const QStringList &extensions);
    ConflictPreferences conflictPreferences() const { return m_conflictPreferences; }
    void setConflictPreferences(const ConflictPreferences &preferences);
    UserRematches userRematches() const { return m_userRematches; }
    void setUserRematches(const UserRematches &rematches);
    QList<CustomFilenameToken> customFilenameTokens() const { return m_customFilenameTokens; }
    void setCustomFilenameTokens(const QList<CustomFilenameToken> &tokens);
    QList<GenreSortRule> genreSortRules() const { return m_genreSortRules; }
    void setGenreSortRules(const QList<GenreSortRule> &rules);
    QList<MovieCategoryRule> movieCategoryRules() const { return m_movieCategoryRules; }
    void setMovieCategoryRules(const QList<MovieCategoryRule> &rules);
    QList<MovieRatingRule> movieRatingRules() const { return m_movieRatingRules; }
    void setMovieRatingRules(const QList<MovieRatingRule> &rules);
    QList<MovieSortFeature> movieSortPriority() const { return m_movieSortPriority; }
    void setMovieSortPriority(const QList<MovieSortFeature> &priority);
    QStringList knownLibraryFolders() const { return m_knownLibraryFolders; }
    void setKnownLibraryFolders(const QStringList &folders);
    QList<PlexDestinationMapping> plexDestinationMappings() const
    {
        return m_plexDestinationMappings;
    }
    void setPlexDestinationMappings(const QList<PlexDestinationMapping> &mappings);

    // The bookmarks of the granted folders, as stored (the folder operations resolve them).
    QList<QByteArray> grantedFolderBookmarks() const { return m_grantedFolderBookmarks; }
    void setGrantedFolderBookmarks(const QList<QByteArray> &bookmarks);

    // Switches automatic mode; switching on needs a saved watch folder, or the user to choose
    // one now. Answers whether automatic mode is on afterwards.
    bool setAutomaticMode(bool on);
    // Falls back to manual mode, with a warning and a notice to the user, when automatic mode is
    // on and no watch folder is saved.
    void enforceAutomaticModeWatchFolder();
    bool hasSavedWatchFolderBookmarks() const;
    // Keeps the preferred download folder on one of the watch folders.
    void syncPreferredDownloadFolder();

    // The skip keyword found in the name of the file at `fileUrl`, when skipping is switched on.
    std::optional<QString> matchingSkipKeyword(const QUrl &fileUrl) const;
    // The extensions the watcher's clean-up may delete.
    QSet<QString> activeCleanupExtensions() const;

    // Stores the user's correction of a match under its normalised trigger title, replacing an
    // earlier one.
    void recordUserRematch(const UserRematchRecord &record);
    // The TMDB id the user chose for files with this title.
    std::optional<qint64> userRematchOverride(const QString &title) const;

    // --- folders (the folder operations assign these)

    QList<QUrl> watcherFolderURLs() const { return m_watcherFolderURLs; }
    // Also keeps the preferred download folder on one of the folders.
    void setWatcherFolderURLs(const QList<QUrl> &urls);
    QUrl moviesTargetURL() const { return m_moviesTargetURL; }
    void setMoviesTargetURL(const QUrl &url);
    QUrl seriesTargetURL() const { return m_seriesTargetURL; }
    void setSeriesTargetURL(const QUrl &url);
    QUrl animeTargetURL() const { return m_animeTargetURL; }
    void setAnimeTargetURL(const QUrl &url);
    QUrl newMovieRuleTargetURL() const { return m_newMovieRuleTargetURL; }
    void setNewMovieRuleTargetURL(const QUrl &url);
    QList<QUrl> grantedFolderURLs() const { return m_grantedFolderURLs; }
    void setGrantedFolderURLs(const QList<QUrl> &urls);

    // --- Arr connections and demo mode: handed on to ArrConnectionSettings, which tells them

    std::optional<RadarrConnection> radarrConnection() const;
    void setRadarrConnection(const std::optional<RadarrConnection> &connection);
    std::optional<SonarrConnection> sonarrConnection() const;
    void setSonarrConnection(const std::optional<SonarrConnection> &connection);
    std::optional<ProwlarrConnection> prowlarrConnection() const;
    void setProwlarrConnection(const std::optional<ProwlarrConnection> &connection);
    std::optional<RadarrConnection> realRadarrConnection() const;
    std::optional<SonarrConnection> realSonarrConnection() const;
    std::optional<ProwlarrConnection> realProwlarrConnection() const;
    bool effectiveAnimeAllowOriginalLanguage() const;
    void installDemoConnections();
    void restorePreDemoConnections();
    std::optional<QString> demoModeAutoDisableReason(const QDateTime &now) const;
    void autoDisableDemoModeIfNeeded();
    QSet<QUuid> demoConnectionIDs() const;

    // "plex", "plex_destinations_mapped", "radarr", "sonarr", "prowlarr": which integrations the
    // user really has, for analytics and diagnostics.
    QMap<QString, bool> integrationStatusFlags() const;

signals:
    void iCloudSyncEnabledChanged();
    void skipKeywordsChanged();
    void skipKeywordsEnabledChanged();
    void minimumMediaDurationMinutesChanged();
    void minimumMediaDurationEnabledChanged();
    void trashShortDurationFilesChanged();
    void deleteOldFilesEnabledChanged();
    void deleteOldFilesDaysChanged();
    void cleanupExtensionStatesChanged();
    void customCleanupExtensionsChanged();
    void conflictPreferencesChanged();
    void userRematchesChanged();
    void customFilenameTokensChanged();
    void genreSortRulesChanged();
    void movieCategoryRulesChanged();
    void movieRatingRulesChanged();
    void movieSortPriorityChanged();
    void knownLibraryFoldersChanged();
    void plexDestinationMappingsChanged();
    void radarrConnectionChanged();
    void sonarrConnectionChanged();
    void prowlarrConnectionChanged();
    void watcherFolderURLsChanged();
    void moviesTargetURLChanged();
    void seriesTargetURLChanged();
    void animeTargetURLChanged();
    void newMovieRuleTargetURLChanged();
    void grantedFolderURLsChanged();

private:
    // At start a load writes the value back (in the current form, with its change signal); when
    // another writer changed the key it only takes the value into memory.
    enum class LoadMode { Startup, Reload };
    // What user defaults hold under a key.
    enum class Stored { Missing, Unreadable, Read };
    template<class T>
    struct Loaded
    {
        Stored state = Stored::Missing;
        T value {};
    };

    void start();
    void onDefaultsValueChanged(const QString &key);
    void reloadStructuredValue(const QString &key);
    void refreshNotificationAuthStatus();

    template<class T>
    bool assign(T &member, const T &value, void (KivoSettingsStore::*changed)());
    void writeDefault(const QString &key, const QVariant &value);
    void removeDefault(const QString &key);
    void writeData(const QString &key, const std::optional<QByteArray> &data);
    // Writes `value`, keeping the stored elements this version cannot read.
    template<class T>
    void writeMerged(const QString &key, const QList<T> &value);
    template<class T>
    void writeMerged(const QString &key, const QMap<QString, T> &value);
    std::optional<QByteArray> storedData(const QString &key) const;
    std::optional<int> storedInt(const QString &key) const;
    template<class Value, class Read>
    Loaded<Value> loadLeniently(const QString &key, Read read);
    template<class T>
    Loaded<QList<T>> loadList(const QString &key);
    template<class T>
    Loaded<QMap<QString, T>> loadMap(const QString &key);

    static bool savesAfterLoad(LoadMode mode, Stored state);
    void loadCustomFilenameTokens(LoadMode mode);
    void loadGenreSortRules(LoadMode mode);
    void loadMovieCategoryRules(LoadMode mode);
    void loadMovieRatingRules(LoadMode mode);
    void loadMovieSortPriority(LoadMode mode);
    void loadGrantedFolderBookmarks();
    void loadUserRematches(LoadMode mode);
    void loadConflictPreferences(LoadMode mode);
    void loadPlexDestinationMappings(LoadMode mode);
    void loadKnownLibraryFolders(LoadMode mode);
    void loadCleanupExtensionStates(LoadMode mode);
    void loadCustomCleanupExtensions(LoadMode mode);
    void loadSkipKeywords(LoadMode mode);
    void loadProcessingSwitches();

    void saveCustomFilenameTokens();
    void saveSkipKeywords();
    void saveSkipKeywordsEnabled();
    void saveMinimumMediaDurationMinutes();
    void saveMinimumMediaDurationEnabled();
    void saveTrashShortDurationFiles();
    void saveDeleteOldFilesEnabled();
    void saveDeleteOldFilesDays();
    void saveCleanupExtensionStates();
    void saveCustomCleanupExtensions();
    void saveGrantedFolderBookmarks();
    void saveGenreSortRules();
    void saveMovieCategoryRules();
    void saveMovieRatingRules();
    void saveMovieSortPriority();
    void saveConflictPreferences();
    void saveKnownLibraryFolders();
    void savePlexDestinationMappings();
    void saveUserRematches();

    platform::UserDefaults &m_defaults;
    platform::NotificationCenter &m_notifications;
    platform::Clock &m_clock;
    AppLogger &m_logger;
    SettingsStoreHooks m_hooks;

    bool m_isInitialized = false;
    // Counts the store's own writes in progress, so their change signals are not taken for
    // another writer's.
    int m_ownWrites = 0;

    QStringList m_skipKeywords;
    bool m_skipKeywordsEnabled = true;
    int m_minimumMediaDurationMinutes = 15;
    bool m_minimumMediaDurationEnabled = true;
    bool m_trashShortDurationFiles = false;
    bool m_deleteOldFilesEnabled = false;
    int m_deleteOldFilesDays = 30;
    CleanupExtensionStates m_cleanupExtensionStates;
    QStringList m_customCleanupExtensions;
    mutable std::optional<QSet<QString>> m_cachedActiveCleanupExtensions;
    ConflictPreferences m_conflictPreferences;
    UserRematches m_userRematches;
    QList<CustomFilenameToken> m_customFilenameTokens;
    QList<GenreSortRule> m_genreSortRules;
    QList<MovieCategoryRule> m_movieCategoryRules;
    QList<MovieRatingRule> m_movieRatingRules;
    QList<MovieSortFeature> m_movieSortPriority = defaultMovieSortPriority();
    QStringList m_knownLibraryFolders;
    QList<PlexDestinationMapping> m_plexDestinationMappings;
    QList<QByteArray> m_grantedFolderBookmarks;

    QList<QUrl> m_watcherFolderURLs;
    QUrl m_moviesTargetURL;
    QUrl m_seriesTargetURL;
    QUrl m_animeTargetURL;
    QUrl m_newMovieRuleTargetURL;
    QList<QUrl> m_grantedFolderURLs;

    ArrConnectionSettings m_arr;
};

// Takes `value` and announces it when it differs from what was held; true when it did.
template<class T>
bool KivoSettingsStore::assign(T &member, const T &value, void (KivoSettingsStore::*changed)())
{
    if (member == value)
        return false;
    member = value;
    emit(this->*changed)();
    return true;
}

} // namespace kivora
