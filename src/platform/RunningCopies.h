#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kivora::platform {

// A process of this user that runs a given executable.
struct RunningCopy
{
    qint64 pid = 0;
    // The executable's path as the kernel reports it.
    QString executablePath;
    // When the process started, in clock ticks since boot; copies started in the same tick are
    // told apart by their process id.
    quint64 startTicks = 0;

    bool operator==(const RunningCopy &) const = default;
};

// Read from a process table laid out as /proc is (`processRoot`).
namespace RunningCopies {

// Every process owned by `uid` whose executable is `executablePath`, in the table's order.
QList<RunningCopy> find(const QString &processRoot, const QString &executablePath, uint uid);

// The process `pid`, or nothing when it is gone or cannot be read.
std::optional<RunningCopy> read(const QString &processRoot, qint64 pid);

// This process, from /proc.
RunningCopy self();

} // namespace RunningCopies
} // namespace kivora::platform
