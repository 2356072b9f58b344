// The Arr connections and demo mode: samples in use while the user's own connections stay stored
// and come back.

#include "support/SettingsStoreFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using kivora::test::SettingsStoreFixture;

namespace {

RadarrConnection userRadarr(bool connected = true)
{
    RadarrConnection radarr;
    radarr.id = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001"_s);
    radarr.name = u"My Radarr"_s;
    radarr.serverURL = u"http://nas.local:7878"_s;
    radarr.isConnected = connected;
    return radarr;
}

SonarrConnection userSonarr(std::optional<QString> animePreference = std::nullopt)
{
    SonarrConnection sonarr;
    sonarr.id = QUuid::createUuid();
    sonarr.name = u"My Sonarr"_s;
    sonarr.serverURL = u"http://nas.local:8989"_s;
    sonarr.animePreference = std::move(animePreference);
    return sonarr;
}

std::optional<QString> anime(const char *text)
{
    return text ? std::optional(QString::fromLatin1(text)) : std::nullopt;
}

} // namespace

class TestSettingsDemoMode : public QObject
{
    Q_OBJECT

private slots:
    void connectionsAreStoredAsJson()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.setRadarrConnection(userRadarr());
        QCOMPARE(json::decode<RadarrConnection>(fixture.data(u"radarrConnection"_s)), userRadarr());
        QCOMPARE(fixture.restart().radarrConnection(), userRadarr());
        fixture.store->setRadarrConnection(std::nullopt);
        QVERIFY(!fixture.defaults->contains(u"radarrConnection"_s));
    }

    void savedAddressLosesItsTrailingSlashes()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        RadarrConnection radarr = userRadarr();
        radarr.serverURL = u"http://nas.local:7878//"_s;
        store.setRadarrConnection(radarr);
        SonarrConnection sonarr = userSonarr();
        sonarr.serverURL = u"http://nas.local/sonarr/"_s;
        store.setSonarrConnection(sonarr);
        QCOMPARE(store.radarrConnection()->serverURL, u"http://nas.local:7878"_s);
        QCOMPARE(fixture.restart().sonarrConnection()->serverURL, u"http://nas.local/sonarr"_s);
    }

    void demoWithoutConnectionsLeavesNothingStored()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.installDemoConnections();

        const auto sample = store.radarrConnection();
        QVERIFY(sample);
        QCOMPARE(sample->name, u"Radarr"_s);
        QCOMPARE(sample->serverURL, u"http://localhost:7878"_s);
        QVERIFY(sample->isConnected);
        QCOMPARE(sample->defaultRootPath, u"/movies"_s);
        QCOMPARE(store.sonarrConnection()->serverURL, u"http://localhost:8989"_s);
        QCOMPARE(store.sonarrConnection()->defaultRootPath, u"/tv"_s);
        QCOMPARE(store.prowlarrConnection()->serverURL, u"http://localhost:9696"_s);
        QVERIFY(!store.realRadarrConnection());
        for (const QString &key :
             {u"radarrConnection"_s, u"sonarrConnection"_s, u"prowlarrConnection"_s})
            QVERIFY2(!fixture.defaults->contains(key), qPrintable(key));

        store.restorePreDemoConnections();
        QVERIFY(!store.radarrConnection());
        QVERIFY(!store.sonarrConnection());
        QVERIFY(!fixture.defaults->contains(u"radarrConnection"_s));
        QVERIFY(store.demoConnectionIDs().isEmpty());
    }

    void theUsersConnectionsStayStoredAndComeBack()
    {
        SettingsStoreFixture fixture;
        fixture.start().setRadarrConnection(userRadarr());
        const QByteArray stored = fixture.data(u"radarrConnection"_s);

        // A launch in demo mode shows the samples at once.
        fixture.defaults->set(u"mac_isDemoMode"_s, true);
        KivoSettingsStore &store = fixture.restart();
        QCOMPARE(store.radarrConnection()->name, u"Radarr"_s);
        QCOMPARE(store.realRadarrConnection(), userRadarr());
        QCOMPARE(fixture.data(u"radarrConnection"_s), stored);

        // Clearing the sample touches neither the user's connection nor the stored key.
        store.setRadarrConnection(std::nullopt);
        QCOMPARE(store.realRadarrConnection(), userRadarr());
        QCOMPARE(fixture.data(u"radarrConnection"_s), stored);

        // A second install (a view appearing again) must not snapshot the samples.
        store.installDemoConnections();
        QCOMPARE(store.demoConnectionIDs().size(), 6);
        store.restorePreDemoConnections();
        QCOMPARE(store.radarrConnection(), userRadarr());
        QCOMPARE(fixture.data(u"radarrConnection"_s), stored);
    }

    void aRealConnectionEnteredDuringDemoBecomesTheUsers()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.installDemoConnections();
        const SonarrConnection entered = userSonarr();
        store.setSonarrConnection(entered);
        QCOMPARE(store.realSonarrConnection(), entered);
        QCOMPARE(json::decode<SonarrConnection>(fixture.data(u"sonarrConnection"_s)), entered);
        store.restorePreDemoConnections();
        QCOMPARE(store.sonarrConnection(), entered);
    }

    void animePreferenceSwitch_data()
    {
        QTest::addColumn<bool>("hadConnection");
        QTest::addColumn<std::optional<QString>>("before");
        QTest::addColumn<bool>("hasConnection");
        QTest::addColumn<std::optional<QString>>("after");
        QTest::addColumn<bool>("allowedAfter");
        QTest::newRow("dubbed to no preference")
            << true << anime("DUBBED") << true << anime(nullptr) << true;
        QTest::newRow("subbed to dubbed")
            << true << anime("subbed") << true << anime("dubbed") << false;
        QTest::newRow("no connection to subbed")
            << false << anime(nullptr) << true << anime("subbed") << false;
        QTest::newRow("dubbed to no connection")
            << true << anime("dubbed") << false << anime(nullptr) << false;
    }
    void animePreferenceSwitch()
    {
        QFETCH(bool, hadConnection);
        QFETCH(std::optional<QString>, before);
        QFETCH(bool, hasConnection);
        QFETCH(std::optional<QString>, after);
        QFETCH(bool, allowedAfter);
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.setSonarrConnection(hadConnection ? std::optional(userSonarr(before)) : std::nullopt);
        store.setAnimeAllowOriginalLanguage(false);
        store.setSonarrConnection(hasConnection ? std::optional(userSonarr(after)) : std::nullopt);
        QCOMPARE(store.animeAllowOriginalLanguage(), allowedAfter);
    }

    void effectiveAnimeOriginalLanguage()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        QVERIFY(store.effectiveAnimeAllowOriginalLanguage());
        store.setSonarrConnection(userSonarr(u"Dubbed"_s));
        QVERIFY(!store.effectiveAnimeAllowOriginalLanguage());
        store.setSonarrConnection(userSonarr(u"subbed"_s));
        store.setAnimeAllowOriginalLanguage(false);
        QVERIFY(!store.effectiveAnimeAllowOriginalLanguage());
    }

    void autoDisableReason_data()
    {
        QTest::addColumn<bool>("userRadarrConnected");
        QTest::addColumn<int>("realRenames");
        QTest::addColumn<int>("hoursSinceFirstEnabled");
        QTest::addColumn<QString>("reason");
        QTest::newRow("samples only") << false << 0 << 23 << QString();
        QTest::newRow("real Radarr in the snapshot")
            << true << 0 << 0 << u"a real Radarr is connected"_s;
        QTest::newRow("a real rename") << false << 1 << 0 << u"a real rename was recorded"_s;
        QTest::newRow("a day later") << true << 1 << 24 << u"24 hours since it was first enabled"_s;
    }
    void autoDisableReason()
    {
        QFETCH(bool, userRadarrConnected);
        QFETCH(int, realRenames);
        QFETCH(int, hoursSinceFirstEnabled);
        QFETCH(QString, reason);
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        if (userRadarrConnected)
            store.setRadarrConnection(userRadarr());
        fixture.statistics.realRenamed = realRenames;
        store.setIsDemoMode(true);
        store.installDemoConnections();
        QVERIFY(store.demoModeFirstEnabledAtInterval() > 0);

        const QDateTime now = fixture.clock.now().addSecs(hoursSinceFirstEnabled * 3600);
        QCOMPARE(store.demoModeAutoDisableReason(now).value_or(QString()), reason);
    }

    void autoDisableEndsDemoModeOnce()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.setRadarrConnection(userRadarr());
        store.setIsDemoMode(true);
        store.installDemoConnections();

        store.autoDisableDemoModeIfNeeded();
        QVERIFY(!store.isDemoMode());
        QVERIFY(store.hasDemoModeAutoDisabled());
        QCOMPARE(store.radarrConnection(), userRadarr());
        QCOMPARE(fixture.watchlist.exits, 1);
        QCOMPARE(fixture.statistics.exits, 1);
        QCOMPARE(fixture.plex.overlayEnds, 1);
        QCOMPARE(fixture.logLines(u"Demo mode switched off: a real Radarr is connected"_s).size(),
                 1);

        // A later demo period ends only by the switch.
        store.setIsDemoMode(true);
        store.installDemoConnections();
        store.autoDisableDemoModeIfNeeded();
        QVERIFY(store.isDemoMode());
        QCOMPARE(fixture.watchlist.exits, 1);
    }

    void integrationFlagsReportTheUsersConnections()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.setRadarrConnection(userRadarr(false));
        fixture.plex.realActive = true;
        store.installDemoConnections();
        const QMap<QString, bool> expected {{u"plex"_s, true},
                                            {u"plex_destinations_mapped"_s, false},
                                            {u"radarr"_s, false},
                                            {u"sonarr"_s, false},
                                            {u"prowlarr"_s, false}};
        QCOMPARE(store.integrationStatusFlags(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSettingsDemoMode)
#include "tst_settingsdemomode.moc"
