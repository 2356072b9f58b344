#include "backend/NetworkMonitor.h"
#include "platform/Http.h"
#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

class TestNetworkMonitor : public QObject
{
    Q_OBJECT

    platform::ManualNetworkPathSource *path = nullptr;
    std::unique_ptr<NetworkMonitor> monitor;
    QStringList ran;

    // Reports `path` and waits until the monitor has taken it in.
    void report(bool satisfied, bool expensive = false)
    {
        QSignalSpy taken(monitor.get(), &NetworkMonitor::hasReceivedInitialStatusChanged);
        const bool first = !monitor->hasReceivedInitialStatus();
        path->report({.satisfied = satisfied, .expensive = expensive});
        if (first)
            QVERIFY(taken.wait(1000));
        QTRY_COMPARE(monitor->isConnected(), satisfied);
        QTRY_COMPARE(monitor->isExpensive(), expensive);
    }

    std::function<void()> work(const QString &name)
    {
        return [this, name] {
            ran.append(name);
        };
    }

private slots:
    // Qt's network thread winds an aborted transfer down after the request has ended: a process
    // that ends at once can leave its objects behind for the leak checker. Releasing the manager
    // joins that thread.
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void init()
    {
        auto source = std::make_unique<platform::ManualNetworkPathSource>();
        path = source.get();
        monitor = std::make_unique<NetworkMonitor>(std::move(source), 300ms);
        ran.clear();
    }

    void onlineButUnconfirmedBeforeTheFirstReport()
    {
        QVERIFY(monitor->isConnected());
        QVERIFY(!monitor->hasReceivedInitialStatus());
        QVERIFY(!monitor->isConfirmedConnected());

        monitor->whenConnected(work(u"a"_s));
        monitor->whenConnected(work(u"b"_s));
        QVERIFY(ran.isEmpty());

        report(true);
        QCOMPARE(ran, (QStringList {u"a"_s, u"b"_s}));
        QVERIFY(monitor->isConfirmedConnected());

        // Connected now: new work runs at once, and a repeated report runs nothing again.
        monitor->whenConnected(work(u"c"_s));
        QCOMPARE(ran, (QStringList {u"a"_s, u"b"_s, u"c"_s}));
        report(true, true);
        QCOMPARE(ran.size(), 3);
    }

    void queuedWorkWaitsForTheConnection()
    {
        report(false);
        monitor->whenConnected(work(u"a"_s));
        report(false);
        QVERIFY(ran.isEmpty());

        // Work queued by queued work finds the machine connected and runs at once.
        monitor->whenConnected([this] {
            ran.append(u"b"_s);
            monitor->whenConnected(work(u"c"_s));
        });
        report(true);
        QCOMPARE(ran, (QStringList {u"a"_s, u"b"_s, u"c"_s}));

        report(false);
        monitor->whenConnected(work(u"d"_s));
        QCOMPARE(ran.size(), 3);
        report(true);
        QCOMPARE(ran.size(), 4);
    }

    void systemSourceReportsAtStart()
    {
        // Without a network-information backend (as in CI) the one report says connected; with
        // one, it says what the system knows. Either way a first report comes.
        NetworkMonitor system(std::make_unique<platform::SystemNetworkPathSource>());
        QTRY_VERIFY(system.hasReceivedInitialStatus());
    }

    void serverReachability_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachable");

        QTest::newRow("200") << 200 << true;
        QTest::newRow("404 still answers") << 404 << true;
        QTest::newRow("499") << 499 << true;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("503") << 503 << false;
    }

    void serverReachability()
    {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        FakeHttpServer server;
        server.on("HEAD", u"/ping"_s).reply(status);

        QCOMPARE(runTask(monitor->isServerReachable(server.url(u"/ping"_s))), reachable);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().constFirst().method, "HEAD"_ba);

        const ConnectivityResult result =
            runTask(monitor->checkConnectivity(server.url(u"/ping"_s)));
        QCOMPARE(result.kind,
                 reachable ? ConnectivityResult::Kind::connected
                           : ConnectivityResult::Kind::serverUnreachable);
        QCOMPARE(result.isProblem(), !reachable);
    }

    void failedChecksAreLoggedAsUnreachable_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("prefix");

        QTest::newRow("no host") << QUrl(u"http:/ping"_s)
                                 << u"[WARNING] Server reachability check failed for unknown: "_s;
        QTest::newRow("not http") << QUrl(u"ftp://files.kivora.test/ping"_s)
                                  << u"[WARNING] Server reachability check failed for "_s;
    }

    void failedChecksAreLoggedAsUnreachable()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, prefix);
        const LogWatch log;

        QVERIFY(!runTask(monitor->isServerReachable(url)));
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.constFirst().startsWith(prefix), qPrintable(lines.constFirst()));
    }

    void silentServerTimesOut()
    {
        FakeHttpServer server;
        server.on("HEAD", u"/ping"_s).reply(200).delay(5s);
        QVERIFY(!runTask(monitor->isServerReachable(server.url(u"/ping"_s))));
    }

    // The time-out bounds the whole check: two answers that each come well within it still
    // take too long together.
    void slowRedirectChainTimesOut()
    {
        FakeHttpServer server;
        server.on("HEAD", u"/ping"_s).reply(302, {}, {{"Location", "/pong"}}).delay(200ms);
        server.on("HEAD", u"/pong"_s).reply(200).delay(200ms);

        QVERIFY(!runTask(monitor->isServerReachable(server.url(u"/ping"_s))));
    }

    void offlineSendsNothing()
    {
        FakeHttpServer server;
        report(false);

        QVERIFY(!runTask(monitor->isServerReachable(server.url(u"/ping"_s))));
        const ConnectivityResult result = runTask(monitor->checkConnectivity(server.url(u"/"_s)));
        QCOMPARE(result.kind, ConnectivityResult::Kind::noInternet);
        QCOMPARE(result.title(), u"No Internet Connection"_s);
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNetworkMonitor)
#include "tst_networkmonitor.moc"
