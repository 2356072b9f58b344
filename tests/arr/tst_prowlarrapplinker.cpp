#include "arr/ApiKeyCache.h"
#include "arr/ArrServiceBase.h"
#include "arr/ProwlarrAppLinker.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "support/FakeArr.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/SettingsStoreFixture.h"
#include "support/TaskProbe.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(kivora::ProwlarrAppLinker::Statuses)

namespace kivora {

namespace {

using Status = ProwlarrAppLinker::Status;
using Statuses = ProwlarrAppLinker::Statuses;

QJsonObject appTemplate(const QString &implementation)
{
    return QJsonObject {
        {u"implementation"_s, implementation},
        {u"fields"_s,
         QJsonArray {QJsonObject {{u"name"_s, u"prowlarrUrl"_s}},
                     QJsonObject {{u"name"_s, u"baseUrl"_s}},
                     QJsonObject {{u"name"_s, u"apiKey"_s}}}},
    };
}

const QUuid prowlarrID = QUuid::fromString(u"00000000-0000-4000-8000-000000000001"_s);
const QUuid radarrID = QUuid::fromString(u"00000000-0000-4000-8000-000000000002"_s);
const QUuid sonarrID = QUuid::fromString(u"00000000-0000-4000-8000-000000000003"_s);

// A settings store with Prowlarr and Radarr connected and their keys stored, a Prowlarr fake
// that links whatever it is asked to, and a linker on its own manual clock.
struct Fixture
{
    explicit Fixture(std::optional<QString> preview = std::nullopt)
        : store(settings.start())
        , linker(
              std::make_unique<ProwlarrAppLinker>(store, secrets, keys, clock, std::move(preview)))
    {
        prowlarr.applicationSchema = {appTemplate(u"Radarr"_s), appTemplate(u"Sonarr"_s)};
        saveKey(ArrServiceBase::prowlarrKeyService, prowlarrID, u"pkey"_s);
        saveKey(ArrServiceBase::radarrKeyService, radarrID, u"rkey"_s);
        ProwlarrConnection prowlarrConnection;
        prowlarrConnection.id = prowlarrID;
        prowlarrConnection.name = u"Prowlarr"_s;
        prowlarrConnection.serverURL = prowlarr.baseUrl();
        prowlarrConnection.isConnected = true;
        store.setProwlarrConnection(prowlarrConnection);
        RadarrConnection radarrConnection;
        radarrConnection.id = radarrID;
        radarrConnection.name = u"Radarr"_s;
        radarrConnection.serverURL = u"http://192.168.1.5:7878"_s;
        radarrConnection.isConnected = true;
        store.setRadarrConnection(radarrConnection);
    }

    ~Fixture()
    {
        QTRY_VERIFY(!passing || passing->done);
        // A cancelled sleep ends from the event loop: let the retry left behind wind down.
        linker.reset();
        QTest::qWait(20);
    }

    void saveKey(const QString &keyService, const QUuid &id, const QString &key)
    {
        ArrServiceBase service(keyService, QString(), secrets, keys);
        test::runTask(service.saveAPIKey(key, id));
    }

    void connectSonarr()
    {
        SonarrConnection sonarr;
        sonarr.id = sonarrID;
        sonarr.name = u"Sonarr"_s;
        sonarr.serverURL = u"http://192.168.1.5:8989"_s;
        sonarr.isConnected = true;
        store.setSonarrConnection(sonarr);
    }

    void editRadarr(const std::function<void(RadarrConnection &)> &edit)
    {
        RadarrConnection radarr = *store.radarrConnection();
        edit(radarr);
        store.setRadarrConnection(radarr);
    }

    // One listing of Prowlarr's applications per service linked.
    int listings()
    {
        return int(prowlarr.server().requests("GET", u"/api/v1/applications"_s).size());
    }

    void pass()
    {
        passing = test::start(linker->requestPass());
        QTRY_VERIFY(passing->done);
    }

    test::SettingsStoreFixture settings;
    KivoSettingsStore &store;
    platform::MemorySecretStore secrets;
    ApiKeyCache keys {ApiKeyCache::secretStoreReader(secrets)};
    platform::ManualClock clock;
    test::FakeArr prowlarr {test::FakeArr::Kind::prowlarr, u"pkey"_s};
    std::unique_ptr<ProwlarrAppLinker> linker;
    std::shared_ptr<test::Probe<void>> passing;
};

const Statuses radarrLinked {{u"Radarr"_s, Status::of(Status::Kind::linked)}};

} // namespace

class ProwlarrAppLinkerTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void firstPassFollowsStartByASecond()
    {
        Fixture f;
        f.linker->start();
        f.linker->start();
        f.clock.advance(999ms);
        QCOMPARE(f.listings(), 0);
        f.clock.advance(1ms);
        QTRY_COMPARE(f.linker->statuses(), radarrLinked);
        QCOMPARE(f.listings(), 1);
        // Nothing failed, so nothing waits to try again.
        QCOMPARE(f.clock.pendingSleepers(), 0);
    }

    void aBurstOfEditsGivesOnePass()
    {
        Fixture f;
        f.linker->start();
        f.clock.advance(1s);
        QTRY_COMPARE(f.linker->statuses(), radarrLinked);

        f.editRadarr([](RadarrConnection &radarr) { radarr.serverURL = u"http://nas:7878"_s; });
        f.clock.advance(500ms);
        f.editRadarr([](RadarrConnection &radarr) { radarr.serverURL = u"http://nas:7979"_s; });
        f.clock.advance(999ms);
        QCOMPARE(f.listings(), 1);
        f.clock.advance(1ms);
        QTRY_COMPARE(f.listings(), 2);
        QTRY_COMPARE(f.clock.pendingSleepers(), 0);

        // Settings the link does not use start nothing.
        f.editRadarr([](RadarrConnection &radarr) { radarr.defaultQualityProfileId = 4; });
        f.clock.advance(5s);
        QCOMPARE(f.clock.pendingSleepers(), 0);
        QCOMPARE(f.listings(), 2);
    }

    void requestsDuringAPassShareOneMorePass()
    {
        Fixture f;
        f.prowlarr.server().on("GET", u"/api/v1/applications"_s).reply(200, "[]").delay(300ms);
        const auto first = test::start(f.linker->requestPass());
        QTRY_COMPARE(f.listings(), 1);
        const QList<std::shared_ptr<test::Probe<void>>> later {
            test::start(f.linker->requestPass()), test::start(f.linker->requestPass()),
            test::start(f.linker->requestPass())};
        QTRY_COMPARE(f.listings(), 2);
        // The first pass is over, yet no caller is served before the pass that serves it ends.
        QVERIFY(!first->done);
        for (const auto &probe : later)
            QVERIFY(!probe->done);
        QTRY_VERIFY(first->done);
        for (const auto &probe : later)
            QVERIFY(probe->done);
        QCOMPARE(f.listings(), 2);
        QCOMPARE(f.linker->statuses(), radarrLinked);
    }

    void passWithoutAUsableProwlarrEmptiesStatuses_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("Prowlarr not connected") << u"disconnect"_s << QStringList();
        QTest::newRow("no Prowlarr") << u"remove"_s << QStringList();
        QTest::newRow("demo mode") << u"demo"_s << QStringList();
        QTest::newRow("no Prowlarr key")
            << u"forget key"_s
            << QStringList {u"[WARNING] Prowlarr app link: no API key for Prowlarr"_s};
    }

    void passWithoutAUsableProwlarrEmptiesStatuses()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, log);
        Fixture f;
        f.pass();
        QCOMPARE(f.linker->statuses(), radarrLinked);
        f.prowlarr.server().clearRequests();

        if (change == u"disconnect"_s) {
            ProwlarrConnection prowlarr = *f.store.prowlarrConnection();
            prowlarr.isConnected = false;
            f.store.setProwlarrConnection(prowlarr);
        } else if (change == u"remove"_s) {
            f.store.setProwlarrConnection(std::nullopt);
        } else if (change == u"demo"_s) {
            f.store.setIsDemoMode(true);
        } else {
            ArrServiceBase prowlarr(ArrServiceBase::prowlarrKeyService, QString(), f.secrets,
                                    f.keys);
            test::runTask(prowlarr.deleteAPIKey(prowlarrID));
        }
        const test::LogWatch watch;
        f.pass();
        QCOMPARE(f.linker->statuses(), Statuses());
        QCOMPARE(f.prowlarr.server().requests().size(), 0);
        QCOMPARE(f.clock.pendingSleepers(), 0);
        QCOMPARE(watch.lines().filter(u"Prowlarr app link"_s), log);
    }

    void statusesFollowEachLink()
    {
        Fixture f;
        f.connectSonarr();
        f.saveKey(ArrServiceBase::sonarrKeyService, sonarrID, u"skey"_s);
        f.prowlarr.applicationSchema = {appTemplate(u"Sonarr"_s)};
        f.prowlarr.applications = {QJsonObject {{u"id"_s, 1},
                                                {u"name"_s, u"Sonarr"_s},
                                                {u"implementation"_s, u"Sonarr"_s},
                                                {u"syncLevel"_s, u"disabled"_s}}};
        const test::LogWatch watch;
        f.pass();
        const QString noTemplate = u"This Prowlarr does not offer Radarr as an application."_s;
        QCOMPARE(f.linker->statuses(),
                 (Statuses {{u"Radarr"_s, Status::failure(noTemplate)},
                            {u"Sonarr"_s, Status::of(Status::Kind::syncDisabled)}}));
        QCOMPARE(watch.lines(),
                 (QStringList {u"[WARNING] Prowlarr app link: Radarr failed: "_s + noTemplate,
                               u"[INFO] Prowlarr app link: Sonarr has sync turned off in "
                               "Prowlarr"_s}));
        QCOMPARE(f.clock.pendingSleepers(), 1);
    }

    void failingServiceIsTriedAgainEveryFiveMinutes()
    {
        Fixture f;
        f.connectSonarr();
        const test::LogWatch watch;
        f.linker->start();
        f.clock.advance(1s);
        const Statuses failing {
            {u"Radarr"_s, Status::of(Status::Kind::linked)},
            {u"Sonarr"_s, Status::failure(u"Sonarr's API key is missing. Reconnect Sonarr."_s)}};
        QTRY_COMPARE(f.linker->statuses(), failing);
        QVERIFY(watch.lines().contains(u"[WARNING] Prowlarr app link: no API key for Sonarr"_s));
        QTRY_COMPARE(f.clock.pendingSleepers(), 1);

        f.clock.advance(299s);
        QCOMPARE(f.listings(), 1);
        f.clock.advance(1s);
        QTRY_COMPARE(f.listings(), 2);
        QTRY_COMPARE(f.clock.pendingSleepers(), 1);

        // A change a minute and a half into the wait: its pass drops the retry and sets its own.
        f.clock.advance(90s);
        f.editRadarr([](RadarrConnection &radarr) { radarr.serverURL = u"http://nas:7878"_s; });
        f.clock.advance(1s);
        QTRY_COMPARE(f.listings(), 3);
        QTRY_COMPARE(f.clock.pendingSleepers(), 1);
        // At the dropped retry's time nothing starts: a pass would drop the pending retry.
        f.clock.advance(209s);
        QCOMPARE(f.clock.pendingSleepers(), 1);
        f.clock.advance(90s);
        QCOMPARE(f.listings(), 3);
        f.clock.advance(1s);
        QTRY_COMPARE(f.listings(), 4);
        QTRY_COMPARE(f.clock.pendingSleepers(), 1);
        QCOMPARE(f.linker->statuses(), failing);
    }

    void previewShowsASampleAndNeverPasses_data()
    {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<Statuses>("statuses");
        QTest::newRow("ok") << u"ok"_s
                            << Statuses {{u"Radarr"_s, Status::of(Status::Kind::linked)},
                                         {u"Sonarr"_s, Status::of(Status::Kind::linked)}};
        QTest::newRow("problem")
            << u"problem"_s
            << Statuses {{u"Radarr"_s, Status::of(Status::Kind::syncDisabled)},
                         {u"Sonarr"_s,
                          Status::failure(u"Prowlarr itself can't reach http://localhost:8989. "
                                          "Add an address it can reach in its Apps settings, "
                                          "then retry."_s)}};
        QTest::newRow("anything else") << u"1"_s << Statuses();
    }

    void previewShowsASampleAndNeverPasses()
    {
        QFETCH(QString, preview);
        QFETCH(Statuses, statuses);
        Fixture f(preview);
        QCOMPARE(f.linker->statuses(), statuses);
        f.linker->start();
        f.clock.advance(2s);
        f.pass();
        QCOMPARE(f.linker->statuses(), statuses);
        QCOMPARE(f.prowlarr.server().requests().size(), 0);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ProwlarrAppLinkerTest)
#include "tst_prowlarrapplinker.moc"
