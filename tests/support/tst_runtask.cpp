#include "support/RunTask.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

using namespace kivora::test;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> valueAfter(std::chrono::milliseconds wait, int value)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
    co_return value;
}

QCoro::Task<> failAfter(std::chrono::milliseconds wait)
{
    co_await valueAfter(wait, 0);
    throw std::logic_error("broken");
}

} // namespace

class TestRunTask : public QObject
{
    Q_OBJECT

private slots:
    void returnsValueOrRethrows()
    {
        QCOMPARE(runTask(valueAfter(0ms, 7)), 7);
        QCOMPARE(runTask(valueAfter(20ms, 8)), 8);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, runTask(failAfter(20ms)));
    }

    void givesUpAtItsLimit()
    {
        QVERIFY_THROWS_EXCEPTION(TaskTimedOut, runTask(valueAfter(300ms, 1), 50ms));
        // The abandoned task still ends on its own (and frees itself) later.
        QTest::qWait(400);
    }
};

QTEST_GUILESS_MAIN(TestRunTask)
#include "tst_runtask.moc"
