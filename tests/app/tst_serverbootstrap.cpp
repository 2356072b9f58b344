#include "app/ServerBootstrap.h"
#include "backend/NetworkMonitor.h"
#include "core/AppLogger.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/LogWatch.h"
#include "support/TaskProbe.h"

#include <QCoreApplication>
#include <QTest>

using namespace kivora;
using namespace kivora::app;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Fixture
{
    explicit Fixture(HealthCheck health = {}, int duplicatesRemoved = 0)
        : source(new platform::ManualNetworkPathSource)
        , monitor(std::unique_ptr<platform::NetworkPathSource>(source))
        , bootstrap({.checkHealth = [this, health]() -> QCoro::Task<HealthCheck> {
                         ++healthChecks;
                         co_return health;
                     },
                     .cloudUpkeep = [this, duplicatesRemoved]() -> QCoro::Task<int> {
                         ++upkeepRuns;
                         co_return duplicatesRemoved;
                     },
                     .trimDiskCache = {}},
                    monitor, clock, AppLogger::shared())
    { }

    // The monitor takes reports in from the event loop.
    void report(bool satisfied)
    {
        source->report({.satisfied = satisfied});
        QCoreApplication::processEvents();
    }

    platform::ManualNetworkPathSource *source;
    NetworkMonitor monitor;
    platform::ManualClock clock;
    int healthChecks = 0;
    int upkeepRuns = 0;
    ServerBootstrap bootstrap;
};

} // namespace

class TestServerBootstrap : public QObject
{
    Q_OBJECT

private slots:
    void onlineStart_data()
    {
        QTest::addColumn<HealthCheck>("health");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("healthy, duplicates removed")
            << HealthCheck {} << 2
            << QStringList {u"[INFO] Server health check: OK"_s,
                            u"[INFO] Bootstrap removed 2 duplicate records"_s};
        QTest::newRow("backend down, nothing removed")
            << HealthCheck::serverStatus(503) << 0
            << QStringList {u"[WARNING] Server health check: FAILED — server may be unavailable"_s};
    }

    void onlineStart()
    {
        QFETCH(HealthCheck, health);
        QFETCH(int, removed);
        QFETCH(QStringList, lines);
        Fixture f(health, removed);
        f.report(true);
        const test::LogWatch watch;
        const auto wait = test::start(f.bootstrap.waitForNetwork(15s));
        QVERIFY(wait->done);
        const auto run = test::start(f.bootstrap.run());
        QTRY_VERIFY(run->done);
        QCOMPARE(watch.lines(), lines);
        QCOMPARE(f.upkeepRuns, 1);
    }

    void offlineStartDefersUntilConnected()
    {
        Fixture f({}, 1);
        const test::LogWatch watch;
        // No report yet: a monitor without a first status counts as offline.
        const auto wait = test::start(f.bootstrap.waitForNetwork(15s));
        f.clock.advance(14900ms);
        QVERIFY(!wait->done);
        f.clock.advance(100ms);
        QTRY_VERIFY(wait->done);
        const auto run = test::start(f.bootstrap.run());
        QTRY_VERIFY(run->done);
        QCOMPARE(watch.lines(),
                 (QStringList {u"[INFO] Network still unavailable after 15s wait — deferring "
                               "server bootstrap until connectivity is restored"_s,
                               u"[INFO] Network unavailable at startup — deferring server "
                               "bootstrap"_s}));
        QCOMPARE(f.healthChecks, 0);
        QCOMPARE(f.upkeepRuns, 0);

        f.report(false);
        f.report(true);
        QTRY_COMPARE(f.upkeepRuns, 1);
        f.report(false);
        f.report(true);
        QTest::qWait(10);
        QCOMPARE(f.upkeepRuns, 1);
        QCOMPARE(watch.lines().mid(2),
                 (QStringList {u"[INFO] Network restored — running deferred server bootstrap"_s,
                               u"[INFO] Bootstrap removed 1 duplicate records"_s}));
    }

    void networkArrivingDuringTheWaitEndsIt()
    {
        Fixture f;
        const auto wait = test::start(f.bootstrap.waitForNetwork(15s));
        f.clock.advance(1s);
        f.report(true);
        f.clock.advance(250ms);
        QTRY_VERIFY(wait->done);
    }
};

QTEST_GUILESS_MAIN(TestServerBootstrap)
#include "tst_serverbootstrap.moc"
