// The settings that steer processing: their loading at start, their savers, and the few readers
// that do more than return a value.

#include "core/AppLogger.h"
#include "core/settings/CleanupExtensions.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/LenientJson.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SkipKeywords.h"
#include "core/settings/UnreadableSettings.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString folderPath(const QUrl &folder)
{
    return QDir::cleanPath(folder.toLocalFile());
}

QString normalizedTriggerTitle(const QString &title)
{
    return title.toLower().trimmed();
}

bool containsIgnoringCase(const QStringList &list, const QString &word)
{
    const QString lowered = word.toLower();
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const QString &element) { return element.toLower() == lowered; });
}

bool holdsEveryFeatureOnce(const QList<MovieSortFeature> &priority)
{
    // Only the set counts: a stored list that repeats a feature is kept as it is.
    for (const MovieSortFeature feature : defaultMovieSortPriority()) {
        if (!priority.contains(feature))
            return false;
    }
    return true;
}

} // namespace

// --- reading stored values

template<class Value, class Read>
KivoSettingsStore::Loaded<Value> KivoSettingsStore::loadLeniently(const QString &key, Read read)
{
    if (!m_defaults.contains(key))
        return {};
    const auto data = storedData(key);
    auto lenient = data ? read(*data) : std::nullopt;
    if (!lenient) {
        warnUnreadableSetting(m_logger, key);
        return {Stored::Unreadable, {}};
    }
    if (!lenient->unreadable.isEmpty())
        warnUnreadableElements(m_logger, key, lenient->unreadable.size(), u"entry(ies)"_s);
    return {Stored::Read, std::move(lenient->readable)};
}

template<class T>
KivoSettingsStore::Loaded<QList<T>> KivoSettingsStore::loadList(const QString &key)
{
    return loadLeniently<QList<T>>(key, readListLeniently<T>);
}

template<class T>
KivoSettingsStore::Loaded<QMap<QString, T>> KivoSettingsStore::loadMap(const QString &key)
{
    return loadLeniently<QMap<QString, T>>(key, readMapLeniently<T>);
}

// A load at start writes the value back in the current form, except a value it cannot read,
// which stays stored as it is: the saver would write the default over it.
bool KivoSettingsStore::savesAfterLoad(LoadMode mode, Stored state)
{
    return mode == LoadMode::Startup && state != Stored::Unreadable;
}

void KivoSettingsStore::loadCustomFilenameTokens(LoadMode mode)
{
    const auto loaded = loadList<CustomFilenameToken>(SettingsKeys::customFilenameTokens);
    assign(m_customFilenameTokens, loaded.value, &KivoSettingsStore::customFilenameTokensChanged);
    if (savesAfterLoad(mode, loaded.state))
        saveCustomFilenameTokens();
}

void KivoSettingsStore::loadGenreSortRules(LoadMode mode)
{
    const auto loaded = loadList<GenreSortRule>(SettingsKeys::genreSortRules);
    assign(m_genreSortRules, loaded.value, &KivoSettingsStore::genreSortRulesChanged);
    if (savesAfterLoad(mode, loaded.state))
        saveGenreSortRules();
}

void KivoSettingsStore::loadMovieCategoryRules(LoadMode mode)
{
    const QString &key = SettingsKeys::movieCategoryRules;
    const auto data = storedData(key);
    const auto read = data ? readListLeniently<MovieCategoryRule>(*data) : std::nullopt;
    const int current = MovieCategoryRule::presetKeywordVersion;

    if (read && !read->readable.isEmpty()) {
        if (!read->unreadable.isEmpty())
            warnUnreadableElements(m_logger, key, read->unreadable.size(), u"rule(s)"_s);
        const int stored =
            std::max(0, storedInt(SettingsKeys::movieCategoryPresetKeywordVersion).value_or(0));
        QList<MovieCategoryRule> rules = read->readable;
        // Rules written before a preset gained keywords get them too, as written, unless the
        // user already has them.
        for (MovieCategoryRule &rule : rules) {
            if (rule.categoryType != MovieCategoryType::christmas)
                continue;
            for (int version = stored + 1; version <= current; ++version) {
                for (const QString &word : MovieCategoryRule::presetKeywordAdditions(version)) {
                    if (!containsIgnoringCase(rule.keywords, word))
                        rule.keywords.append(word);
                }
            }
        }
        assign(m_movieCategoryRules, rules, &KivoSettingsStore::movieCategoryRulesChanged);
        if (mode == LoadMode::Startup) {
            if (stored < current)
                writeDefault(SettingsKeys::movieCategoryPresetKeywordVersion,
                             static_cast<qint64>(current));
            saveMovieCategoryRules();
        }
        return;
    }

    // Nothing stored, or no rule this version can read: the built-in preset.
    const bool unreadable = !read && m_defaults.contains(key);
    if (unreadable)
        warnUnreadableSetting(m_logger, key);
    assign(m_movieCategoryRules, {MovieCategoryRule::christmasPreset()},
           &KivoSettingsStore::movieCategoryRulesChanged);
    if (mode == LoadMode::Startup && !unreadable) {
        writeDefault(SettingsKeys::movieCategoryPresetKeywordVersion, static_cast<qint64>(current));
        saveMovieCategoryRules();
    }
}

void KivoSettingsStore::loadMovieRatingRules(LoadMode mode)
{
    const QString &key = SettingsKeys::movieRatingRules;
    const auto data = storedData(key);
    const auto read = data ? readListLeniently<MovieRatingRule>(*data) : std::nullopt;
    if (!read) {
        // Without a stored list the key stays absent until the user makes a rule.
        if (m_defaults.contains(key))
            warnUnreadableSetting(m_logger, key);
        if (mode == LoadMode::Reload)
            assign(m_movieRatingRules, {}, &KivoSettingsStore::movieRatingRulesChanged);
        return;
    }
    if (!read->unreadable.isEmpty())
        warnUnreadableElements(m_logger, key, read->unreadable.size(), u"rule(s)"_s);
    assign(m_movieRatingRules, read->readable, &KivoSettingsStore::movieRatingRulesChanged);
    if (mode == LoadMode::Startup)
        saveMovieRatingRules();
}

void KivoSettingsStore::loadMovieSortPriority(LoadMode mode)
{
    const auto loaded = loadList<MovieSortFeature>(SettingsKeys::movieSortPriority);
    const bool accepted = loaded.state == Stored::Read && holdsEveryFeatureOnce(loaded.value);
    assign(m_movieSortPriority, accepted ? loaded.value : defaultMovieSortPriority(),
           &KivoSettingsStore::movieSortPriorityChanged);
    if (savesAfterLoad(mode, loaded.state))
        saveMovieSortPriority();
}

void KivoSettingsStore::loadGrantedFolderBookmarks()
{
    const auto loaded = loadList<QByteArray>(SettingsKeys::grantedFolderBookmarks);
    m_grantedFolderBookmarks = loaded.value;
    if (savesAfterLoad(LoadMode::Startup, loaded.state))
        saveGrantedFolderBookmarks();
}

void KivoSettingsStore::loadUserRematches(LoadMode mode)
{
    const auto loaded = loadMap<UserRematchRecord>(SettingsKeys::userRematches);
    assign(m_userRematches, loaded.value, &KivoSettingsStore::userRematchesChanged);
    if (savesAfterLoad(mode, loaded.state))
        saveUserRematches();
}

void KivoSettingsStore::loadConflictPreferences(LoadMode mode)
{
    const QString &key = SettingsKeys::conflictPreferences;
    Loaded<ConflictPreferences> loaded;
    if (m_defaults.contains(key)) {
        loaded.state = Stored::Unreadable;
        if (const auto data = storedData(key)) {
            try {
                loaded.value = json::decode<ConflictPreferences>(*data);
                loaded.state = Stored::Read;
            } catch (const json::DecodingError &) { }
        }
        if (loaded.state == Stored::Unreadable)
            warnUnreadableSetting(m_logger, key);
    }
    assign(m_conflictPreferences, loaded.value, &KivoSettingsStore::conflictPreferencesChanged);
    if (savesAfterLoad(mode, loaded.state))
        saveConflictPreferences();
}

void KivoSettingsStore::loadPlexDestinationMappings(LoadMode mode)
{
    const auto loaded = loadList<PlexDestinationMapping>(SettingsKeys::plexDestinationMappings);
    assign(m_plexDestinationMappings, loaded.value,
           &KivoSettingsStore::plexDestinationMappingsChanged);
    if (savesAfterLoad(mode, loaded.state))
        savePlexDestinationMappings();
}

void KivoSettingsStore::loadKnownLibraryFolders(LoadMode mode)
{
    const QString &key = SettingsKeys::knownLibraryFolders;
    Loaded<QStringList> loaded;
    if (m_defaults.contains(key)) {
        const auto folders = m_defaults.stringListValue(key);
        loaded = {folders ? Stored::Read : Stored::Unreadable, folders.value_or(QStringList())};
        if (!folders)
            warnUnreadableSetting(m_logger, key);
    }
    assign(m_knownLibraryFolders, loaded.value, &KivoSettingsStore::knownLibraryFoldersChanged);
    if (savesAfterLoad(mode, loaded.state))
        saveKnownLibraryFolders();
}

void KivoSettingsStore::loadCleanupExtensionStates(LoadMode mode)
{
    const auto loaded = loadMap<bool>(SettingsKeys::cleanupExtensionStates);
    assign(m_cleanupExtensionStates, loaded.value,
           &KivoSettingsStore::cleanupExtensionStatesChanged);
    m_cachedActiveCleanupExtensions.reset();
    if (savesAfterLoad(mode, loaded.state))
        saveCleanupExtensionStates();
}

void KivoSettingsStore::loadCustomCleanupExtensions(LoadMode mode)
{
    const auto loaded = loadList<QString>(SettingsKeys::customCleanupExtensions);
    assign(m_customCleanupExtensions, loaded.value,
           &KivoSettingsStore::customCleanupExtensionsChanged);
    m_cachedActiveCleanupExtensions.reset();
    if (savesAfterLoad(mode, loaded.state))
        saveCustomCleanupExtensions();
}

void KivoSettingsStore::loadSkipKeywords(LoadMode mode)
{
    const auto loaded = loadList<QString>(SettingsKeys::skipKeywords);
    QStringList keywords = loaded.value;
    for (const QString &required : requiredSkipKeywords()) {
        if (!containsIgnoringCase(keywords, required))
            keywords.append(required);
    }
    assign(m_skipKeywords, keywords, &KivoSettingsStore::skipKeywordsChanged);
    if (savesAfterLoad(mode, loaded.state))
        saveSkipKeywords();
}

void KivoSettingsStore::loadProcessingSwitches()
{
    // Only a value of the expected type is taken; anything else leaves the default and stays
    // stored as it is. A number of days read out of a text could otherwise come out as 0 and
    // make the clean-up delete every old file.
    if (const auto value = m_defaults.boolValue(SettingsKeys::skipKeywordsEnabled))
        setSkipKeywordsEnabled(*value);
    if (const auto value = storedInt(SettingsKeys::minimumMediaDurationMinutes))
        setMinimumMediaDurationMinutes(*value);
    if (const auto value = m_defaults.boolValue(SettingsKeys::minimumMediaDurationEnabled))
        setMinimumMediaDurationEnabled(*value);
    if (const auto value = m_defaults.boolValue(SettingsKeys::trashShortDurationFiles))
        setTrashShortDurationFiles(*value);
    if (const auto value = m_defaults.boolValue(SettingsKeys::deleteOldFilesEnabled))
        setDeleteOldFilesEnabled(*value);
    if (const auto value = storedInt(SettingsKeys::deleteOldFilesDays))
        setDeleteOldFilesDays(*value);
}

// --- setters and savers

template<class T>
void KivoSettingsStore::writeMerged(const QString &key, const QList<T> &value)
{
    writeData(key, mergedRuleData(value, storedData(key)));
}

template<class T>
void KivoSettingsStore::writeMerged(const QString &key, const QMap<QString, T> &value)
{
    writeData(key, mergedMapData(value, storedData(key)));
}

void KivoSettingsStore::setCustomFilenameTokens(const QList<CustomFilenameToken> &tokens)
{
    assign(m_customFilenameTokens, tokens, &KivoSettingsStore::customFilenameTokensChanged);
    saveCustomFilenameTokens();
}

void KivoSettingsStore::saveCustomFilenameTokens()
{
    writeMerged(SettingsKeys::customFilenameTokens, m_customFilenameTokens);
    markSettingsModified();
}

void KivoSettingsStore::setSkipKeywords(const QStringList &keywords)
{
    assign(m_skipKeywords, keywords, &KivoSettingsStore::skipKeywordsChanged);
    saveSkipKeywords();
}

void KivoSettingsStore::saveSkipKeywords()
{
    writeMerged(SettingsKeys::skipKeywords, m_skipKeywords);
}

void KivoSettingsStore::setSkipKeywordsEnabled(bool enabled)
{
    assign(m_skipKeywordsEnabled, enabled, &KivoSettingsStore::skipKeywordsEnabledChanged);
    saveSkipKeywordsEnabled();
}

void KivoSettingsStore::saveSkipKeywordsEnabled()
{
    writeDefault(SettingsKeys::skipKeywordsEnabled, m_skipKeywordsEnabled);
}

void KivoSettingsStore::setMinimumMediaDurationMinutes(int minutes)
{
    assign(m_minimumMediaDurationMinutes, minutes,
           &KivoSettingsStore::minimumMediaDurationMinutesChanged);
    saveMinimumMediaDurationMinutes();
}

void KivoSettingsStore::saveMinimumMediaDurationMinutes()
{
    writeDefault(SettingsKeys::minimumMediaDurationMinutes,
                 static_cast<qint64>(m_minimumMediaDurationMinutes));
}

void KivoSettingsStore::setMinimumMediaDurationEnabled(bool enabled)
{
    assign(m_minimumMediaDurationEnabled, enabled,
           &KivoSettingsStore::minimumMediaDurationEnabledChanged);
    saveMinimumMediaDurationEnabled();
}

void KivoSettingsStore::saveMinimumMediaDurationEnabled()
{
    writeDefault(SettingsKeys::minimumMediaDurationEnabled, m_minimumMediaDurationEnabled);
}

void KivoSettingsStore::setTrashShortDurationFiles(bool enabled)
{
    assign(m_trashShortDurationFiles, enabled, &KivoSettingsStore::trashShortDurationFilesChanged);
    saveTrashShortDurationFiles();
}

void KivoSettingsStore::saveTrashShortDurationFiles()
{
    writeDefault(SettingsKeys::trashShortDurationFiles, m_trashShortDurationFiles);
}

void KivoSettingsStore::setDeleteOldFilesEnabled(bool enabled)
{
    assign(m_deleteOldFilesEnabled, enabled, &KivoSettingsStore::deleteOldFilesEnabledChanged);
    saveDeleteOldFilesEnabled();
}

void KivoSettingsStore::saveDeleteOldFilesEnabled()
{
    writeDefault(SettingsKeys::deleteOldFilesEnabled, m_deleteOldFilesEnabled);
}

void KivoSettingsStore::setDeleteOldFilesDays(int days)
{
    assign(m_deleteOldFilesDays, days, &KivoSettingsStore::deleteOldFilesDaysChanged);
    saveDeleteOldFilesDays();
}

void KivoSettingsStore::saveDeleteOldFilesDays()
{
    writeDefault(SettingsKeys::deleteOldFilesDays, static_cast<qint64>(m_deleteOldFilesDays));
}

void KivoSettingsStore::setCleanupExtensionStates(const CleanupExtensionStates &states)
{
    assign(m_cleanupExtensionStates, states, &KivoSettingsStore::cleanupExtensionStatesChanged);
    saveCleanupExtensionStates();
}

void KivoSettingsStore::saveCleanupExtensionStates()
{
    writeMerged(SettingsKeys::cleanupExtensionStates, m_cleanupExtensionStates);
    m_cachedActiveCleanupExtensions.reset();
}

void KivoSettingsStore::setCustomCleanupExtensions(const QStringList &extensions)
{
    assign(m_customCleanupExtensions, extensions,
           &KivoSettingsStore::customCleanupExtensionsChanged);
    saveCustomCleanupExtensions();
}

void KivoSettingsStore::saveCustomCleanupExtensions()
{
    writeMerged(SettingsKeys::customCleanupExtensions, m_customCleanupExtensions);
    m_cachedActiveCleanupExtensions.reset();
}

void KivoSettingsStore::setGrantedFolderBookmarks(const QList<QByteArray> &bookmarks)
{
    m_grantedFolderBookmarks = bookmarks;
    saveGrantedFolderBookmarks();
}

void KivoSettingsStore::saveGrantedFolderBookmarks()
{
    writeMerged(SettingsKeys::grantedFolderBookmarks, m_grantedFolderBookmarks);
}

void KivoSettingsStore::setGenreSortRules(const QList<GenreSortRule> &rules)
{
    assign(m_genreSortRules, rules, &KivoSettingsStore::genreSortRulesChanged);
    saveGenreSortRules();
}

void KivoSettingsStore::saveGenreSortRules()
{
    writeMerged(SettingsKeys::genreSortRules, m_genreSortRules);
    markSettingsModified();
}

void KivoSettingsStore::setMovieCategoryRules(const QList<MovieCategoryRule> &rules)
{
    assign(m_movieCategoryRules, rules, &KivoSettingsStore::movieCategoryRulesChanged);
    saveMovieCategoryRules();
}

void KivoSettingsStore::saveMovieCategoryRules()
{
    writeMerged(SettingsKeys::movieCategoryRules, m_movieCategoryRules);
    markSettingsModified();
}

void KivoSettingsStore::setMovieRatingRules(const QList<MovieRatingRule> &rules)
{
    assign(m_movieRatingRules, rules, &KivoSettingsStore::movieRatingRulesChanged);
    saveMovieRatingRules();
}

void KivoSettingsStore::saveMovieRatingRules()
{
    writeMerged(SettingsKeys::movieRatingRules, m_movieRatingRules);
    markSettingsModified();
}

void KivoSettingsStore::setMovieSortPriority(const QList<MovieSortFeature> &priority)
{
    assign(m_movieSortPriority, priority, &KivoSettingsStore::movieSortPriorityChanged);
    saveMovieSortPriority();
}

void KivoSettingsStore::saveMovieSortPriority()
{
    writeMerged(SettingsKeys::movieSortPriority, m_movieSortPriority);
}

void KivoSettingsStore::setConflictPreferences(const ConflictPreferences &preferences)
{
    // Callers change a copy of the held preferences, which still carries a strategy this version
    // could not read: a strategy picked now must replace it, or saving would write the old one
    // back over the user's choice. Changing only the other fields keeps it stored.
    ConflictPreferences chosen = preferences;
    if (chosen.defaultStrategy != m_conflictPreferences.defaultStrategy)
        chosen.unreadStrategy.reset();
    assign(m_conflictPreferences, chosen, &KivoSettingsStore::conflictPreferencesChanged);
    saveConflictPreferences();
}

void KivoSettingsStore::saveConflictPreferences()
{
    try {
        writeDefault(SettingsKeys::conflictPreferences, json::encode(m_conflictPreferences));
    } catch (const json::EncodingError &) {
        // Left as stored; the change is still announced.
    }
    markSettingsModified();
}

void KivoSettingsStore::setKnownLibraryFolders(const QStringList &folders)
{
    assign(m_knownLibraryFolders, folders, &KivoSettingsStore::knownLibraryFoldersChanged);
    saveKnownLibraryFolders();
}

void KivoSettingsStore::saveKnownLibraryFolders()
{
    writeDefault(SettingsKeys::knownLibraryFolders, m_knownLibraryFolders);
}

void KivoSettingsStore::setPlexDestinationMappings(const QList<PlexDestinationMapping> &mappings)
{
    assign(m_plexDestinationMappings, mappings, &KivoSettingsStore::plexDestinationMappingsChanged);
    savePlexDestinationMappings();
}

void KivoSettingsStore::savePlexDestinationMappings()
{
    writeMerged(SettingsKeys::plexDestinationMappings, m_plexDestinationMappings);
}

void KivoSettingsStore::setUserRematches(const UserRematches &rematches)
{
    assign(m_userRematches, rematches, &KivoSettingsStore::userRematchesChanged);
    saveUserRematches();
}

void KivoSettingsStore::saveUserRematches()
{
    writeMerged(SettingsKeys::userRematches, m_userRematches);
    markSettingsModified();
}

// --- automatic mode and the watch folders

bool KivoSettingsStore::setAutomaticMode(bool on)
{
    if (!on) {
        setAutoApplyRenames(false);
        return false;
    }
    if (hasSavedWatchFolderBookmarks()
        || (m_hooks.watchFolderChooser && m_hooks.watchFolderChooser->chooseWatchFolders())) {
        setAutoApplyRenames(true);
        setIsWatcherEnabled(true);
        return true;
    }
    setAutoApplyRenames(false);
    return false;
}

void KivoSettingsStore::enforceAutomaticModeWatchFolder()
{
    if (!autoApplyRenames() || hasSavedWatchFolderBookmarks())
        return;
    setAutoApplyRenames(false);
    m_logger.warning(u"Automatic mode needs a watch folder and none is saved: switched to Manual "
                     "mode."_s);
    if (!m_hooks.userNotifications)
        return;
    platform::UserNotificationCenter::Request notice;
    notice.identifier = u"automatic-needs-watch-folder"_s;
    notice.title = u"Switched to Manual Mode"_s;
    notice.body = u"Automatic mode needs a watch folder, and none is set. Choose one in Settings "
                  "to turn Automatic mode back on."_s;
    notice.sound = true;
    // A notice the desktop refuses changes nothing: the mode is already switched.
    QCoro::connect(m_hooks.userNotifications->add(std::move(notice)), this, [] {});
}

bool KivoSettingsStore::hasSavedWatchFolderBookmarks() const
{
    const auto data = storedData(SettingsKeys::watcherFolderBookmarks);
    const auto read = data ? readListLeniently<QByteArray>(*data) : std::nullopt;
    return read && !read->readable.isEmpty();
}

void KivoSettingsStore::syncPreferredDownloadFolder()
{
    const QString preferred = preferredDownloadFolderPath();
    const QString first =
        m_watcherFolderURLs.isEmpty() ? QString() : folderPath(m_watcherFolderURLs.first());
    if (preferred.isEmpty()) {
        if (!first.isEmpty())
            setPreferredDownloadFolderPath(first);
        return;
    }
    for (const QUrl &folder : std::as_const(m_watcherFolderURLs)) {
        if (folderPath(folder) == preferred)
            return;
    }
    setPreferredDownloadFolderPath(first.isNull() ? u""_s : first);
}

// --- readers

std::optional<QString> KivoSettingsStore::matchingSkipKeyword(const QUrl &fileUrl) const
{
    if (!m_skipKeywordsEnabled)
        return std::nullopt;
    return kivora::matchingSkipKeyword(
        m_skipKeywords, fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.path());
}

QSet<QString> KivoSettingsStore::activeCleanupExtensions() const
{
    if (!m_cachedActiveCleanupExtensions) {
        m_cachedActiveCleanupExtensions =
            kivora::activeCleanupExtensions(m_cleanupExtensionStates, m_customCleanupExtensions);
    }
    return *m_cachedActiveCleanupExtensions;
}

void KivoSettingsStore::recordUserRematch(const UserRematchRecord &record)
{
    UserRematches rematches = m_userRematches;
    rematches.insert(normalizedTriggerTitle(record.triggerTitle), record);
    setUserRematches(rematches);
}

std::optional<qint64> KivoSettingsStore::userRematchOverride(const QString &title) const
{
    const auto found = m_userRematches.constFind(normalizedTriggerTitle(title));
    if (found == m_userRematches.constEnd())
        return std::nullopt;
    return found->overrideMatch.tmdbId;
}

} // namespace kivora
