#include "platform/Clock.h"

#include "platform/SystemClock.h"

namespace kivora::platform {

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace kivora::platform
