// Settings stored by older versions are moved to their current keys and forms at start, once: a
// later change by the user is never undone by a later start.

#include "core/settings/KivoSettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/FolderBookmark.h"
#include "platform/TestHost.h"
#include "support/RunTask.h"
#include "support/SettingsStoreFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using kivora::test::SettingsStoreFixture;

class TestSettingsMigrations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { platform::clearTestHostOverride(); }

    void oldFormsMoveOnce_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("migrated");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QVariant>("changedLater");
        QTest::newRow("menu bar only")
            << QVariantMap {{u"showInMenuBarOnly"_s, true}, {u"showMenuBarIcon"_s, false}}
            << u"appDisplayMode"_s << QVariant(u"Menu Bar"_s)
            << QStringList {u"showInMenuBarOnly"_s, u"showMenuBarIcon"_s}
            << QVariant(u"Standard"_s);
        QTest::newRow("menu bar switch written as text is left")
            << QVariantMap {{u"showInMenuBarOnly"_s, u"yes"_s}} << u"showInMenuBarOnly"_s
            << QVariant(u"yes"_s) << QStringList {u"appDisplayMode"_s} << QVariant(u"yes"_s);
        QTest::newRow("air-gap switch turned round")
            << QVariantMap {{u"disableAnimeAirGapLogic"_s, true}} << u"enableAnimeAirGapLogic"_s
            << QVariant(false) << QStringList {u"disableAnimeAirGapLogic"_s} << QVariant(true);
        QTest::newRow("movie template gains the TMDB id")
            << QVariantMap {{u"movieFilenameTemplate"_s, u"  {Title} ({Year})\t"_s}}
            << u"movieFilenameTemplate"_s << QVariant(u"{Title} ({Year}) {TMDB ID}"_s)
            << QStringList {} << QVariant(u"{Title} ({Year})"_s);
        QTest::newRow("movie template of blanks")
            << QVariantMap {{u"movieFilenameTemplate"_s, u"   "_s}} << u"movieFilenameTemplate"_s
            << QVariant(u"{Title} {TMDB ID}"_s) << QStringList {} << QVariant(u"   "_s);
        QTest::newRow("movie template not stored")
            << QVariantMap {} << u"movieTemplateShowsTmdbId"_s << QVariant(true)
            << QStringList {u"movieFilenameTemplate"_s} << QVariant(true);
        QTest::newRow("bookmark that is not Base64 stays text")
            << QVariantMap {{u"seriesTargetBookmark"_s, u"bm90IGI2 NA="_s}}
            << u"seriesTargetBookmark"_s << QVariant(u"bm90IGI2 NA="_s) << QStringList {}
            << QVariant(u"bm90IGI2 NA="_s);
    }
    void oldFormsMoveOnce()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, key);
        QFETCH(QVariant, migrated);
        QFETCH(QStringList, gone);
        QFETCH(QVariant, changedLater);
        SettingsStoreFixture fixture;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            fixture.defaults->set(it.key(), it.value());

        fixture.start();
        QCOMPARE(fixture.defaults->value(key), migrated);
        for (const QString &goneKey : gone)
            QVERIFY2(!fixture.defaults->contains(goneKey), qPrintable(goneKey));
        QCOMPARE(fixture.defaults->boolValue(u"movieTemplateShowsTmdbId"_s).value_or(false), true);

        fixture.defaults->set(key, changedLater);
        fixture.restart();
        QCOMPARE(fixture.defaults->value(key), changedLater);
    }

    void bookmarkStoredAsBase64Text()
    {
        SettingsStoreFixture fixture;
        const QString series = fixture.folder.mkdir(u"series"_s);
        const QByteArray bookmark = platform::FolderBookmark::create(series).data;
        fixture.defaults->set(SettingsKeys::seriesTargetBookmark,
                              QString::fromLatin1(bookmark.toBase64()));

        KivoSettingsStore &store = fixture.start();
        QCOMPARE(fixture.defaults->dataValue(SettingsKeys::seriesTargetBookmark), bookmark);
        QCOMPARE(store.seriesTargetURL(), QUrl::fromLocalFile(series));
    }

    void apiKeyMovesIntoTheSecretStore_data()
    {
        QTest::addColumn<QString>("inDefaults");
        QTest::addColumn<QByteArray>("alreadyStored");
        QTest::addColumn<bool>("testHost");
        QTest::addColumn<QByteArray>("storedAfter");
        QTest::addColumn<bool>("leftInDefaults");
        QTest::newRow("moved") << u"k1"_s << QByteArray() << false << QByteArray("k1") << false;
        QTest::newRow("secret store holds one already")
            << u"k1"_s << QByteArray("old") << false << QByteArray("old") << false;
        QTest::newRow("empty text stays") << u""_s << QByteArray() << false << QByteArray() << true;
        // Nothing can be written in a test host, so the key must not be dropped either.
        QTest::newRow("test host keeps it")
            << u"k1"_s << QByteArray() << true << QByteArray() << true;
    }
    void apiKeyMovesIntoTheSecretStore()
    {
        QFETCH(QString, inDefaults);
        QFETCH(QByteArray, alreadyStored);
        QFETCH(bool, testHost);
        QFETCH(QByteArray, storedAfter);
        QFETCH(bool, leftInDefaults);
        SettingsStoreFixture fixture;
        const QString service = KivoSettingsStore::apiKeyService();
        fixture.defaults->set(u"tmdbApiKey"_s, inDefaults);
        if (!alreadyStored.isNull())
            test::runTask(fixture.secrets.add(service, u"tmdbApiKey"_s, alreadyStored));
        platform::setTestHostOverride(testHost);

        fixture.start();
        QTRY_COMPARE(fixture.defaults->contains(u"tmdbApiKey"_s), leftInDefaults);
        const auto read = test::runTask(fixture.secrets.read(service, u"tmdbApiKey"_s));
        QCOMPARE(read.secret, storedAfter);
        QCOMPARE(fixture.secrets.itemCount(), storedAfter.isEmpty() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsMigrations)
#include "tst_settingsmigrations.moc"
