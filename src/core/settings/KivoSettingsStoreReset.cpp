// The TMDB and AI keys in the secret store, "Reset all settings", and moving the stored forms of
// older versions to the current ones at start.

#include "core/AppLogger.h"
#include "core/SecretWriteGuard.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SkipKeywords.h"
#include "core/text/StrictParsing.h"
#include "core/text/VisibleText.h"
#include "platform/KeychainSecretStore.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QPointer>
#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString kTmdbAccount = u"tmdbApiKey"_s;
const QString kOpenAIAccount = u"openAIKey"_s;
const QString kTemplateShowsTmdbId = u"movieTemplateShowsTmdbId"_s;
const QString kTmdbIdToken = u"{TMDB ID}"_s;

// Puts the named settings read through user defaults back to their defaults, in the order given.
void resetToDefaults(KivoSettingsStore &store, const QStringList &names)
{
    using Reset = void (*)(KivoSettingsStore &);
    static const QHash<QString, Reset> resets = {
#define KIVORA_RESET_OF_SETTING(Type, name, setter, key, defaultValue)                             \
    {QStringLiteral(#name), [](KivoSettingsStore &s) {                                             \
         s.setter(defaultValue);                                                                   \
     }},
        KIVORA_DEFAULTS_SETTINGS(KIVORA_RESET_OF_SETTING)
#undef KIVORA_RESET_OF_SETTING
    };
    for (const QString &name : names) {
        Q_ASSERT_X(resets.contains(name), "resetToDefaults", qPrintable(name));
        if (const Reset reset = resets.value(name))
            reset(store);
    }
}

// Only the Base64 alphabet with its closing "=" signs: a blank or a line break is an error.
std::optional<QByteArray> strictBase64(const QString &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace

QString KivoSettingsStore::apiKeyService()
{
    return u"com.kivora.apikeys"_s;
}

platform::SecretStore &KivoSettingsStore::secrets() const
{
    static platform::KeychainSecretStore desktopSecrets;
    return m_hooks.secrets ? *m_hooks.secrets : desktopSecrets;
}

// --- API keys

QCoro::Task<> KivoSettingsStore::saveAPIKey(QString account, QString value)
{
    if (value.isEmpty()) {
        co_await deleteAPIKey(account);
        co_return;
    }
    if (secretWriteSkippedInTestHost(u"update"_s, m_logger))
        co_return;
    // Updates the item, or adds it only when it is missing, so a failed write never removes it.
    const auto result = co_await secrets().save(apiKeyService(), account, value.toUtf8());
    Q_UNUSED(result);
}

QCoro::Task<> KivoSettingsStore::deleteAPIKey(QString account)
{
    if (secretWriteSkippedInTestHost(u"delete"_s, m_logger))
        co_return;
    const auto result = co_await secrets().remove(apiKeyService(), account);
    Q_UNUSED(result);
}

QCoro::Task<bool> KivoSettingsStore::hasStoredTMDBAPIKey()
{
    const auto read = co_await secrets().read(apiKeyService(), kTmdbAccount);
    if (!read.succeeded())
        co_return false;
    co_return !text::decodeUtf8(read.secret).value_or(QString()).trimmed().isEmpty();
}

// --- the reset

void KivoSettingsStore::resetAllSettings()
{
    // Saving a list keeps the stored entries of a newer version; a reset must not, so their key
    // goes first.
    const auto forgetStored = [this](const QString &key) {
        writeDefault(key, QVariant());
    };

    // Demo mode first, so what follows resets the user's own values, not the samples.
    if (isDemoMode() || m_arr.holdsPreDemoSnapshot()) {
        m_arr.dropDemoSamples();
        setIsDemoMode(false);
    }

    resetToDefaults(*this,
                    {u"autoApplyRenames"_s, u"enableAnimeAirGapLogic"_s, u"airGapRemapToTMDB"_s,
                     u"autoDownloadSubtitles"_s, u"subtitleLanguage"_s, u"preferredAudioLanguage"_s,
                     u"animeAllowOriginalLanguage"_s, u"allowOriginalLanguageForForeignShows"_s,
                     u"foreignLanguageSubtitleFallback"_s, u"isWatcherEnabled"_s});

    setWatcherFolderURLs({});
    writeDefault(SettingsKeys::watcherFolderBookmarks, QVariant());
    setPreferredDownloadFolderPath(u""_s);

    resetToDefaults(*this,
                    {u"subfolderScanningEnabled"_s, u"subfolderCleanupEnabled"_s,
                     u"subfolderRemoveEmptyFolders"_s, u"rarDetectionEnabled"_s,
                     u"appDisplayMode"_s, u"appTheme"_s, u"colorSchemePreference"_s,
                     u"showLabelsInToolbar"_s, u"movieFilenameTemplate"_s,
                     u"seriesFilenameTemplate"_s, u"animeFilenameTemplate"_s});
    forgetStored(SettingsKeys::customFilenameTokens);
    setCustomFilenameTokens({});
    resetToDefaults(*this,
                    {u"autoMoveMovies"_s, u"autoMoveSeries"_s, u"autoMoveAnime"_s,
                     u"duplicateFileHandlingPolicy"_s});

    // The destinations, each with its automatic move.
    const auto forgetDestination = [this](const QString &key,
                                          void (KivoSettingsStore::*setFolder)(const QUrl &)) {
        writeDefault(key, QVariant());
        (this->*setFolder)(QUrl());
    };
    forgetDestination(SettingsKeys::moviesTargetBookmark, &KivoSettingsStore::setMoviesTargetURL);
    resetToDefaults(*this, {u"autoMoveMovies"_s});
    forgetDestination(SettingsKeys::seriesTargetBookmark, &KivoSettingsStore::setSeriesTargetURL);
    resetToDefaults(*this, {u"autoMoveSeries"_s});
    forgetDestination(SettingsKeys::animeTargetBookmark, &KivoSettingsStore::setAnimeTargetURL);
    resetToDefaults(*this, {u"autoMoveAnime"_s, u"enableNewMovieRule"_s});
    forgetDestination(SettingsKeys::newMovieRuleTargetBookmark,
                      &KivoSettingsStore::setNewMovieRuleTargetURL);

    resetToDefaults(*this,
                    {u"recentMovieYears"_s, u"createSeriesSubfolderForTV"_s,
                     u"createSeasonSubfolderForTV"_s, u"createSeriesSubfolderForAnime"_s,
                     u"createSeasonSubfolderForAnime"_s});

    forgetStored(SettingsKeys::skipKeywords);
    setSkipKeywords(requiredSkipKeywords());
    setSkipKeywordsEnabled(true);
    setMinimumMediaDurationEnabled(true);
    setMinimumMediaDurationMinutes(15);
    setTrashShortDurationFiles(false);
    forgetStored(SettingsKeys::cleanupExtensionStates);
    setCleanupExtensionStates({});
    forgetStored(SettingsKeys::customCleanupExtensions);
    setCustomCleanupExtensions({});
    m_cachedActiveCleanupExtensions.reset();
    setDeleteOldFilesEnabled(false);
    setDeleteOldFilesDays(30);
    resetToDefaults(*this, {u"missingEpisodeSearchEnabled"_s});
    setKnownLibraryFolders({});
    resetToDefaults(*this, {u"enableGenreSortRules"_s});
    forgetStored(SettingsKeys::genreSortRules);
    setGenreSortRules({});

    forgetStored(SettingsKeys::movieCategoryRules);
    forgetStored(SettingsKeys::movieRatingRules);
    resetToDefaults(*this, {u"enableMovieCategoryRules"_s});
    setMovieCategoryRules({});
    resetToDefaults(*this, {u"enableMovieRatingRules"_s});
    setMovieRatingRules({});
    setMovieSortPriority(defaultMovieSortPriority());
    setConflictPreferences({});

    resetToDefaults(*this,
                    {u"notificationsEnabled"_s, u"notifyOnSuccess"_s, u"notifyOnFailure"_s,
                     u"notifyOnAutoProcessing"_s, u"notifyOnTransferStarted"_s});

    // Taken while Plex is still connected: the sign-out below comes later.
    setDailyHighlightEnabled(m_hooks.plex && m_hooks.plex->isConnected());
    resetToDefaults(
        *this,
        {u"dailyHighlightUserOptedOut"_s, u"dailyHighlightHour"_s, u"dailyHighlightMinute"_s});

    QCoro::connect(deleteAPIKey(kTmdbAccount), this, [] {});
    QCoro::connect(deleteAPIKey(kOpenAIAccount), this, [] {});

    // Demo mode has ended above, so these are the user's own connections.
    if (m_hooks.arrKeys) {
        using Service = SettingsArrKeysHook::Service;
        if (const auto radarr = realRadarrConnection())
            m_hooks.arrKeys->deleteAPIKey(Service::radarr, radarr->id);
        if (const auto sonarr = realSonarrConnection())
            m_hooks.arrKeys->deleteAPIKey(Service::sonarr, sonarr->id);
        if (const auto prowlarr = realProwlarrConnection())
            m_hooks.arrKeys->deleteAPIKey(Service::prowlarr, prowlarr->id);
    }
    setRadarrConnection(std::nullopt);
    setSonarrConnection(std::nullopt);
    setProwlarrConnection(std::nullopt);

    if (m_hooks.plex) {
        m_hooks.plex->disconnect();
        m_hooks.plex->deleteStoredToken();
    }
    forgetStored(SettingsKeys::plexDestinationMappings);
    setPlexDestinationMappings({});
    setUsePlexNaming(true);
    setAutoScanAfterMove(true);
    resetToDefaults(*this, {u"autoSendToMediaServers"_s});
    // The change observer rewrites the file and removes this member's own requests from the
    // backend; other members' household requests stay there.
    if (m_preDemoWatchlistSnapshot)
        m_preDemoWatchlistSnapshot = QList<WatchlistItem>();
    setWatchlistItems({});
    resetToDefaults(*this, {u"lastWatchlistSync"_s});

    if (m_hooks.deviceState)
        m_hooks.deviceState->clearDismissedKeys();

    forgetStored(SettingsKeys::userRematches);
    setUserRematches({});
    resetToDefaults(*this, {u"wrappedEnabled"_s, u"launchAtLogin"_s});
    applyLaunchAtLogin(launchAtLogin());

    setGrantedFolderURLs({});
    setGrantedFolderBookmarks({});
    m_unresolvedGrantedFolderCount = 0;
}

// --- old stored forms

void KivoSettingsStore::migrateOldStoredForms()
{
    if (const auto menuBarOnly = m_defaults.boolValue(u"showInMenuBarOnly"_s)) {
        setAppDisplayMode(*menuBarOnly ? AppDisplayMode::menuBar : AppDisplayMode::standard);
        writeDefault(u"showInMenuBarOnly"_s, QVariant());
        writeDefault(u"showMenuBarIcon"_s, QVariant());
    }

    if (const auto disabled = m_defaults.boolValue(u"disableAnimeAirGapLogic"_s)) {
        setEnableAnimeAirGapLogic(!*disabled);
        writeDefault(u"disableAnimeAirGapLogic"_s, QVariant());
    }

    for (const QString &account : {kTmdbAccount, kOpenAIAccount}) {
        const QString value = m_defaults.stringValue(account).value_or(QString());
        if (!value.isEmpty())
            QCoro::connect(migrateAPIKey(account, value), this, [] {});
    }

    for (const QString &key :
         {SettingsKeys::moviesTargetBookmark, SettingsKeys::seriesTargetBookmark,
          SettingsKeys::animeTargetBookmark, SettingsKeys::newMovieRuleTargetBookmark,
          SettingsKeys::watcherFolderBookmarks}) {
        if (m_defaults.dataValue(key))
            continue;
        const auto text = m_defaults.stringValue(key);
        if (const auto bytes = text ? strictBase64(*text) : std::nullopt)
            writeDefault(key, *bytes);
    }

    if (m_defaults.boolValue(kTemplateShowsTmdbId) != true) {
        const auto stored = m_defaults.stringValue(u"movieFilenameTemplate"_s);
        if (stored && !stored->contains(kTmdbIdToken)) {
            const QString base = text::trimmedSpacesAndTabs(*stored);
            setMovieFilenameTemplate((base.isEmpty() ? u"{Title}"_s : base) + u' ' + kTmdbIdToken);
        }
        writeDefault(kTemplateShowsTmdbId, true);
    }
}

QCoro::Task<> KivoSettingsStore::migrateAPIKey(QString account, QString value)
{
    QPointer<KivoSettingsStore> self(this);
    platform::SecretStore &store = secrets();
    const QString service = apiKeyService();
    auto stored = co_await store.read(service, account);
    if (!self)
        co_return;
    if (stored.status == platform::SecretStore::Status::itemNotFound) {
        co_await saveAPIKey(account, value);
        if (!self)
            co_return;
        stored = co_await store.read(service, account);
        if (!self || stored.secret != value.toUtf8())
            co_return;
    }
    // Only a key the secret store has shown it holds leaves user defaults; otherwise the next
    // start tries again.
    if (stored.succeeded())
        writeDefault(account, QVariant());
}

} // namespace kivora
