#include "app/StartupChecks.h"
#include "backend/NetworkMonitor.h"
#include "core/AppLogger.h"
#include "core/settings/DeviceStateLookups.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/RefusingPort.h"
#include "support/TaskProbe.h"

#include <QCoreApplication>
#include <QTest>

#include <stdexcept>

using namespace kivora;
using namespace kivora::app;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

SonarrConnection sonarr(bool connected, std::optional<QString> preference)
{
    SonarrConnection connection;
    connection.id = QUuid::createUuid();
    connection.serverURL = u"http://127.0.0.1:8989"_s;
    connection.isConnected = connected;
    connection.animePreference = std::move(preference);
    return connection;
}

class RecordingDeviceState final : public DeviceStateAccess
{
public:
    QSet<QString> dismissedKeys() const override { return {}; }
    QHash<QString, SourceAttribution> prunePendingSourceAttributions() override { return {}; }
    void setPendingSourceAttributions(const QHash<QString, SourceAttribution> &) override { }
    void setLastEnforcedAnimePreference(const QString &preference) override
    {
        recorded.append(preference);
    }

    QStringList recorded;
};

struct Fixture
{
    Fixture()
        : source(new platform::ManualNetworkPathSource)
        , monitor(std::unique_ptr<platform::NetworkPathSource>(source))
        , checks({.backendBaseUrl = [this] { return backend; },
                  .sonarrConnection = [this] { return connection; },
                  .startupReachabilityChecksCompleted = [this] { return reachabilityDone; },
                  .probeSonarr = [this](SonarrConnection) -> QCoro::Task<> {
                      ++probes;
                      if (probes <= failingProbes)
                          throw std::runtime_error("connection refused");
                      co_return;
                  },
                  .applyAnimePreferenceTags = [this](QString preference,
                                                     SonarrConnection) -> QCoro::Task<> {
                      applied.append(preference);
                      co_return;
                  },
                  .deviceState = &deviceState},
                 monitor, clock, AppLogger::shared())
    {
        report(true);
    }

    // The monitor takes reports in from the event loop.
    void report(bool satisfied)
    {
        source->report({.satisfied = satisfied});
        QCoreApplication::processEvents();
    }

    platform::ManualNetworkPathSource *source;
    NetworkMonitor monitor;
    platform::ManualClock clock;
    QUrl backend;
    std::optional<SonarrConnection> connection = sonarr(true, u"Dubbed"_s);
    bool reachabilityDone = true;
    int probes = 0;
    int failingProbes = 0;
    QStringList applied;
    RecordingDeviceState deviceState;
    StartupChecks checks;
};

} // namespace

class TestStartupChecks : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void healthAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("503") << 503 << QByteArray("{}")
                             << QStringList {u"[WARNING] TMDb returned status 503"_s};
        // A healthy answer is a DEBUG line, which the logger does not write.
        QTest::newRow("healthy") << 200 << QByteArray(R"({"status":"healthy"})") << QStringList {};
    }

    void healthAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        test::FakeHttpServer server;
        server.on("GET", u"/health"_s).reply(test::FakeAnswer(status, body));
        Fixture f;
        f.backend = server.url(u"/"_s).adjusted(QUrl::StripTrailingSlash);
        const test::LogWatch watch;
        const auto probe = test::start(f.checks.checkTMDBHealth());
        QTRY_VERIFY(probe->done);
        QCOMPARE(watch.lines(), lines);
        QCOMPARE(server.requests("GET", u"/health"_s).size(), 1);
    }

    void unreachableBackendIsAWarning()
    {
        const test::RefusingPort port;
        Fixture f;
        f.backend = port.url();
        const test::LogWatch watch;
        const auto probe = test::start(f.checks.checkTMDBHealth());
        QTRY_VERIFY(probe->done);
        const QStringList lines = watch.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.at(0).startsWith(u"[WARNING] TMDb unreachable: "_s));
        QVERIFY(lines.at(0).endsWith(u". API features may not work."_s));
    }

    void healthPassedLine_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        QTest::newRow("status and version")
            << QByteArray(R"({"status":"healthy","version":"beta"})")
            << u"TMDb health check passed (healthy, vbeta)"_s;
        QTest::newRow("empty object") << QByteArray("{}") << u"TMDb health check passed (ok, v?)"_s;
        QTest::newRow("numbers instead of texts")
            << QByteArray(R"({"status":1,"version":2})") << u"TMDb health check passed (ok, v?)"_s;
        QTest::newRow("array") << QByteArray("[]") << u"TMDb health check passed (ok)"_s;
        QTest::newRow("empty body") << QByteArray() << u"TMDb health check passed (ok)"_s;
    }

    void healthPassedLine()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        QCOMPARE(StartupChecks::healthPassedLine(body), line);
    }

    void animePreference_data()
    {
        QTest::addColumn<std::optional<QString>>("preference");
        QTest::addColumn<QString>("enforced");
        QTest::newRow("Dubbed") << std::optional<QString>(u"DUBBED"_s) << u"dubbed"_s;
        QTest::newRow("other") << std::optional<QString>(u"original"_s) << u"subbed"_s;
        QTest::newRow("none") << std::optional<QString>() << u"subbed"_s;
    }

    void animePreference()
    {
        QFETCH(std::optional<QString>, preference);
        QFETCH(QString, enforced);
        QCOMPARE(StartupChecks::animePreference(preference), enforced);
    }

    void offlinePassRecordsThePreferenceUntagged()
    {
        Fixture f;
        f.report(false);
        const test::LogWatch watch;
        const auto probe = test::start(f.checks.runAnimeTagging());
        f.clock.advance(29s);
        QCOMPARE(watch.lines().size(), 1);
        f.clock.advance(1s);
        f.clock.advance(60s);
        QTRY_VERIFY(probe->done);
        QCOMPARE(
            watch.lines(),
            (QStringList {
                u"[INFO] Anime tagging: network unavailable (attempt 1/3), retrying in 30s..."_s,
                u"[INFO] Anime tagging: network unavailable (attempt 2/3), retrying in 60s..."_s}));
        QCOMPARE(f.probes, 0);
        QVERIFY(f.applied.isEmpty());
        QCOMPARE(f.deviceState.recorded, QStringList {u"dubbed"_s});
    }

    void unreachableSonarrIsTriedAgain()
    {
        Fixture f;
        f.failingProbes = 1;
        f.reachabilityDone = false;
        const test::LogWatch watch;
        const auto probe = test::start(f.checks.runAnimeTagging());
        // The start-up reachability checks never end: the first attempt comes after 35 s.
        f.clock.advance(34s);
        QCOMPARE(f.probes, 0);
        f.clock.advance(1s);
        QTRY_COMPARE(f.probes, 1);
        f.clock.advance(30s);
        QTRY_VERIFY(probe->done);
        QCOMPARE(
            watch.lines(),
            QStringList {
                u"[INFO] Anime tagging: Sonarr unreachable (attempt 1/3), retrying in 30s..."_s});
        QCOMPARE(f.applied, QStringList {u"dubbed"_s});
        QCOMPARE(f.deviceState.recorded, QStringList {u"dubbed"_s});
    }

    void noConnectedSonarrDoesNothing_data()
    {
        QTest::addColumn<std::optional<SonarrConnection>>("connection");
        QTest::newRow("no connection") << std::optional<SonarrConnection>();
        QTest::newRow("not connected") << std::optional<SonarrConnection>(sonarr(false, {}));
    }

    void noConnectedSonarrDoesNothing()
    {
        QFETCH(std::optional<SonarrConnection>, connection);
        Fixture f;
        f.connection = connection;
        const auto probe = test::start(f.checks.runAnimeTagging());
        QVERIFY(probe->done);
        QCOMPARE(f.probes, 0);
        QVERIFY(f.deviceState.recorded.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStartupChecks)
#include "tst_startupchecks.moc"
