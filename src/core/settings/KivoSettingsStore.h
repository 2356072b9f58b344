#pragma once

#include "core/GenericFileCache.h"
#include "core/models/MediaType.h"
#include "core/models/PlexDestinationMapping.h"
#include "core/models/WatchlistItem.h"
#include "core/settings/ArrConnectionSettings.h"
#include "core/settings/ConflictPreferences.h"
#include "core/settings/SettingsStoreHooks.h"
#include "core/settings/SettingsTourStep.h"
#include "core/settings/SettingsValueTypes.h"
#include "platform/CancellationToken.h"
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
#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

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
      AuthorizationStatus::notDetermined)                                                          \
    X(bool, showSettingsFromMenuBar, setShowSettingsFromMenuBar, false)                            \
    /* Null for none. */                                                                           \
    X(QString, settingsInitialCategory, setSettingsInitialCategory, QString())                     \
    X(bool, listsOpenNewList, setListsOpenNewList, false)                                          \
    X(bool, settingsTourRequested, setSettingsTourRequested, false)                                \
    X(std::optional<SettingsTourStep>, homeTourStep, setHomeTourStep, std::nullopt)

// Settings held in memory: (type, name, setter). Each has a row in the table of held settings
// (KivoSettingsStoreTable.cpp) that gives its key, default, stored form and load rule, and says
// when it is read again; a held setting whose setter does more is declared by hand below.
#define KIVORA_HELD_SETTINGS(X)                                                                    \
    X(QStringList, skipKeywords, setSkipKeywords)                                                  \
    X(bool, skipKeywordsEnabled, setSkipKeywordsEnabled)                                           \
    X(int, minimumMediaDurationMinutes, setMinimumMediaDurationMinutes)                            \
    X(bool, minimumMediaDurationEnabled, setMinimumMediaDurationEnabled)                           \
    X(bool, trashShortDurationFiles, setTrashShortDurationFiles)                                   \
    X(bool, deleteOldFilesEnabled, setDeleteOldFilesEnabled)                                       \
    X(int, deleteOldFilesDays, setDeleteOldFilesDays)                                              \
    X(CleanupExtensionStates, cleanupExtensionStates, setCleanupExtensionStates)                   \
    X(QStringList, customCleanupExtensions, setCustomCleanupExtensions)                            \
    X(UserRematches, userRematches, setUserRematches)                                              \
    X(QList<CustomFilenameToken>, customFilenameTokens, setCustomFilenameTokens)                   \
    X(QList<GenreSortRule>, genreSortRules, setGenreSortRules)                                     \
    X(QList<MovieCategoryRule>, movieCategoryRules, setMovieCategoryRules)                         \
    X(QList<MovieRatingRule>, movieRatingRules, setMovieRatingRules)                               \
    X(QList<MovieSortFeature>, movieSortPriority, setMovieSortPriority)                            \
    X(QStringList, knownLibraryFolders, setKnownLibraryFolders)                                    \
    X(QList<PlexDestinationMapping>, plexDestinationMappings, setPlexDestinationMappings)

#define KIVORA_DECLARE_DEFAULTS_SETTING(Type, name, setter, key, defaultValue)                     \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                              \
public:                                                                                            \
    Type name() const;                                                                             \
    void setter(const Type &value);                                                                \
    Q_SIGNAL void name##Changed();

// A setting kept in the member m_<name>, which starts at `initialValue` (left empty: value-
// initialised). The setter hands the value to `take`: assign() for a value that lives only in
// memory, setHeld() for one that its row writes back.
#define KIVORA_DECLARE_MEMBER_SETTING(Type, name, setter, take, initialValue)                      \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                              \
public:                                                                                            \
    Type name() const                                                                              \
    {                                                                                              \
        return m_##name;                                                                           \
    }                                                                                              \
    void setter(const Type &value)                                                                 \
    {                                                                                              \
        take(m_##name, value, &KivoSettingsStore::name##Changed);                                  \
    }                                                                                              \
    Q_SIGNAL void name##Changed();                                                                 \
                                                                                                   \
private:                                                                                           \
    Type m_##name {initialValue};

#define KIVORA_DECLARE_TRANSIENT_SETTING(Type, name, setter, defaultValue)                         \
    KIVORA_DECLARE_MEMBER_SETTING(Type, name, setter, assign, defaultValue)

#define KIVORA_DECLARE_HELD_SETTING(Type, name, setter)                                            \
    KIVORA_DECLARE_MEMBER_SETTING(Type, name, setter, setHeld, )

// Every user setting of the application, persisted one key per setting, and the one object the
// rest of the program reads its settings from. Views bind to the properties.
//
// Lives on the main thread and is used only there. Plain switches and texts go straight to user
// defaults. The structured values (rule lists, filename tokens, re-match records, conflict
// preferences) and the processing switches are held in memory, loaded once at start and written
// back on every assignment, each as its row in the table of held settings says; the Arr
// connections and demo mode are held by ArrConnectionSettings. Changing several of them also
// records "lastSettingsModified" and posts "KivoSettingsDidChange" on the notification centre,
// which the settings sync posts as well after applying values from another machine.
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
    KIVORA_HELD_SETTINGS(KIVORA_DECLARE_HELD_SETTING)

    // Switching it also starts or stops the settings sync.
    Q_PROPERTY(bool iCloudSyncEnabled READ iCloudSyncEnabled WRITE setICloudSyncEnabled NOTIFY
                   iCloudSyncEnabledChanged)

    // A strategy picked by the user replaces one this version could not read.
    Q_PROPERTY(ConflictPreferences conflictPreferences READ conflictPreferences WRITE
                   setConflictPreferences NOTIFY conflictPreferencesChanged)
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

    // The request list as shown; during demo mode the sample list.
    Q_PROPERTY(QList<WatchlistItem> watchlistItems READ watchlistItems WRITE setWatchlistItems
                   NOTIFY watchlistItemsChanged)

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

    ConflictPreferences conflictPreferences() const { return m_conflictPreferences; }
    void setConflictPreferences(const ConflictPreferences &preferences);

    // The bookmarks of the granted folders, as stored (the folder operations resolve them).
    QList<QByteArray> grantedFolderBookmarks() const { return m_grantedFolderBookmarks; }
    void setGrantedFolderBookmarks(const QList<QByteArray> &bookmarks);

    // Makes the desktop start the application at login, or stop doing so, as `wanted` says. Callers
    // store the switch first and pass the value read back. A failure is logged and changes
    // nothing: the switch keeps what the caller stored and nothing retries.
    void applyLaunchAtLogin(bool wanted);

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
    // The match the user chose for files with this title, with its kind when it was stored.
    std::optional<MatchInfo> userRematchOverrideMatch(const QString &title) const;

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
    int unresolvedGrantedFolderCount() const { return m_unresolvedGrantedFolderCount; }

    // --- folder operations and bookmarks (KivoSettingsStoreFolders.cpp)

    // Finds the first stored folder that covers the file: a destination (movies, series, anime,
    // new-movie rule), then a watch folder, then a granted folder, then a rule's target folder;
    // the first match wins even when a later one lies deeper. Answers whether there is one. A
    // caller told true without `checkOnly` calls stopAccessingCoveringFolder() when done.
    bool accessCoveringFolder(const QUrl &fileUrl, bool checkOnly);
    // Linux needs no access grant for a folder, so there is nothing to stop; kept so callers
    // pair their calls the same way on every system.
    void stopAccessingCoveringFolder(const QUrl &fileUrl);
    // The first target folder of a category, genre or rating rule (enabled or not) that covers
    // the path, resolved afresh.
    std::optional<QUrl> ruleTargetFolder(const QString &path) const;
    // Asks for a destination folder (none: the new-movie rule's) and stores it, switching its
    // automatic move on. False when cancelled or the folder could not be remembered.
    bool chooseTargetDirectory(std::optional<MediaType> type);
    // Asks for watch folders and adds them; false when nothing was added.
    bool chooseWatchFolders();
    // Stores the folders not watched yet and switches the watcher on; true when the stored list
    // changed. Stored folders that no longer exist are dropped on the way.
    bool addWatcherFolders(const QList<QUrl> &folders);
    // Stops watching the folder; none stops watching every folder.
    void removeWatcherFolder(const std::optional<QUrl> &folder);
    // Remembers a folder the user gave access to, unless a stored folder covers it already.
    void grantFolderAccess(const QUrl &folder);
    // Forgets every granted folder that covers `url`.
    void revokeGrantedFolders(const QUrl &url);
    // Puts the folder first in knownLibraryFolders (at most 500, never "/").
    void addKnownLibraryFolder(const QUrl &folder);

    // The folder of the bookmark stored under a destination key; a stale bookmark is stored
    // again in its fresh form.
    std::optional<QUrl> resolveBookmark(const QString &key);
    // The folder of `data`; a stale bookmark is replaced in `data` by its fresh form, and `data`
    // is emptied when it does not resolve.
    std::optional<QUrl> resolveBookmarkData(std::optional<QByteArray> &data);
    // Rebuilds the watch folders and their unresolved count from the stored bookmarks, which keep
    // their order and length (an unresolved one stays for a later try).
    void resolveWatcherFolderBookmarks();
    // The same for the granted folders; their list is saved only when it changed.
    void resolveGrantedFolderBookmarks();
    // Resolves every destination, watch and granted folder, as at start.
    void resolveAllBookmarks();
    // When something stayed unresolved: tries again after every mounted volume and after 5, 15,
    // 30 and 60 seconds, then reports destinations still missing in the log and in a notice.
    void startBookmarkRetry();
    void retryWatcherFolderBookmarks(const QString &reason);
    // A destination key with a bookmark stored whose folder is not known.
    bool isDestinationBookmarkPending(const QString &key) const;

    // --- API keys and the reset (KivoSettingsStoreReset.cpp)

    // The secret-store service of the TMDB and AI keys, whose accounts are "tmdbApiKey" and
    // "openAIKey".
    static QString apiKeyService();
    // Stores the key; the empty text deletes it instead. A failed write leaves the stored key as
    // it was and is not reported. A test host writes nothing.
    QCoro::Task<> saveAPIKey(QString account, QString value);
    QCoro::Task<> deleteAPIKey(QString account);
    // Whether a TMDB key with more than blanks is stored; false when it cannot be read.
    QCoro::Task<bool> hasStoredTMDBAPIKey();
    // Puts every user setting back to its first-launch value, leaves demo mode, forgets the
    // integrations' keys and connections and signs out of Plex. Kept: the Plex feature switch,
    // the settings sync switch, the household sharing switches, the demo-mode history and the
    // marks of the one-time moves of old stored forms.
    void resetAllSettings();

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

    // --- the request list (KivoSettingsStoreWatchlist.cpp)

    // The defaults key that is true once a list from before server sync was uploaded whole.
    static QString watchlistMigratedKey();

    QList<WatchlistItem> watchlistItems() const { return m_watchlistItems; }
    // Every assignment saves the user's list to "watchlistItems.json" (debounced) and signals the
    // change; unless suppressed it then sends the backend, after any earlier batch, a save per new
    // or changed item and a delete per removed one. Only this member's own requests are ever
    // deleted: assigning the empty list (the reset) leaves the other members' requests on the
    // backend.
    void setWatchlistItems(const QList<WatchlistItem> &items);
    // Set by the watchlist service around its own writes, which it syncs itself.
    bool suppressCloudKitSync() const { return m_suppressCloudKitSync; }
    void setSuppressCloudKitSync(bool suppress) { m_suppressCloudKitSync = suppress; }
    // Lays demo mode's sample list over the user's own, which keeps following the user's edits
    // of real items and stays what the file holds.
    void applyDemoWatchlistOverlay(const QList<WatchlistItem> &samples);
    // The user's own list while the samples are shown.
    std::optional<QList<WatchlistItem>> preDemoWatchlistSnapshot() const
    {
        return m_preDemoWatchlistSnapshot;
    }
    // Hands the user's own list back on leaving demo mode and holds none from then on.
    std::optional<QList<WatchlistItem>> takePreDemoWatchlistSnapshot();
    QSet<QUuid> demoWatchlistItemIDs() const { return m_demoWatchlistItemIDs; }
    void clearDemoWatchlistItemIDs() { m_demoWatchlistItemIDs.clear(); }
    // Saves each item to the backend in turn; true when every one was saved.
    QCoro::Task<bool> migrateWatchlistToServer(QList<WatchlistItem> items);
    // Whether server syncs of earlier changes are queued or running.
    bool isWatchlistSyncPending() const
    {
        return m_watchlistSyncRunning || !m_watchlistSyncQueue.empty();
    }

    // "plex", "plex_destinations_mapped", "radarr", "sonarr", "prowlarr": which integrations the
    // user really has, for analytics and diagnostics.
    QMap<QString, bool> integrationStatusFlags() const;

signals:
    void iCloudSyncEnabledChanged();
    void conflictPreferencesChanged();
    void radarrConnectionChanged();
    void sonarrConnectionChanged();
    void prowlarrConnectionChanged();
    void watcherFolderURLsChanged();
    void moviesTargetURLChanged();
    void seriesTargetURLChanged();
    void animeTargetURLChanged();
    void newMovieRuleTargetURLChanged();
    void grantedFolderURLsChanged();
    void watchlistItemsChanged();

private:
    // At start a load writes the value back in the current form; when the value is read again
    // (another writer changed it) it is only taken into memory.
    enum class LoadMode { startup, reload };
    // The table of held settings (KivoSettingsStoreTable.cpp): a row as written, of its
    // setting's type, and the same row with the type left out, as the table keeps it.
    template<class T>
    struct Rule;
    struct HeldSetting;
    static const std::vector<HeldSetting> &heldSettings();
    void loadHeldSettings();
    void reloadHeldSetting(const QString &key);
    void saveHeld(const void *field);
    void loadMovieCategoryRules(LoadMode mode);

    void start();
    void onDefaultsValueChanged(const QString &key);
    void refreshNotificationAuthStatus();

    template<class T>
    bool assign(T &member, const T &value, void (KivoSettingsStore::*changed)());
    void writeDefault(const QString &key, const QVariant &value);

    // Takes `value` into the held setting `field` and writes it back by its row.
    template<class T>
    void setHeld(T &field, const T &value, void (KivoSettingsStore::*changed)());

    // Moves settings stored by older versions to their current keys and forms; each move does
    // nothing once its old form is gone.
    void migrateOldStoredForms();
    // Moves an API key from user defaults into the secret store.
    QCoro::Task<> migrateAPIKey(QString account, QString value);
    platform::SecretStore &secrets() const;

    struct DestinationBookmark;
    struct MountObserver;
    static const std::vector<DestinationBookmark> &destinationBookmarks();
    std::optional<QUrl> coveringFolder(const QUrl &fileUrl) const;
    bool allDestinationsResolved() const;
    // Resolves the pending destinations; answers how many resolved.
    int retryDestinations();
    void retryBookmarksAfterMount(const std::shared_ptr<MountObserver> &observer);
    QCoro::Task<> runBookmarkRetrySchedule(std::shared_ptr<MountObserver> observer);

    platform::UserDefaults &m_defaults;
    platform::NotificationCenter &m_notifications;
    platform::Clock &m_clock;
    AppLogger &m_logger;
    SettingsStoreHooks m_hooks;

    bool m_isInitialized = false;
    // Counts the store's own writes in progress, so their change signals are not taken for
    // another writer's.
    int m_ownWrites = 0;

    ConflictPreferences m_conflictPreferences;
    QList<QByteArray> m_grantedFolderBookmarks;
    mutable std::optional<QSet<QString>> m_cachedActiveCleanupExtensions;

    QList<QUrl> m_watcherFolderURLs;
    QUrl m_moviesTargetURL;
    QUrl m_seriesTargetURL;
    QUrl m_animeTargetURL;
    QUrl m_newMovieRuleTargetURL;
    QList<QUrl> m_grantedFolderURLs;
    int m_unresolvedGrantedFolderCount = 0;

    ArrConnectionSettings m_arr;

    // --- the request list
    struct WatchlistSyncBatch
    {
        QList<WatchlistItem> toSave;
        QList<QUuid> removedIDs;
    };

    void loadWatchlistItems();
    void startWatchlistMigrationIfDue();
    void watchlistItemsDidChange(const QList<WatchlistItem> &oldValue);
    void keepPreDemoWatchlistSnapshotCurrent(const QList<WatchlistItem> &oldValue,
                                             const QList<WatchlistItem> &newValue);
    void syncWatchlistChangesToServer(const QList<WatchlistItem> &oldItems,
                                      const QList<WatchlistItem> &newItems);
    QCoro::Task<> runWatchlistServerSync();

    QList<WatchlistItem> m_watchlistItems;
    GenericFileCache<QList<WatchlistItem>> m_watchlistCache;
    bool m_suppressCloudKitSync = false;
    bool m_isWritingDemoOverlay = false;
    std::optional<QList<WatchlistItem>> m_preDemoWatchlistSnapshot;
    QSet<QUuid> m_demoWatchlistItemIDs;
    // Batches wait here for the one being sent, so they reach the backend in the order of the
    // changes.
    std::deque<WatchlistSyncBatch> m_watchlistSyncQueue;
    bool m_watchlistSyncRunning = false;
    // Loaded and not yet uploaded whole: started once a backend is known.
    std::optional<QList<WatchlistItem>> m_watchlistMigrationDue;
    platform::CancellationSource m_watchlistCancellation;
};

// Takes `value` and announces it (when the value has a signal) if it differs from what was held;
// true when it did.
template<class T>
bool KivoSettingsStore::assign(T &member, const T &value, void (KivoSettingsStore::*changed)())
{
    if (member == value)
        return false;
    member = value;
    if (changed)
        emit(this->*changed)();
    return true;
}

// Every assignment is written back, an unchanged value too.
template<class T>
void KivoSettingsStore::setHeld(T &field, const T &value, void (KivoSettingsStore::*changed)())
{
    assign(field, value, changed);
    saveHeld(&field);
}

} // namespace kivora
