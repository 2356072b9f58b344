#include "platform/CancellationToken.h"
#include "platform/ManualClock.h"
#include "platform/SystemClock.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <optional>
#include <thread>

using namespace kivora::platform;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Wake
{
    QString label;
    std::chrono::nanoseconds at;
};

QCoro::Task<> sleepAndRecord(Clock *clock, std::chrono::milliseconds duration, QString label,
                             QList<Wake> *wakes)
{
    // g++ 12 miscompiles co_await inside an if or while condition.
    const bool completed = co_await clock->sleep(duration);
    if (completed)
        wakes->append({label, clock->monotonicNow()});
}

QCoro::Task<> sleepRepeatedly(Clock *clock, int times, std::chrono::milliseconds each, int *done)
{
    for (int i = 0; i < times; ++i) {
        const bool completed = co_await clock->sleep(each);
        if (!completed)
            co_return;
        ++*done;
    }
}

struct Outcome
{
    std::optional<bool> completed;
    QThread *resumedOn = nullptr;
};

QCoro::Task<> sleepAndReport(Clock *clock, std::chrono::milliseconds duration,
                             CancellationToken token, std::shared_ptr<Outcome> outcome)
{
    const bool completed = co_await clock->sleep(duration, std::move(token));
    outcome->resumedOn = QThread::currentThread();
    outcome->completed = completed;
}

} // namespace

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void manualClockWakesSleepersInDeadlineOrder()
    {
        ManualClock clock;
        const auto start = clock.monotonicNow();
        QList<Wake> wakes;
        auto a = sleepAndRecord(&clock, 30s, u"a"_s, &wakes);
        auto b = sleepAndRecord(&clock, 10s, u"b"_s, &wakes);
        auto c = sleepAndRecord(&clock, 20s, u"c"_s, &wakes);
        auto d = sleepAndRecord(&clock, 10s, u"d"_s, &wakes);
        QCOMPARE(clock.pendingSleepers(), 4);

        clock.advance(9999ms);
        QVERIFY(wakes.isEmpty());

        // Reaching a deadline is enough; equal deadlines wake in the order they went to sleep.
        clock.advance(1ms);
        QCOMPARE(wakes.size(), 2);
        QCOMPARE(wakes.at(0).label, u"b"_s);
        QCOMPARE(wakes.at(1).label, u"d"_s);
        QCOMPARE(clock.pendingSleepers(), 2);

        // One big step still wakes each sleeper at its own deadline, earliest first.
        clock.advance(1h);
        QCOMPARE(wakes.size(), 4);
        QCOMPARE(wakes.at(2).label, u"c"_s);
        QCOMPARE(wakes.at(2).at - start, 20s);
        QCOMPARE(wakes.at(3).label, u"a"_s);
        QCOMPARE(wakes.at(3).at - start, 30s);
        QCOMPARE(clock.monotonicNow() - start, 1h + 10s);
        QCOMPARE(clock.pendingSleepers(), 0);
        QVERIFY(a.isReady() && b.isReady() && c.isReady() && d.isReady());
    }

    void sleepStartedByAWokenSleeperWakesInTheSameStep()
    {
        ManualClock clock;
        int done = 0;
        auto loop = sleepRepeatedly(&clock, 3, 10s, &done);
        clock.advance(25s);
        QCOMPARE(done, 2);
        QCOMPARE(clock.pendingSleepers(), 1);
        clock.advance(5s);
        QCOMPARE(done, 3);
        QVERIFY(loop.isReady());
    }

    void wallClockSteppingBackDoesNotDelaySleepers()
    {
        ManualClock clock;
        QList<Wake> wakes;
        auto sleeper = sleepAndRecord(&clock, 60s, u"poll"_s, &wakes);

        const QDateTime earlier = ManualClock::defaultStart().addDays(-2);
        clock.setNow(earlier);
        QCOMPARE(clock.now(), earlier);
        clock.advance(60s);
        QCOMPARE(wakes.size(), 1);
        QCOMPARE(clock.now(), earlier.addSecs(60));
    }

    void cancellingEndsASleep_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("cancelFromAnotherThread");
        QTest::newRow("manual clock") << true << false;
        QTest::newRow("manual clock, cancelled from a worker") << true << true;
        QTest::newRow("system clock") << false << false;
        QTest::newRow("system clock, cancelled from a worker") << false << true;
    }

    void cancellingEndsASleep()
    {
        QFETCH(bool, manual);
        QFETCH(bool, cancelFromAnotherThread);
        ManualClock manualClock;
        Clock &clock = manual ? static_cast<Clock &>(manualClock) : Clock::system();

        CancellationSource source;
        const auto outcome = std::make_shared<Outcome>();
        auto sleeper = sleepAndReport(&clock, 1h, source.token(), outcome);
        QVERIFY(!outcome->completed);

        if (cancelFromAnotherThread)
            std::thread([&source] { source.cancel(); }).join();
        else
            source.cancel();
        if (manual)
            QCOMPARE(manualClock.pendingSleepers(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(outcome->completed.has_value(), 1000);
        QCOMPARE(*outcome->completed, false);
        QCOMPARE(outcome->resumedOn, QThread::currentThread());
        QVERIFY(sleeper.isReady());
    }

    void cancelledTokenEndsASleepAtOnce()
    {
        ManualClock clock;
        CancellationSource source;
        source.cancel();
        const auto outcome = std::make_shared<Outcome>();
        auto sleeper = sleepAndReport(&clock, 1s, source.token(), outcome);
        QCOMPARE(outcome->completed, std::optional<bool>(false));
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    void destroyingAManualClockEndsItsSleeps()
    {
        const auto outcome = std::make_shared<Outcome>();
        std::optional<QCoro::Task<>> sleeper;
        {
            ManualClock clock;
            sleeper = sleepAndReport(&clock, 1s, {}, outcome);
        }
        QCOMPARE(outcome->completed, std::optional<bool>(false));
    }

    void systemClockSleepsOnTheMonotonicClock()
    {
        Clock &clock = Clock::system();
        const auto before = clock.monotonicNow();
        const auto outcome = std::make_shared<Outcome>();
        auto sleeper = sleepAndReport(&clock, 20ms, {}, outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->completed.has_value(), 1000);
        QCOMPARE(*outcome->completed, true);
        QVERIFY(clock.monotonicNow() - before >= 20ms);
        QCOMPARE(clock.now().timeSpec(), Qt::UTC);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
