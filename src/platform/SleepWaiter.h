#pragma once

#include "platform/CancellationToken.h"

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

class QThread;

namespace kivora::platform {

// One suspended Clock sleep, shared by the clock, the cancellation callback and the sleeping
// coroutine (which awaits it). The first wake() decides the outcome and later ones do nothing, so
// a deadline and a cancellation racing each other resume the coroutine exactly once. It is always
// resumed on the thread that started the sleep: a wake from another thread, or one asked to be
// queued, goes through that thread's event loop.
class SleepWaiter
{
public:
    enum class Delivery {
        // Resume inside wake() when called on the sleeper's thread (ManualClock, timers).
        directOnSameThread,
        // Always resume from the event loop. Cancellation uses this: resuming inside cancel() would
        // let the coroutine finish and destroy the very callback that is still running.
        queued,
    };

    // Must be created on the thread of the coroutine that will await it.
    SleepWaiter();
    SleepWaiter(const SleepWaiter &) = delete;
    SleepWaiter &operator=(const SleepWaiter &) = delete;

    // Thread-safe. `completed` is what the awaiting coroutine receives.
    void wake(bool completed, Delivery delivery);
    // Wakes `waiter` with false, through the event loop, once `token` is cancelled. Keep the
    // subscription for as long as the sleep lasts.
    [[nodiscard]] static CancellationSubscription
    endWhenCancelled(const std::shared_ptr<SleepWaiter> &waiter, const CancellationToken &token);
    [[nodiscard]] bool isWoken() const;

    // co_await SleepWaiter::Awaiter(waiter): true when the sleep ran to its end, false when it was
    // cut short. Not an aggregate on purpose: g++ 12 destroys an aggregate temporary in a co_await
    // expression twice.
    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<SleepWaiter> waiter)
            : m_waiter(std::move(waiter))
        { }

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle) { return m_waiter->suspend(handle); }
        bool await_resume() const { return m_waiter->completed(); }

    private:
        std::shared_ptr<SleepWaiter> m_waiter;
    };

private:
    // False when already woken: the coroutine goes on without suspending.
    bool suspend(std::coroutine_handle<> handle);
    bool completed() const;

    mutable QMutex m_mutex;
    QThread *const m_thread;
    QPointer<QObject> m_anchor;
    std::coroutine_handle<> m_handle;
    bool m_woken = false;
    bool m_completed = false;
};

} // namespace kivora::platform
