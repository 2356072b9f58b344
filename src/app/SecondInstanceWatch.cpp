#include "app/SecondInstanceWatch.h"

#include "core/AppLogger.h"
#include "platform/Clock.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::app::SecondInstanceWatch {

namespace {

const QString kWatchKey = u"second-instance-watch"_s;
constexpr std::chrono::seconds kCheckInterval {300};

bool startedBefore(const Instance &a, const Instance &b)
{
    return std::tie(a.startTicks, a.pid) < std::tie(b.startTicks, b.pid);
}

} // namespace

QString installedPath()
{
    return QStringLiteral(KIVORA_INSTALLED_PATH);
}

bool allowSecondCopy(const QProcessEnvironment &environment)
{
    return environment.contains(u"KIVO_ALLOW_SECOND_COPY"_s)
        && environment.value(u"KIVO_ALLOW_SECOND_COPY"_s) == u"1"_s;
}

bool shouldStepAside(const Instance &own, const QList<Instance> &others, bool allowSecondCopy)
{
    if (allowSecondCopy)
        return false;
    const QString installed = installedPath();
    const bool ownIsInstalled = own.executablePath == installed;
    return std::any_of(others.begin(), others.end(), [&](const Instance &other) {
        const bool otherIsInstalled = other.executablePath == installed;
        if (ownIsInstalled && !otherIsInstalled)
            return false;
        if (!ownIsInstalled && otherIsInstalled)
            return true;
        return startedBefore(other, own);
    });
}

QList<Instance> otherInstances()
{
    const Instance own = platform::RunningCopies::self();
    QList<Instance> others =
        platform::RunningCopies::find(u"/proc"_s, own.executablePath, ::getuid());
    others.removeIf([&own](const Instance &copy) { return copy.pid == own.pid; });
    return others;
}

bool anotherCopyIsRunning()
{
    static const bool running =
        shouldStepAside(platform::RunningCopies::self(), otherInstances(),
                        allowSecondCopy(QProcessEnvironment::systemEnvironment()));
    return running;
}

std::optional<QString> warningText(const QList<Instance> &others)
{
    if (others.isEmpty())
        return std::nullopt;
    QStringList entries;
    for (const Instance &other : others)
        entries.append(u"pid %1 (%2)"_s.arg(QString::number(other.pid), other.executablePath));
    const QString count = QString::number(others.size() + 1);
    return u"%1 copies of Kivora are running: this one plus %2. Every timer is per-process, so "
           "polls, heartbeats and server writes are happening %1x, and the caches in the shared "
           "container are last-writer-wins between them."_s.arg(count, entries.join(u", "_s));
}

QString rememberedValue(const QList<Instance> &others)
{
    QStringList pids;
    for (const Instance &other : others)
        pids.append(QString::number(other.pid));
    pids.sort();
    return pids.join(u',');
}

void checkOtherCopies(const QList<Instance> &others, AppLogger &logger)
{
    if (const std::optional<QString> warning = warningText(others)) {
        logger.logIfChanged(kWatchKey, rememberedValue(others), LogLevel::warning, *warning);
        return;
    }
    logger.logIfChanged(kWatchKey, u"alone"_s, LogLevel::info,
                        u"This is the only copy of Kivora running."_s);
}

QCoro::Task<> watchForOtherCopies(std::function<QList<Instance>()> listOthers,
                                  platform::Clock *clock, AppLogger *logger,
                                  platform::CancellationToken token)
{
    while (!token.isCancelled()) {
        checkOtherCopies(listOthers(), *logger);
        const bool slept = co_await clock->sleep(kCheckInterval, token);
        if (!slept)
            co_return;
    }
}

QString refusalText(const QString &ownPath)
{
    return u"Another copy of Kivora is already running, so this one (%1) starts no services and "
           "quits. Launch with KIVO_ALLOW_SECOND_COPY=1 to run both."_s.arg(ownPath);
}

} // namespace kivora::app::SecondInstanceWatch
