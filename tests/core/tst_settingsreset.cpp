// The TMDB and AI keys in the secret store, and "Reset all settings": what it puts back, what it
// keeps, and the services it tells.

#include "core/settings/SettingsKeys.h"
#include "platform/FolderBookmark.h"
#include "platform/TestHost.h"
#include "support/RunTask.h"
#include "support/SettingsStoreFixture.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using kivora::test::SettingsStoreFixture;

namespace {

QByteArray secret(SettingsStoreFixture &fixture, const QString &account)
{
    const auto read =
        test::runTask(fixture.secrets.read(KivoSettingsStore::apiKeyService(), account));
    return read.succeeded() ? read.secret : QByteArray("<none>");
}

RadarrConnection radarr(const QString &id)
{
    RadarrConnection connection;
    connection.id = QUuid::fromString(id);
    connection.name = u"Radarr"_s;
    connection.serverURL = u"http://nas.local:7878"_s;
    connection.isConnected = true;
    return connection;
}

struct KeyAcrossReset
{
    QString key;
    QVariant before;
    // Invalid: the key is gone afterwards.
    QVariant after;
};

} // namespace

class TestSettingsReset : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { platform::clearTestHostOverride(); }

    void apiKeys()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        test::runTask(store.saveAPIKey(u"openAIKey"_s, u"sk-1"_s));
        QCOMPARE(secret(fixture, u"openAIKey"_s), "sk-1");
        test::runTask(store.saveAPIKey(u"openAIKey"_s, u"sk-2"_s));
        QCOMPARE(secret(fixture, u"openAIKey"_s), "sk-2");
        test::runTask(store.saveAPIKey(u"openAIKey"_s, u"  "_s));
        QCOMPARE(secret(fixture, u"openAIKey"_s), "  ");
        test::runTask(store.saveAPIKey(u"openAIKey"_s, u""_s));
        QCOMPARE(secret(fixture, u"openAIKey"_s), "<none>");

        QVERIFY(!test::runTask(store.hasStoredTMDBAPIKey()));
        test::runTask(store.saveAPIKey(u"tmdbApiKey"_s, u" \n"_s));
        QVERIFY(!test::runTask(store.hasStoredTMDBAPIKey()));
        test::runTask(store.saveAPIKey(u"tmdbApiKey"_s, u"abc"_s));
        QVERIFY(test::runTask(store.hasStoredTMDBAPIKey()));

        // A test host leaves the secret store alone.
        platform::setTestHostOverride(true);
        test::runTask(store.saveAPIKey(u"tmdbApiKey"_s, u"other"_s));
        test::runTask(store.deleteAPIKey(u"tmdbApiKey"_s));
        QCOMPARE(secret(fixture, u"tmdbApiKey"_s), "abc");
    }

    void resetLeavesEveryKeyAsDocumented()
    {
        SettingsStoreFixture fixture;
        const QString folder = fixture.folder.mkdir(u"folder"_s);
        const QByteArray bookmark = platform::FolderBookmark::create(folder).data;
        const QDateTime synced = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        const QList<KeyAcrossReset> keys {
            {u"autoApplyRenames"_s, true, false},
            {u"isWatcherEnabled"_s, true, false},
            {u"enableAnimeAirGapLogic"_s, false, true},
            {u"airGapRemapToTMDB"_s, false, true},
            {u"autoDownloadSubtitles"_s, true, false},
            {u"subtitleLanguage"_s, u"de"_s, u"en"_s},
            {u"preferredAudioLanguage"_s, u"de"_s, u"en"_s},
            {u"animeAllowOriginalLanguage"_s, false, true},
            {u"allowOriginalLanguageForForeignShows"_s, false, true},
            {u"foreignLanguageSubtitleFallback"_s, true, false},
            {u"watcherFolderBookmarks"_s, json::encode(QList {bookmark}), {}},
            {u"preferredDownloadFolderPath"_s, folder, u""_s},
            {u"subfolderScanningEnabled"_s, false, true},
            {u"subfolderCleanupEnabled"_s, false, true},
            {u"subfolderRemoveEmptyFolders"_s, false, true},
            {u"rarDetectionEnabled"_s, false, true},
            {u"appDisplayMode"_s, u"Menu Bar"_s, u"Standard"_s},
            {u"appTheme"_s, u"Dark"_s, u"Purple"_s},
            {u"colorSchemePreference"_s, u"Dark"_s, u"System"_s},
            {u"showLabelsInToolbar"_s, false, true},
            {u"movieFilenameTemplate"_s, u"{Title}"_s, u"{Title} ({Year}) {TMDB ID}"_s},
            {u"seriesFilenameTemplate"_s, u"{Series Title}"_s,
             u"{Series Title} - S{s}E{e} {Episode Title}"_s},
            {u"animeFilenameTemplate"_s, u"{Series Title}"_s,
             u"{Series Title} - S{s}E{e} - {Episode Title}"_s},
            {u"customFilenameTokens"_s, QByteArray(R"([{"future":1}])"), QByteArray("[]")},
            {u"autoMoveMovies"_s, true, false},
            {u"autoMoveSeries"_s, true, false},
            {u"autoMoveAnime"_s, true, false},
            {u"duplicateFileHandlingPolicy"_s, u"alwaysReplace"_s, u"replaceIfLarger"_s},
            {u"moviesTargetBookmark"_s, bookmark, {}},
            {u"seriesTargetBookmark"_s, bookmark, {}},
            {u"animeTargetBookmark"_s, bookmark, {}},
            {u"newMovieRuleTargetBookmark"_s, bookmark, {}},
            {u"enableNewMovieRule"_s, true, false},
            {u"recentMovieYears"_s, qint64(3), qint64(1)},
            {u"createSeriesSubfolderForTV"_s, false, true},
            {u"createSeasonSubfolderForTV"_s, true, false},
            {u"createSeriesSubfolderForAnime"_s, false, true},
            {u"createSeasonSubfolderForAnime"_s, true, false},
            {u"skipKeywords"_s, QByteArray(R"(["x"])"),
             QByteArray(R"(["sample","ncop","nced","trailer"])")},
            {u"skipKeywordsEnabled"_s, false, true},
            {u"minimumMediaDurationEnabled"_s, false, true},
            {u"minimumMediaDurationMinutes"_s, qint64(5), qint64(15)},
            {u"trashShortDurationFiles"_s, true, false},
            {u"cleanupExtensionStates"_s, QByteArray(R"({"nfo":false})"), QByteArray("{}")},
            {u"customCleanupExtensions"_s, QByteArray(R"(["bak"])"), QByteArray("[]")},
            {u"deleteOldFilesEnabled"_s, true, false},
            {u"deleteOldFilesDays"_s, qint64(3), qint64(30)},
            {u"missingEpisodeSearchEnabled"_s, false, true},
            {u"knownLibraryFolders"_s, QStringList {folder}, QStringList {}},
            {u"enableGenreSortRules"_s, false, true},
            // Entries of a newer version go too.
            {u"genreSortRules"_s, QByteArray(R"([{"future":1}])"), QByteArray("[]")},
            {u"enableMovieCategoryRules"_s, true, false},
            {u"movieCategoryRules"_s, json::encode(QList {MovieCategoryRule::christmasPreset()}),
             QByteArray("[]")},
            {u"enableMovieRatingRules"_s, true, false},
            {u"movieRatingRules"_s, QByteArray(R"([{"future":1}])"), QByteArray("[]")},
            {u"movieSortPriority"_s, QByteArray(R"(["ratingRules","genreRules"])"),
             QByteArray(R"(["recentMovies","categoryRules","genreRules","ratingRules"])")},
            {u"notificationsEnabled"_s, false, true},
            {u"notifyOnSuccess"_s, false, true},
            {u"notifyOnFailure"_s, false, true},
            {u"notifyOnAutoProcessing"_s, false, true},
            {u"notifyOnTransferStarted"_s, false, true},
            // Plex is connected when the reset begins.
            {u"dailyHighlightEnabled"_s, false, true},
            {u"dailyHighlightUserOptedOut"_s, true, false},
            {u"dailyHighlightHour"_s, qint64(7), qint64(18)},
            {u"dailyHighlightMinute"_s, qint64(30), qint64(0)},
            {u"radarrConnection"_s,
             json::encode(radarr(u"{11111111-1111-4111-8111-111111111111}"_s)),
             {}},
            {u"plexDestinationMappings"_s, QByteArray(R"([{"future":1}])"), QByteArray("[]")},
            {u"autoSendToMediaServers"_s, true, false},
            {u"lastWatchlistSync"_s, synced, {}},
            {u"userRematches"_s, QByteArray(R"({"x":{"future":1}})"), QByteArray("{}")},
            {u"wrappedEnabled"_s, true, false},
            {u"launchAtLogin"_s, true, false},
            {u"grantedFolderBookmarks"_s, json::encode(QList {bookmark}), QByteArray("[]")},
            // Not reset.
            {u"plexFeatureEnabled"_s, false, false},
            {u"iCloudSyncEnabled"_s, false, false},
            {u"shareServerImportsWithHousehold"_s, true, true},
            {u"notifyOnHouseholdMemberItems"_s, false, false},
            {u"mac_hasDemoModeAutoDisabled"_s, true, true},
            {u"mac_demoModeFirstEnabledAt"_s, 1700000000.5, 1700000000.5},
            {u"movieCategoryPresetKeywordVersion"_s, qint64(7), qint64(7)},
            {u"movieTemplateShowsTmdbId"_s, true, true},
            {u"watchlistCloudKitMigrated"_s, true, true},
        };
        for (const KeyAcrossReset &entry : keys)
            fixture.defaults->set(entry.key, entry.before);
        fixture.plex.connected = true;
        KivoSettingsStore &store = fixture.start();
        test::runTask(store.saveAPIKey(u"tmdbApiKey"_s, u"abc"_s));
        test::runTask(store.saveAPIKey(u"openAIKey"_s, u"sk"_s));
        QVERIFY(!store.moviesTargetURL().isEmpty());

        store.resetAllSettings();

        for (const KeyAcrossReset &entry : keys) {
            const QVariant stored = fixture.defaults->value(entry.key);
            QVERIFY2(stored == entry.after,
                     qPrintable(u"%1 holds %2"_s.arg(entry.key, stored.toString())));
        }
        QVERIFY(store.moviesTargetURL().isEmpty());
        QVERIFY(store.newMovieRuleTargetURL().isEmpty());
        QVERIFY(store.watcherFolderURLs().isEmpty());
        QVERIFY(store.grantedFolderURLs().isEmpty());
        QVERIFY(!store.radarrConnection());
        QCOMPARE(secret(fixture, u"tmdbApiKey"_s), "<none>");
        QCOMPARE(secret(fixture, u"openAIKey"_s), "<none>");
        QCOMPARE(fixture.arrKeys.deleted.size(), 1);
        QCOMPARE(fixture.arrKeys.deleted.first().first, SettingsArrKeysHook::Service::radarr);
        QCOMPARE(fixture.plex.calls, (QStringList {u"disconnect"_s, u"deleteStoredToken"_s}));
        QCOMPARE(fixture.deviceState.dismissedClears, 1);
        QCOMPARE(fixture.loginItem.calls, QStringList {u"unregister"_s});

        // The built-in category rule comes back on the next start.
        const QList<MovieCategoryRule> rules = fixture.restart().movieCategoryRules();
        QCOMPARE(rules.size(), 1);
        QCOMPARE(rules.first().categoryType, MovieCategoryType::christmas);
    }

    void resetInDemoModeDeletesTheUsersOwnKeys()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        const RadarrConnection own = radarr(u"{22222222-2222-4222-8222-222222222222}"_s);
        store.setRadarrConnection(own);
        store.setIsDemoMode(true);
        store.installDemoConnections();
        QVERIFY(store.radarrConnection()->id != own.id);

        store.resetAllSettings();
        QVERIFY(!store.isDemoMode());
        QCOMPARE(fixture.watchlist.exits, 1);
        QCOMPARE(fixture.statistics.exits, 1);
        QCOMPARE(fixture.plex.overlayEnds, 1);
        QCOMPARE(fixture.arrKeys.deleted.size(), 1);
        QCOMPARE(fixture.arrKeys.deleted.first().second, own.id);
        QVERIFY(!store.radarrConnection() && !store.sonarrConnection()
                && !store.prowlarrConnection());
        for (const QString &key :
             {u"radarrConnection"_s, u"sonarrConnection"_s, u"prowlarrConnection"_s})
            QVERIFY(!fixture.defaults->contains(key));
    }
};

QTEST_GUILESS_MAIN(TestSettingsReset)
#include "tst_settingsreset.moc"
