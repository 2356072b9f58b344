#include "platform/SystemClock.h"

#include "platform/SleepWaiter.h"

#include <QTimer>

#include <memory>

#ifdef Q_OS_LINUX
#include <time.h>
#endif

namespace kivora::platform {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::chrono::nanoseconds SystemClock::monotonicNow() const
{
#ifdef Q_OS_LINUX
    timespec ts {};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
#endif
    return std::chrono::steady_clock::now().time_since_epoch();
}

QCoro::Task<bool> SystemClock::sleepFor(std::chrono::milliseconds duration, CancellationToken token)
{
    const auto waiter = std::make_shared<SleepWaiter>();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer,
                     [waiter] { waiter->wake(true, SleepWaiter::Delivery::directOnSameThread); });
    const auto subscription = SleepWaiter::endWhenCancelled(waiter, token);
    timer.start(duration);
    co_return co_await SleepWaiter::Awaiter(waiter);
}

} // namespace kivora::platform
