// The processing switches and rules of the settings store: foreign rule entries, automatic mode,
// the preferred download folder, re-matches, clean-up extensions and skip keywords.

#include "support/SettingsStoreFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using kivora::test::SettingsStoreFixture;

class TestSettingsRules : public QObject
{
    Q_OBJECT

private slots:
    void ratingRulesWrittenByANewerVersionSurvive()
    {
        SettingsStoreFixture fixture;
        fixture.defaults->set(
            u"movieRatingRules"_s,
            QByteArray(
                R"([{"id":"11111111-1111-1111-1111-111111111111","certifications":["R"],"targetDirectory":"/r"},)"
                R"({"id":"22222222-2222-2222-2222-222222222222","certifications":["TV-MA"],"targetDirectory":"/tv"},)"
                R"({"id":"33333333-3333-3333-3333-333333333333","certifications":["G"],"targetDirectory":"/g"}])"));
        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.movieRatingRules().size(), 2);
        QCOMPARE(fixture
                     .logLines(u"[Settings] movieRatingRules: 1 rule(s) written by another "
                               "version are not readable here; kept as stored"_s)
                     .size(),
                 1);

        store.setMovieRatingRules({store.movieRatingRules().value(1)});
        const QJsonArray stored = json::parse(fixture.data(u"movieRatingRules"_s)).raw().toArray();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0)[u"targetDirectory"_s].toString(), u"/g"_s);
        QCOMPARE(stored.at(1)[u"certifications"_s].toArray().at(0).toString(), u"TV-MA"_s);
    }

    void automaticMode_data()
    {
        QTest::addColumn<bool>("savedFolder");
        QTest::addColumn<bool>("pickerChooses");
        QTest::addColumn<bool>("on");
        QTest::newRow("saved folder") << true << false << true;
        QTest::newRow("folder chosen now") << false << true << true;
        QTest::newRow("picker cancelled") << false << false << false;
    }
    void automaticMode()
    {
        QFETCH(bool, savedFolder);
        QFETCH(bool, pickerChooses);
        QFETCH(bool, on);
        SettingsStoreFixture fixture;
        if (savedFolder)
            fixture.defaults->set(u"watcherFolderBookmarks"_s, QByteArray(R"(["AQID"])"));
        fixture.chooser.answer = pickerChooses;
        KivoSettingsStore &store = fixture.start();

        QCOMPARE(store.setAutomaticMode(true), on);
        QCOMPARE(store.autoApplyRenames(), on);
        QCOMPARE(store.isWatcherEnabled(), on);
        QCOMPARE(fixture.chooser.asks, savedFolder ? 0 : 1);

        QVERIFY(!store.setAutomaticMode(false));
        QVERIFY(!store.autoApplyRenames());
        QCOMPARE(store.isWatcherEnabled(), on);
    }

    void preferredDownloadFolder_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("still a watch folder")
            << u"/dl/b"_s << QStringList {u"/dl/a"_s, u"/dl/b/"_s} << u"/dl/b"_s;
        QTest::newRow("no longer a watch folder")
            << u"/dl/gone"_s << QStringList {u"/dl/a"_s} << u"/dl/a"_s;
        QTest::newRow("none left") << u"/dl/gone"_s << QStringList {} << u""_s;
        QTest::newRow("empty takes the first")
            << u""_s << QStringList {u"/dl/with space"_s, u"/dl/b"_s} << u"/dl/with space"_s;
    }
    void preferredDownloadFolder()
    {
        QFETCH(QString, preferred);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.setPreferredDownloadFolderPath(preferred);
        QList<QUrl> urls;
        for (const QString &folder : folders)
            urls << QUrl::fromLocalFile(folder);
        store.setWatcherFolderURLs(urls);
        QCOMPARE(store.preferredDownloadFolderPath(), expected);
    }

    void rematchesShareOneKeyPerTitle()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.recordUserRematch({u"The Office"_s, std::nullopt, {2316, u"The Office"_s, {}, {}}});
        store.recordUserRematch({u"  the office\n"_s, std::nullopt, {2996, u"The Office"_s, {}, {}}});
        QCOMPARE(store.userRematches().keys(), QStringList {u"the office"_s});
        QCOMPARE(store.userRematchOverride(u"THE OFFICE "_s), 2996);
        QVERIFY(!store.userRematchOverride(u"Office"_s));
        QCOMPARE(fixture.restart().userRematchOverride(u"the office"_s), 2996);
    }

    void activeCleanupExtensionsFollowTheirSettings()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.activeCleanupExtensions().size(), 21);
        store.setCleanupExtensionStates({{u"nfo"_s, false}});
        store.setCustomCleanupExtensions({u"LOG"_s});
        const QSet<QString> active = store.activeCleanupExtensions();
        QCOMPARE(active.size(), 21);
        QVERIFY(!active.contains(u"nfo"_s));
        QVERIFY(active.contains(u"log"_s));
        QCOMPARE(fixture.restart().activeCleanupExtensions(), active);
    }

    void skipKeywordsOnlyWhileSwitchedOn()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        const QUrl file = QUrl::fromLocalFile(u"/dl/Movie.Sample.mkv"_s);
        QCOMPARE(store.matchingSkipKeyword(file), u"sample"_s);
        QVERIFY(!store.matchingSkipKeyword(QUrl::fromLocalFile(u"/dl/ncopies.mkv"_s)));
        store.setSkipKeywordsEnabled(false);
        QVERIFY(!store.matchingSkipKeyword(file));
        QCOMPARE(fixture.defaults->boolValue(u"skipKeywordsEnabled"_s), false);
    }
};

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
