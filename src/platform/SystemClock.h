#pragma once

#include "platform/Clock.h"

namespace kivora::platform {

// The real clock: the system time for now(); for monotonicNow() a clock that keeps counting while
// the machine is suspended (CLOCK_BOOTTIME on Linux), so a cool-down is not stretched by a night
// of sleep; a precise QTimer for sleeps, so a sleeping thread needs a running event loop.
// Thread-safe.
class SystemClock final : public Clock
{
public:
    [[nodiscard]] QDateTime now() const override;
    [[nodiscard]] std::chrono::nanoseconds monotonicNow() const override;

protected:
    QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration,
                               CancellationToken token) override;
};

} // namespace kivora::platform
