#include "platform/ManualClock.h"

#include "platform/SleepWaiter.h"

#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>

namespace kivora::platform {

namespace {
Q_LOGGING_CATEGORY(lcClock, "kivora.platform.clock")

constexpr std::chrono::nanoseconds kMonotonicStart = std::chrono::hours(1);
} // namespace

QDateTime ManualClock::defaultStart()
{
    return QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
}

ManualClock::ManualClock(const QDateTime &start)
    : m_monotonic(kMonotonicStart)
    , m_wallAnchor(start.toUTC())
    , m_wallAnchoredAt(kMonotonicStart)
{ }

ManualClock::~ManualClock()
{
    // A coroutine left suspended would never free its frame; end each sleep instead. One woken
    // here may start another sleep, so drain until none is left.
    for (;;) {
        std::map<SleeperKey, std::shared_ptr<SleepWaiter>> sleepers;
        {
            const QMutexLocker lock(&m_mutex);
            sleepers.swap(m_sleepers);
        }
        if (sleepers.empty())
            break;
        for (const auto &[key, waiter] : sleepers)
            waiter->wake(false, SleepWaiter::Delivery::directOnSameThread);
    }
}

QDateTime ManualClock::now() const
{
    const QMutexLocker lock(&m_mutex);
    const auto sinceAnchor =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_monotonic - m_wallAnchoredAt);
    return m_wallAnchor.addMSecs(sinceAnchor.count());
}

std::chrono::nanoseconds ManualClock::monotonicNow() const
{
    const QMutexLocker lock(&m_mutex);
    return m_monotonic;
}

void ManualClock::advance(std::chrono::nanoseconds by)
{
    if (by < std::chrono::nanoseconds::zero()) {
        qCWarning(lcClock) << "ManualClock cannot go back in time; ignoring a step of" << by.count()
                           << "ns";
        return;
    }
    std::chrono::nanoseconds target;
    {
        const QMutexLocker lock(&m_mutex);
        target = m_monotonic + by;
    }
    // Wake one sleeper at a time without holding the lock: the woken coroutine runs right here and
    // may read the clock or sleep again (a deadline that still falls within this step wakes too).
    while (const auto waiter = takeDueSleeper(target))
        waiter->wake(true, SleepWaiter::Delivery::directOnSameThread);

    const QMutexLocker lock(&m_mutex);
    m_monotonic = std::max(m_monotonic, target);
}

std::shared_ptr<SleepWaiter> ManualClock::takeDueSleeper(std::chrono::nanoseconds until)
{
    const QMutexLocker lock(&m_mutex);
    for (auto it = m_sleepers.begin(); it != m_sleepers.end();) {
        const auto deadline = it->first.first;
        if (deadline > until)
            return nullptr;
        auto waiter = std::move(it->second);
        it = m_sleepers.erase(it);
        // Ended by a cancellation already; just forget it.
        if (waiter->isWoken())
            continue;
        m_monotonic = std::max(m_monotonic, deadline);
        return waiter;
    }
    return nullptr;
}

void ManualClock::setNow(const QDateTime &wallClock)
{
    const QMutexLocker lock(&m_mutex);
    m_wallAnchor = wallClock.toUTC();
    m_wallAnchoredAt = m_monotonic;
}

int ManualClock::pendingSleepers() const
{
    const QMutexLocker lock(&m_mutex);
    return int(std::count_if(m_sleepers.begin(), m_sleepers.end(),
                             [](const auto &entry) { return !entry.second->isWoken(); }));
}

QCoro::Task<bool> ManualClock::sleepFor(std::chrono::milliseconds duration, CancellationToken token)
{
    const auto waiter = std::make_shared<SleepWaiter>();
    {
        const QMutexLocker lock(&m_mutex);
        m_sleepers.emplace(SleeperKey {m_monotonic + duration, m_arrivals++}, waiter);
    }
    const auto subscription = SleepWaiter::endWhenCancelled(waiter, token);
    co_return co_await SleepWaiter::Awaiter(waiter);
}

} // namespace kivora::platform
