#include "core/AsyncSemaphore.h"

#include "platform/SleepWaiter.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace kivora {

using platform::SleepWaiter;

struct AsyncSemaphore::State
{
    explicit State(int permits)
        : limit(permits)
        , count(permits)
    { }

    const int limit;
    mutable std::mutex mutex;
    int count;
    std::deque<std::shared_ptr<SleepWaiter>> waiters; // oldest first

    // Takes `waiter` out of the queue. False when it is no longer there: signal() already handed
    // it a permit, which it keeps.
    bool withdraw(const SleepWaiter *waiter)
    {
        const std::lock_guard lock(mutex);
        const auto it = std::find_if(waiters.begin(), waiters.end(),
                                     [waiter](const auto &w) { return w.get() == waiter; });
        if (it == waiters.end())
            return false;
        waiters.erase(it);
        return true;
    }
};

namespace {

// A waiter that has left the queue is always resumed through its own thread's event loop: the
// caller of signal() or cancel() must not run the waiter's code. SleepWaiter also knows when that
// thread has ended, so nothing is posted to an object that no longer exists.
void resume(const std::shared_ptr<SleepWaiter> &waiter, bool granted)
{
    waiter->wake(granted, SleepWaiter::Delivery::queued);
}

} // namespace

AsyncSemaphore::AsyncSemaphore(int limit)
    : m_state(std::make_shared<State>(std::max(limit, 0)))
{ }

AsyncSemaphore::~AsyncSemaphore()
{
    std::deque<std::shared_ptr<SleepWaiter>> left;
    {
        const std::lock_guard lock(m_state->mutex);
        left.swap(m_state->waiters);
    }
    for (const auto &waiter : left)
        resume(waiter, false);
}

QCoro::Task<bool> AsyncSemaphore::wait(platform::CancellationToken token)
{
    // The frame holds the state, so a semaphore destroyed meanwhile leaves nothing dangling.
    const std::shared_ptr<State> state = m_state;
    const auto waiter = std::make_shared<SleepWaiter>();
    enum class Outcome { granted, refused, queued };
    Outcome outcome = Outcome::queued;
    {
        const std::lock_guard lock(state->mutex);
        if (state->count > 0) {
            --state->count;
            outcome = Outcome::granted;
        } else if (token.isCancelled()) {
            outcome = Outcome::refused;
        } else {
            state->waiters.push_back(waiter);
        }
    }
    if (outcome != Outcome::queued)
        co_return outcome == Outcome::granted;

    // Subscribed after queueing, outside the lock: a cancellation that comes in between runs the
    // callback at once, which finds the waiter queued and takes it out. A wake that comes before
    // the suspension below is kept by the waiter, which then does not suspend at all.
    const platform::CancellationSubscription subscription =
        token.onCancelled([weakState = std::weak_ptr(state), waiter] {
            if (const auto alive = weakState.lock(); alive && alive->withdraw(waiter.get()))
                resume(waiter, false);
        });
    const bool granted = co_await SleepWaiter::Awaiter(waiter);
    co_return granted;
}

void AsyncSemaphore::signal()
{
    std::shared_ptr<SleepWaiter> next;
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->waiters.empty()) {
            if (m_state->count < m_state->limit)
                ++m_state->count;
            return;
        }
        next = std::move(m_state->waiters.front());
        m_state->waiters.pop_front();
    }
    resume(next, true); // the permit passes straight to the waiter; count stays
}

int AsyncSemaphore::limit() const
{
    return m_state->limit;
}

int AsyncSemaphore::available() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->count;
}

int AsyncSemaphore::waiting() const
{
    const std::lock_guard lock(m_state->mutex);
    return int(m_state->waiters.size());
}

} // namespace kivora
