#include "platform/SleepWaiter.h"

#include <QThread>

namespace kivora::platform {

namespace {

// A receiver for queued resumptions that lives exactly as long as its thread. Tying it to one sleep
// instead would mean deleting a QObject from inside the event that it is handling.
QObject *threadAnchor()
{
    thread_local QObject anchor;
    return &anchor;
}

} // namespace

SleepWaiter::SleepWaiter()
    : m_thread(QThread::currentThread())
    , m_anchor(threadAnchor())
{ }

void SleepWaiter::wake(bool completed, Delivery delivery)
{
    std::coroutine_handle<> handle;
    {
        const QMutexLocker lock(&m_mutex);
        if (m_woken)
            return;
        m_woken = true;
        m_completed = completed;
        handle = m_handle;
    }
    // Not suspended yet: await_suspend() sees the outcome and does not suspend at all.
    if (!handle)
        return;
    if (delivery == Delivery::directOnSameThread && QThread::currentThread() == m_thread) {
        handle.resume();
        return;
    }
    // A null anchor means the sleeper's thread has ended; nothing can run the coroutine any more.
    if (QObject *anchor = m_anchor.data())
        QMetaObject::invokeMethod(
            anchor, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

CancellationSubscription SleepWaiter::endWhenCancelled(const std::shared_ptr<SleepWaiter> &waiter,
                                                       const CancellationToken &token)
{
    return token.onCancelled([waiter] { waiter->wake(false, Delivery::queued); });
}

bool SleepWaiter::isWoken() const
{
    const QMutexLocker lock(&m_mutex);
    return m_woken;
}

bool SleepWaiter::suspend(std::coroutine_handle<> handle)
{
    const QMutexLocker lock(&m_mutex);
    if (m_woken)
        return false;
    m_handle = handle;
    return true;
}

bool SleepWaiter::completed() const
{
    const QMutexLocker lock(&m_mutex);
    return m_completed;
}

} // namespace kivora::platform
