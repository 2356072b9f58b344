#include "platform/Clock.h"

#include "platform/SystemClock.h"

namespace kivora::platform {

QCoro::Task<bool> Clock::sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    if (token.isCancelled())
        co_return false;
    if (duration <= std::chrono::milliseconds::zero())
        co_return true;
    co_return co_await sleepFor(duration, std::move(token));
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace kivora::platform
