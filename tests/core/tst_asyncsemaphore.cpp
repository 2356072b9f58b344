#include "core/AsyncSemaphore.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace kivora;
using kivora::platform::CancellationSource;
using kivora::platform::CancellationToken;

namespace {

// One waiting coroutine: what it got, how often it was resumed, and on which thread.
struct Waiting
{
    std::optional<bool> result;
    int resumptions = 0;
    QThread *thread = nullptr;
};

QCoro::Task<> acquire(AsyncSemaphore &semaphore, Waiting &waiting, CancellationToken token = {})
{
    const bool got = co_await semaphore.wait(token);
    waiting.result = got;
    ++waiting.resumptions;
    waiting.thread = QThread::currentThread();
}

} // namespace

class TestAsyncSemaphore : public QObject
{
    Q_OBJECT

private slots:
    void thirdCallerWaitsForASignal()
    {
        AsyncSemaphore semaphore(2);
        Waiting a, b, c;
        acquire(semaphore, a);
        acquire(semaphore, b);
        acquire(semaphore, c);
        QCOMPARE(a.result, true);
        QCOMPARE(b.result, true);
        QCOMPARE(c.result, std::nullopt);
        QCOMPARE(semaphore.available(), 0);
        QCOMPARE(semaphore.waiting(), 1);

        semaphore.signal();
        QCOMPARE(c.result, std::nullopt); // resumed through the event loop, not inside signal()
        QTRY_COMPARE(c.result, true);
        QCOMPARE(semaphore.available(), 0); // the permit went straight to the waiter

        // Surplus signals never raise the count above the limit.
        for (int i = 0; i < 4; ++i)
            semaphore.signal();
        QCOMPARE(semaphore.available(), 2);
    }

    void cancelledWaiterLeavesTheQueue()
    {
        AsyncSemaphore semaphore(1);
        Waiting holder, first, second;
        CancellationSource cancelFirst;
        acquire(semaphore, holder);
        acquire(semaphore, first, cancelFirst.token());
        acquire(semaphore, second);

        cancelFirst.cancel();
        QTRY_COMPARE(first.result, false);
        QCOMPARE(semaphore.waiting(), 1);

        semaphore.signal();
        QTRY_COMPARE(second.result, true);
        QCOMPARE(semaphore.available(), 0);
        QCOMPARE(first.resumptions, 1);

        // Cancelling after the permit came changes nothing: it is kept until signal().
        CancellationSource late;
        Waiting third;
        acquire(semaphore, third, late.token());
        semaphore.signal();
        QTRY_COMPARE(third.result, true);
        late.cancel();
        QCoreApplication::processEvents();
        QCOMPARE(third.resumptions, 1);
        QCOMPARE(semaphore.available(), 0);
    }

    void alreadyCancelledCallerGetsNoWaitingPermit()
    {
        AsyncSemaphore semaphore(1);
        CancellationSource cancelled;
        cancelled.cancel();

        Waiting free, blocked;
        acquire(semaphore, free, cancelled.token());
        QCOMPARE(free.result, true); // a free permit is taken all the same
        acquire(semaphore, blocked, cancelled.token());
        QCOMPARE(blocked.result, false);
        QCOMPARE(semaphore.waiting(), 0);
    }

    void waitersAreServedInArrivalOrder()
    {
        AsyncSemaphore semaphore(1);
        Waiting holder;
        acquire(semaphore, holder);
        std::vector<int> served;
        const auto queued = [&](int index) -> QCoro::Task<> {
            co_await semaphore.wait();
            served.push_back(index);
        };
        for (int i = 0; i < 5; ++i)
            queued(i);
        for (int i = 0; i < 5; ++i)
            semaphore.signal();
        QTRY_COMPARE(served.size(), 5u);
        QCOMPARE(served, (std::vector<int> {0, 1, 2, 3, 4}));
    }

    void destroyedSemaphoreReleasesItsWaiters()
    {
        Waiting holder, waiter;
        {
            AsyncSemaphore semaphore(1);
            acquire(semaphore, holder);
            acquire(semaphore, waiter);
        }
        QTRY_COMPARE(waiter.result, false);
    }

    // A coroutine still waiting when its thread ends can never run again; handing it a permit
    // must not touch anything of that thread, which is gone.
    void waiterWhoseThreadEndedIsLeftAlone()
    {
        AsyncSemaphore semaphore(1);
        Waiting holder, orphan;
        acquire(semaphore, holder);
        std::thread([&semaphore, &orphan] {
#if defined(__SANITIZE_ADDRESS__)
            // The orphan's frame is never freed: nothing can resume it any more.
            const __lsan::ScopedDisabler keepFrameOutOfLeakReport;
#endif
            acquire(semaphore, orphan);
        }).join();
        QCOMPARE(semaphore.waiting(), 1);

        semaphore.signal();
        QCoreApplication::processEvents();
        QCOMPARE(orphan.resumptions, 0);
        QCOMPARE(semaphore.waiting(), 0);
    }

    // Signals and cancellations from other threads race each other and the queue; whoever
    // takes a waiter first decides, and each waiter is resumed once, on its own thread.
    void racingSignalsAndCancellations()
    {
        constexpr int count = 200;
        AsyncSemaphore semaphore(1);
        Waiting holder;
        acquire(semaphore, holder);

        std::vector<Waiting> waiters(count);
        std::vector<std::unique_ptr<CancellationSource>> sources;
        for (int i = 0; i < count; ++i) {
            sources.push_back(std::make_unique<CancellationSource>());
            acquire(semaphore, waiters[i], sources.back()->token());
        }
        QCOMPARE(semaphore.waiting(), count);

        // Half the waiters are cancelled while half as many signals come in; a cancellation
        // that comes too late takes nothing, so every signal finds a waiter.
        std::thread canceller([&] {
            for (int i = 0; i < count; i += 2)
                sources[i]->cancel();
        });
        std::thread signaller([&] {
            for (int i = 0; i < count / 2; ++i)
                semaphore.signal();
        });
        canceller.join();
        signaller.join();

        for (auto &source : sources)
            source->cancel(); // release whoever is left
        QTRY_VERIFY(std::all_of(waiters.begin(), waiters.end(),
                                [](const Waiting &w) { return w.resumptions > 0; }));

        int granted = 0;
        for (int i = 0; i < count; ++i) {
            QCOMPARE(waiters[i].resumptions, 1);
            QCOMPARE(waiters[i].thread, QThread::currentThread());
            granted += *waiters[i].result ? 1 : 0;
        }
        QCOMPARE(granted, count / 2);
        QCOMPARE(semaphore.available(), 0);
        QCOMPARE(semaphore.waiting(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAsyncSemaphore)
#include "tst_asyncsemaphore.moc"
