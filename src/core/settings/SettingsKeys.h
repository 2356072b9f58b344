#pragma once

// The user-defaults keys of the settings the store keeps in memory. Used by the store's own
// sources only; the keys are stored on disk and travel through the settings sync, so they never
// change.

#include <QString>

namespace kivora::SettingsKeys {

inline const QString customFilenameTokens = QStringLiteral("customFilenameTokens");
inline const QString skipKeywords = QStringLiteral("skipKeywords");
inline const QString skipKeywordsEnabled = QStringLiteral("skipKeywordsEnabled");
inline const QString minimumMediaDurationMinutes = QStringLiteral("minimumMediaDurationMinutes");
inline const QString minimumMediaDurationEnabled = QStringLiteral("minimumMediaDurationEnabled");
inline const QString trashShortDurationFiles = QStringLiteral("trashShortDurationFiles");
inline const QString deleteOldFilesEnabled = QStringLiteral("deleteOldFilesEnabled");
inline const QString deleteOldFilesDays = QStringLiteral("deleteOldFilesDays");
inline const QString cleanupExtensionStates = QStringLiteral("cleanupExtensionStates");
inline const QString customCleanupExtensions = QStringLiteral("customCleanupExtensions");
inline const QString grantedFolderBookmarks = QStringLiteral("grantedFolderBookmarks");
inline const QString watcherFolderBookmarks = QStringLiteral("watcherFolderBookmarks");
inline const QString moviesTargetBookmark = QStringLiteral("moviesTargetBookmark");
inline const QString seriesTargetBookmark = QStringLiteral("seriesTargetBookmark");
inline const QString animeTargetBookmark = QStringLiteral("animeTargetBookmark");
inline const QString newMovieRuleTargetBookmark = QStringLiteral("newMovieRuleTargetBookmark");
inline const QString genreSortRules = QStringLiteral("genreSortRules");
inline const QString movieCategoryRules = QStringLiteral("movieCategoryRules");
inline const QString movieCategoryPresetKeywordVersion =
    QStringLiteral("movieCategoryPresetKeywordVersion");
inline const QString movieRatingRules = QStringLiteral("movieRatingRules");
inline const QString movieSortPriority = QStringLiteral("movieSortPriority");
inline const QString conflictPreferences = QStringLiteral("conflictPreferences");
inline const QString knownLibraryFolders = QStringLiteral("knownLibraryFolders");
inline const QString plexDestinationMappings = QStringLiteral("plexDestinationMappings");
inline const QString userRematches = QStringLiteral("userRematches");
inline const QString radarrConnection = QStringLiteral("radarrConnection");
inline const QString sonarrConnection = QStringLiteral("sonarrConnection");
inline const QString prowlarrConnection = QStringLiteral("prowlarrConnection");
inline const QString iCloudSyncEnabled = QStringLiteral("iCloudSyncEnabled");

} // namespace kivora::SettingsKeys
