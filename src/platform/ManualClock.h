#pragma once

#include "platform/Clock.h"

#include <QMutex>

#include <map>
#include <memory>
#include <utility>

namespace kivora::platform {

class SleepWaiter;

// A clock for tests: time stands still until the test moves it.
//
// advance() moves the monotonic and the wall clock together and wakes every sleeper whose
// deadline it passes, in deadline order (in the order they went to sleep when deadlines are
// equal). Each sleeper is resumed inside advance() when it sleeps on the calling thread, and sees
// now() and monotonicNow() at its own deadline. setNow() only sets the wall clock, which may step
// back; sleepers count monotonic time and do not notice. A cancelled sleep ends from the event
// loop, as with the real clock. Thread-safe.
class ManualClock final : public Clock
{
public:
    // 2025-01-01T00:00:00Z
    static QDateTime defaultStart();

    explicit ManualClock(const QDateTime &start = defaultStart());
    // Sleeps still pending end as if cancelled.
    ~ManualClock() override;

    [[nodiscard]] QDateTime now() const override;
    // Starts at an arbitrary non-zero point, like a real monotonic clock.
    [[nodiscard]] std::chrono::nanoseconds monotonicNow() const override;

    // A negative step is refused (monotonic time never goes back).
    void advance(std::chrono::nanoseconds by);
    void setNow(const QDateTime &wallClock);

    // Sleeps started and not yet ended by time or cancellation.
    [[nodiscard]] int pendingSleepers() const;

protected:
    QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration,
                               CancellationToken token) override;

private:
    // Keyed by (deadline, arrival) so iteration order is the wake order.
    using SleeperKey = std::pair<std::chrono::nanoseconds, quint64>;

    std::shared_ptr<SleepWaiter> takeDueSleeper(std::chrono::nanoseconds until);

    mutable QMutex m_mutex;
    std::chrono::nanoseconds m_monotonic;
    // now() is m_wallAnchor plus the monotonic time passed since m_wallAnchoredAt.
    QDateTime m_wallAnchor;
    std::chrono::nanoseconds m_wallAnchoredAt;
    quint64 m_arrivals = 0;
    std::map<SleeperKey, std::shared_ptr<SleepWaiter>> m_sleepers;
};

} // namespace kivora::platform
