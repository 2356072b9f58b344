#pragma once

#include "platform/CancellationToken.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace kivora::platform {

// The time source of every service, so tests can drive time with ManualClock instead of waiting.
//
// now() is the wall clock: use it for times that are shown or stored. monotonicNow() never goes
// back and ignores changes to the system time: use it for in-memory deadlines (bans, cool-downs,
// back-off), so a wall clock stepping back cannot lock anything out.
class Clock
{
public:
    Clock() = default;
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    virtual ~Clock() = default;

    // The process-wide real clock.
    static Clock &system();

    // Wall-clock time, in UTC.
    [[nodiscard]] virtual QDateTime now() const = 0;
    // Time since an arbitrary fixed point; only differences between two readings mean anything.
    [[nodiscard]] virtual std::chrono::nanoseconds monotonicNow() const = 0;

    // Suspends the calling coroutine for `duration` of monotonic time. Answers true when the full
    // time has passed and false, promptly and without an error, when `token` is or becomes
    // cancelled. The coroutine resumes on the thread that started the sleep; a duration of zero or
    // less ends at once.
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancellationToken token = {});

protected:
    // Only called with a positive duration and a token not cancelled yet.
    virtual QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration,
                                       CancellationToken token) = 0;
};

} // namespace kivora::platform
