#pragma once

#include "platform/CancellationToken.h"
#include "platform/RunningCopies.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivora {
class AppLogger;
namespace platform {
class Clock;
}
} // namespace kivora

namespace kivora::app {

// Every timer is per process: two running copies would poll and write to the servers twice and
// overwrite each other's caches. So a copy decides once, at start, whether it steps aside for
// another running copy of this user, and the log records how many copies run.
namespace SecondInstanceWatch {

using Instance = platform::RunningCopy;

// Where a package installs the executable (a build setting).
QString installedPath();

// KIVO_ALLOW_SECOND_COPY exactly "1" lets a second copy run.
bool allowSecondCopy(const QProcessEnvironment &environment);

// Whether `own` steps aside for one of `others`. The installed copy gives way only to another
// installed copy; a copy run from anywhere else gives way to the installed one and to any other.
// Of two copies that would each give way to the other, the one started first (start time, then
// process id) runs, so copies started together never both step aside.
bool shouldStepAside(const Instance &own, const QList<Instance> &others, bool allowSecondCopy);

// This user's other running copies of this executable.
QList<Instance> otherInstances();

// The decision for this process, made on first use and kept.
bool anotherCopyIsRunning();

// The warning about `others`, or nothing when there are none.
std::optional<QString> warningText(const QList<Instance> &others);

// What the check remembers about `others`: their process ids in text order, joined with ",".
QString rememberedValue(const QList<Instance> &others);

// Logs the warning when the set of other copies changed, or "This is the only copy of Kivora
// running." once after they are gone (and at the first check).
void checkOtherCopies(const QList<Instance> &others, AppLogger &logger);

// Checks right away and then every 300 s until `token` is cancelled; `clock` and `logger` must
// outlive it.
QCoro::Task<> watchForOtherCopies(std::function<QList<Instance>()> listOthers,
                                  platform::Clock *clock, AppLogger *logger,
                                  platform::CancellationToken token = {});

// The warning of a copy that starts no services because another one runs.
QString refusalText(const QString &ownPath);

} // namespace SecondInstanceWatch
} // namespace kivora::app
