// What the settings store reads and writes when it starts: the defaults of a first launch, the
// load rules, and stored values it cannot read.

#include "support/SettingsStoreFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using kivora::test::SettingsStoreFixture;

namespace {

QJsonValue parsed(const QByteArray &data)
{
    return json::parse(data).raw();
}

QByteArray tokenJson(const char *id, const char *text)
{
    return R"({"id":")" + QByteArray(id) + R"(","text":")" + QByteArray(text) + R"("})";
}

} // namespace

class TestSettingsStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstLaunchWritesTheStructuredDefaultsOnly()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();

        QCOMPARE(parsed(fixture.data(u"customFilenameTokens"_s)), QJsonValue(QJsonArray()));
        QCOMPARE(parsed(fixture.data(u"skipKeywords"_s)),
                 QJsonValue(QJsonArray {u"sample"_s, u"ncop"_s, u"nced"_s, u"trailer"_s}));
        QCOMPARE(parsed(fixture.data(u"movieSortPriority"_s)),
                 QJsonValue(QJsonArray {u"recentMovies"_s, u"categoryRules"_s, u"genreRules"_s,
                                        u"ratingRules"_s}));
        QCOMPARE(fixture.defaults->integerValue(u"movieCategoryPresetKeywordVersion"_s), 1);

        const QJsonArray categories = parsed(fixture.data(u"movieCategoryRules"_s)).toArray();
        QCOMPARE(categories.size(), 1);
        MovieCategoryRule preset = MovieCategoryRule::christmasPreset();
        preset.id = store.movieCategoryRules().value(0).id;
        QCOMPARE(store.movieCategoryRules(), QList {preset});
        QCOMPARE(json::decode<MovieCategoryRule>(json::serialize(categories.at(0))), preset);

        const QJsonObject conflicts = parsed(fixture.data(u"conflictPreferences"_s)).toObject();
        QCOMPARE(conflicts,
                 (QJsonObject {{u"defaultStrategy"_s, u"Auto-number duplicates"_s},
                               {u"alwaysPreferHighQuality"_s, false},
                               {u"warnBeforeRenaming"_s, true},
                               {u"autoResolveSimpleConflicts"_s, false},
                               {u"showConflictsInPreview"_s, true}}));

        // Switches without a stored value keep their defaults without writing them, and the
        // rating rules stay absent until the user makes one.
        for (const QString &key :
             {u"minimumMediaDurationMinutes"_s, u"minimumMediaDurationEnabled"_s,
              u"skipKeywordsEnabled"_s, u"trashShortDurationFiles"_s, u"deleteOldFilesEnabled"_s,
              u"deleteOldFilesDays"_s, u"movieRatingRules"_s, u"radarrConnection"_s,
              u"autoApplyRenames"_s, u"appTheme"_s})
            QVERIFY2(!fixture.defaults->contains(key), qPrintable(key));
        QCOMPARE(store.minimumMediaDurationMinutes(), 15);
        QCOMPARE(store.deleteOldFilesDays(), 30);
        QVERIFY(store.skipKeywordsEnabled());
        QVERIFY(store.isInitialized());
    }

    void catalogueDefaults_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("movie template")
            << QByteArray("movieFilenameTemplate") << QVariant(u"{Title} ({Year}) {TMDB ID}"_s);
        QTest::newRow("anime template")
            << QByteArray("animeFilenameTemplate")
            << QVariant(u"{Series Title} - S{s}E{e} - {Episode Title}"_s);
        QTest::newRow("subfolder scanning")
            << QByteArray("subfolderScanningEnabled") << QVariant(true);
        QTest::newRow("season folders for TV")
            << QByteArray("createSeasonSubfolderForTV") << QVariant(false);
        QTest::newRow("recent movie years") << QByteArray("recentMovieYears") << QVariant(1);
        QTest::newRow("daily highlight hour") << QByteArray("dailyHighlightHour") << QVariant(18);
        QTest::newRow("subtitle language") << QByteArray("subtitleLanguage") << QVariant(u"en"_s);
        QTest::newRow("duplicate policy")
            << QByteArray("duplicateFileHandlingPolicy")
            << QVariant::fromValue(DuplicateFileHandlingPolicy::replaceIfLarger);
        QTest::newRow("display mode")
            << QByteArray("appDisplayMode") << QVariant::fromValue(AppDisplayMode::standard);
        QTest::newRow("settings sync") << QByteArray("iCloudSyncEnabled") << QVariant(true);
        QTest::newRow("demo mode") << QByteArray("isDemoMode") << QVariant(false);
        QTest::newRow("plex naming, not stored") << QByteArray("usePlexNaming") << QVariant(true);
        QTest::newRow("notification status")
            << QByteArray("notificationAuthStatus")
            << QVariant::fromValue(AuthorizationStatus::notDetermined);
    }
    void catalogueDefaults()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        SettingsStoreFixture fixture;
        // No notification centre: the authorisation status stays as it starts.
        fixture.store = std::make_unique<KivoSettingsStore>(
            *fixture.defaults, fixture.notifications, fixture.clock, fixture.logger);
        QCOMPARE(fixture.store->property(property.constData()), value);
    }

    void definedValuesOfTheWrongTypeAreNotTaken_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("unknown theme")
            << u"appTheme"_s << QVariant(u"Blue"_s) << QVariant::fromValue(AppTheme::purple);
        QTest::newRow("bool stored as text")
            << u"autoMoveMovies"_s << QVariant(u"yes"_s) << QVariant(false);
        QTest::newRow("int stored as double")
            << u"recentMovieYears"_s << QVariant(2.5) << QVariant(1);
        QTest::newRow("days stored as text")
            << u"deleteOldFilesDays"_s << QVariant(u"45"_s) << QVariant(30);
        QTest::newRow("switch stored as number")
            << u"skipKeywordsEnabled"_s << QVariant(qint64(0)) << QVariant(true);
        QTest::newRow("minutes out of range")
            << u"minimumMediaDurationMinutes"_s << QVariant(qint64(1) << 40) << QVariant(15);
    }
    void definedValuesOfTheWrongTypeAreNotTaken()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, read);
        SettingsStoreFixture fixture;
        fixture.defaults->set(key, stored);
        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.property(key.toLatin1().constData()), read);
        // Left as it was until the setting is next chosen.
        QCOMPARE(fixture.defaults->value(key), stored);
    }

    void storedSwitchesAreTaken()
    {
        SettingsStoreFixture fixture;
        fixture.defaults->set(u"deleteOldFilesDays"_s, qint64(7));
        fixture.defaults->set(u"trashShortDurationFiles"_s, true);
        fixture.defaults->set(u"appTheme"_s, u"Dark"_s);
        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.deleteOldFilesDays(), 7);
        QVERIFY(store.trashShortDurationFiles());
        QCOMPARE(store.appTheme(), AppTheme::dark);
    }

    void skipKeywordsGetTheRequiredOnesAppended()
    {
        SettingsStoreFixture fixture;
        fixture.defaults->set(u"skipKeywords"_s, QByteArray(R"(["Sample","extras"])"));
        KivoSettingsStore &store = fixture.start();
        const QStringList expected {u"Sample"_s, u"extras"_s, u"ncop"_s, u"nced"_s, u"trailer"_s};
        QCOMPARE(store.skipKeywords(), expected);
        QCOMPARE(json::decode<QStringList>(fixture.data(u"skipKeywords"_s)), expected);
    }

    void sortPriority_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("loaded");
        const QStringList defaultOrder {u"recentMovies"_s, u"categoryRules"_s, u"genreRules"_s,
                                        u"ratingRules"_s};
        QTest::newRow("a feature missing")
            << QByteArray(R"(["genreRules","recentMovies","ratingRules"])") << defaultOrder;
        QTest::newRow("all four in another order")
            << QByteArray(R"(["ratingRules","genreRules","categoryRules","recentMovies"])")
            << QStringList {u"ratingRules"_s, u"genreRules"_s, u"categoryRules"_s,
                            u"recentMovies"_s};
        QTest::newRow("all four, one repeated")
            << QByteArray(
                   R"(["genreRules","recentMovies","genreRules","ratingRules","categoryRules"])")
            << QStringList {u"genreRules"_s, u"recentMovies"_s, u"genreRules"_s, u"ratingRules"_s,
                            u"categoryRules"_s};
        QTest::newRow("not JSON") << QByteArray("recentMovies") << defaultOrder;
    }
    void sortPriority()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, loaded);
        SettingsStoreFixture fixture;
        fixture.defaults->set(u"movieSortPriority"_s, stored);
        KivoSettingsStore &store = fixture.start();
        QStringList names;
        for (const MovieSortFeature feature : store.movieSortPriority())
            names << json::rawValue(feature);
        QCOMPARE(names, loaded);
    }

    void christmasRulesGainTheNewPresetKeywordsOnce()
    {
        SettingsStoreFixture fixture;
        MovieCategoryRule mine = MovieCategoryRule::christmasPreset();
        mine.keywords = {u"christmas"_s, u"St. Nick"_s};
        MovieCategoryRule custom;
        custom.name = u"Noir"_s;
        custom.keywords = {u"noir"_s};
        fixture.defaults->set(u"movieCategoryRules"_s, json::encode(QList {mine, custom}));

        KivoSettingsStore &store = fixture.start();
        const QStringList upgraded {u"christmas"_s, u"St. Nick"_s, u"saint nick"_s,
                                    u"kris kringle"_s};
        QCOMPARE(store.movieCategoryRules().value(0).keywords, upgraded);
        QCOMPARE(store.movieCategoryRules().value(1), custom);
        QCOMPARE(fixture.defaults->integerValue(u"movieCategoryPresetKeywordVersion"_s), 1);

        const QByteArray afterFirst = fixture.data(u"movieCategoryRules"_s);
        QCOMPARE(fixture.restart().movieCategoryRules().value(0).keywords, upgraded);
        QCOMPARE(fixture.data(u"movieCategoryRules"_s), afterFirst);
    }

    void emptyCategoryListGetsThePresetBack()
    {
        SettingsStoreFixture fixture;
        fixture.defaults->set(u"movieCategoryRules"_s, QByteArray("[]"));
        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.movieCategoryRules().size(), 1);
        QCOMPARE(store.movieCategoryRules().value(0).categoryType, MovieCategoryType::christmas);
        QCOMPARE(parsed(fixture.data(u"movieCategoryRules"_s)).toArray().size(), 1);
    }

    // One element another version wrote must not cost the user the rest, nor be erased.
    void unreadableElementsAreKeptStoredAndLoggedOnce()
    {
        SettingsStoreFixture fixture;
        const QByteArray good = tokenJson("11111111-1111-1111-1111-111111111111", "4K");
        const QByteArray foreign = R"({"id":"22222222-2222-2222-2222-222222222222","emoji":"x"})";
        fixture.defaults->set(u"customFilenameTokens"_s, "[" + good + "," + foreign + "]");
        fixture.defaults->set(u"userRematches"_s,
                              QByteArray(R"({"dune":{"triggerTitle":"dune","overrideMatch":)"
                                         R"({"tmdbId":438631,"title":"Dune"}},"alien":{"v":3}})"));

        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.customFilenameTokens().size(), 1);
        QCOMPARE(store.customFilenameTokens().value(0).text, u"4K"_s);
        QCOMPARE(store.userRematches().keys(), QStringList {u"dune"_s});
        QCOMPARE(parsed(fixture.data(u"customFilenameTokens"_s)).toArray().size(), 2);
        QVERIFY(parsed(fixture.data(u"userRematches"_s)).toObject().contains(u"alien"_s));
        QCOMPARE(
            fixture.logLines(u"customFilenameTokens: 1 entry(ies) written by another version"_s)
                .size(),
            1);

        CustomFilenameToken added;
        added.text = u"HDR"_s;
        store.setCustomFilenameTokens(store.customFilenameTokens() << added);
        const QJsonArray stored = parsed(fixture.data(u"customFilenameTokens"_s)).toArray();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(1)[u"text"_s].toString(), u"HDR"_s);
        QCOMPARE(stored.at(2)[u"emoji"_s].toString(), u"x"_s);
    }

    void unreadableValuesAreNotOverwritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("preferences not JSON")
            << u"conflictPreferences"_s << QVariant(QByteArray("{broken"));
        QTest::newRow("tokens stored as text") << u"customFilenameTokens"_s << QVariant(u"[]"_s);
        QTest::newRow("categories not an array")
            << u"movieCategoryRules"_s << QVariant(QByteArray(R"({"rules":[]})"));
        QTest::newRow("connection missing a field")
            << u"radarrConnection"_s
            << QVariant(QByteArray(R"({"id":"33333333-3333-3333-3333-333333333333"})"));
    }
    void unreadableValuesAreNotOverwritten()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        SettingsStoreFixture fixture;
        fixture.defaults->set(key, stored);
        KivoSettingsStore &store = fixture.start();
        // Demo mode swaps the connections in and out; the stored one must survive that too.
        store.installDemoConnections();
        store.restorePreDemoConnections();
        QCOMPARE(fixture.defaults->value(key), stored);
        QCOMPARE(fixture.logLines(key + u": the stored value is not readable here"_s).size(), 1);
        QVERIFY(!store.radarrConnection());
    }

    // A strategy written by a newer version survives saving the other fields, but once the user
    // picks one, theirs is what is stored and what comes back.
    void aPickedConflictStrategyReplacesAnUnreadOne()
    {
        SettingsStoreFixture fixture;
        fixture.defaults->set(u"conflictPreferences"_s,
                              QByteArray(R"({"defaultStrategy":"Keep the shiny one"})"));
        KivoSettingsStore &store = fixture.start();
        const auto storedStrategy = [&] {
            return parsed(fixture.data(u"conflictPreferences"_s))[u"defaultStrategy"_s].toString();
        };

        ConflictPreferences preferences = store.conflictPreferences();
        preferences.warnBeforeRenaming = false;
        store.setConflictPreferences(preferences);
        QCOMPARE(storedStrategy(), u"Keep the shiny one"_s);

        preferences = store.conflictPreferences();
        preferences.defaultStrategy = ConflictResolutionStrategy::preferLargestFile;
        store.setConflictPreferences(preferences);
        QCOMPARE(storedStrategy(), u"Keep largest file only"_s);
        preferences = store.conflictPreferences();
        preferences.defaultStrategy = ConflictResolutionStrategy::autoNumber;
        store.setConflictPreferences(preferences);
        QCOMPARE(storedStrategy(), u"Auto-number duplicates"_s);

        preferences.defaultStrategy = ConflictResolutionStrategy::appendCodec;
        store.setConflictPreferences(preferences);
        const ConflictPreferences reloaded = fixture.restart().conflictPreferences();
        QCOMPARE(reloaded.defaultStrategy, ConflictResolutionStrategy::appendCodec);
        QVERIFY(!reloaded.unreadStrategy);
        QVERIFY(!reloaded.warnBeforeRenaming);
    }

    void knownLibraryFoldersAreAPlainTextList()
    {
        SettingsStoreFixture fixture;
        fixture.defaults->set(u"knownLibraryFolders"_s, QStringList {u"/media/movies"_s});
        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.knownLibraryFolders(), QStringList {u"/media/movies"_s});
        store.setKnownLibraryFolders({u"/media/tv"_s});
        QCOMPARE(fixture.defaults->stringListValue(u"knownLibraryFolders"_s),
                 QStringList {u"/media/tv"_s});
    }
};

QTEST_GUILESS_MAIN(TestSettingsStartup)
#include "tst_settingsstartup.moc"
