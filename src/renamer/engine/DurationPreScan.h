#pragma once

#include "renamer/engine/FilePair.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kivora {

namespace platform {
class Clock;
}

// The play length of one file of a batch against the user's minimum.
struct DurationPreScanResult
{
    FilePair files;
    bool passes = true; // always !belowMinimum
    // Absent when the file was still being written or no length could be read.
    std::optional<double> duration;
    bool belowMinimum = false; // a length was measured and it is under the minimum

    bool operator==(const DurationPreScanResult &) const = default;
};

// How long a file's size must stay the same before its length is believed: a download still in
// progress has a partial container.
inline constexpr std::chrono::seconds sizeStabilityWait {2};

// Measures every pair at once: each waits `sizeStabilityWait` on `clock`, then reads the length
// the container declares (through FFmpeg, else our Matroska reader) off the main thread. The
// results come in the order the measurements finish. Never fails: an unreadable, growing or
// unmeasurable file gets no duration and passes. `clock` must outlive the call.
QCoro::Task<QList<DurationPreScanResult>>
preScanDurations(QList<FilePair> pairs, double minimumSeconds, platform::Clock *clock);

// The play length of the file at `path` in seconds: the container's declared length when it is
// positive and finite, else the Matroska reader's; nothing when neither has one. Blocks on the
// file: call it off the main thread.
std::optional<double> measuredDuration(const QString &path) noexcept;

// Whole minutes, any started minute counting in full: "42m" under an hour, "1h 5m" from an hour.
// Values outside 0 ... INT_MAX minutes (and NaN) count as 0.
QString formatSecondsAsHoursAndMinutes(double seconds);

} // namespace kivora
