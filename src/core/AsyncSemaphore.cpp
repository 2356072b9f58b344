#include "core/AsyncSemaphore.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <mutex>

namespace kivora {

namespace {

// An object living on the calling thread, so work can be queued to that thread's event loop.
QObject *threadContext()
{
    thread_local const std::unique_ptr<QObject> context = std::make_unique<QObject>();
    return context.get();
}

struct Waiter
{
    std::coroutine_handle<> handle;
    QObject *context = nullptr; // the waiting coroutine's thread
    bool result = false;
    platform::CancellationSubscription subscription;
};

// Resumes a waiter that has left the queue. Never inline: the caller of signal() or of
// cancel() must not run the waiter's code, and the waiter belongs to its own thread.
void resume(const std::shared_ptr<Waiter> &waiter, bool result)
{
    waiter->result = result;
    QMetaObject::invokeMethod(
        waiter->context, [waiter] { waiter->handle.resume(); }, Qt::QueuedConnection);
}

} // namespace

struct AsyncSemaphore::State
{
    explicit State(int permits)
        : limit(permits)
        , count(permits)
    { }

    const int limit;
    mutable std::mutex mutex;
    int count;
    std::deque<std::shared_ptr<Waiter>> waiters; // oldest first

    void cancel(const Waiter *waiter)
    {
        std::shared_ptr<Waiter> found;
        {
            const std::lock_guard lock(mutex);
            const auto it = std::find_if(waiters.begin(), waiters.end(),
                                         [waiter](const auto &w) { return w.get() == waiter; });
            // Not queued: signal() already handed it a permit, which it keeps.
            if (it == waiters.end())
                return;
            found = std::move(*it);
            waiters.erase(it);
        }
        resume(found, false);
    }
};

class AsyncSemaphore::Acquire
{
public:
    Acquire(std::shared_ptr<State> state, platform::CancellationToken token)
        : m_state(std::move(state))
        , m_token(std::move(token))
        , m_waiter(std::make_shared<Waiter>())
    { }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        m_waiter->handle = handle;
        m_waiter->context = threadContext();
        {
            const std::lock_guard lock(m_state->mutex);
            if (m_state->count > 0) {
                --m_state->count;
                m_waiter->result = true;
                return false;
            }
            if (m_token.isCancelled())
                return false; // result stays false
            m_state->waiters.push_back(m_waiter);
        }
        // Subscribed after queueing, outside the lock: a cancellation that comes in between
        // runs the callback at once, which finds the waiter queued and takes it out. Either
        // way the resumption is posted, so it cannot run before this function returns.
        m_waiter->subscription =
            m_token.onCancelled([weakState = std::weak_ptr(m_state), waiter = m_waiter.get()] {
                if (const auto state = weakState.lock())
                    state->cancel(waiter);
            });
        return true;
    }

    bool await_resume()
    {
        m_waiter->subscription = {};
        return m_waiter->result;
    }

private:
    std::shared_ptr<State> m_state;
    platform::CancellationToken m_token;
    std::shared_ptr<Waiter> m_waiter;
};

AsyncSemaphore::AsyncSemaphore(int limit)
    : m_state(std::make_shared<State>(std::max(limit, 0)))
{ }

AsyncSemaphore::~AsyncSemaphore()
{
    std::deque<std::shared_ptr<Waiter>> left;
    {
        const std::lock_guard lock(m_state->mutex);
        left.swap(m_state->waiters);
    }
    for (const auto &waiter : left)
        resume(waiter, false);
}

QCoro::Task<bool> AsyncSemaphore::wait(platform::CancellationToken token)
{
    // The awaiter holds the state, so a semaphore destroyed meanwhile leaves nothing dangling.
    co_return co_await Acquire(m_state, std::move(token));
}

void AsyncSemaphore::signal()
{
    std::shared_ptr<Waiter> next;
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
