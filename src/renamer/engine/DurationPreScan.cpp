#include "renamer/engine/DurationPreScan.h"

#include "media/AudioDecoder.h"
#include "media/MatroskaTrackParser.h"
#include "platform/Clock.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

std::optional<qint64> fileSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

DurationPreScanResult judged(const FilePair &pair, std::optional<double> length,
                             double minimumSeconds)
{
    DurationPreScanResult result {pair, true, length, false};
    if (length) {
        result.belowMinimum = *length < minimumSeconds;
        result.passes = !result.belowMinimum;
    }
    return result;
}

QCoro::Task<> probe(FilePair pair, double minimumSeconds, platform::Clock *clock,
                    std::shared_ptr<QList<DurationPreScanResult>> finished)
{
    const QString path = pair.fileURL.toLocalFile();
    const std::optional<qint64> sizeBefore = fileSize(path);
    if (!sizeBefore) {
        finished->append(judged(pair, std::nullopt, minimumSeconds));
        co_return;
    }
    co_await clock->sleep(sizeStabilityWait);
    const std::optional<qint64> sizeAfter = fileSize(path);
    if (sizeAfter != sizeBefore) {
        finished->append(judged(pair, std::nullopt, minimumSeconds));
        co_return;
    }
    auto measuring = QtConcurrent::run([path] { return measuredDuration(path); });
    const std::optional<double> length = co_await measuring;
    finished->append(judged(pair, length, minimumSeconds));
}

} // namespace

QCoro::Task<QList<DurationPreScanResult>>
preScanDurations(QList<FilePair> pairs, double minimumSeconds, platform::Clock *clock)
{
    auto finished = std::make_shared<QList<DurationPreScanResult>>();
    // Tasks start at once, so every probe's wait runs side by side.
    std::vector<QCoro::Task<>> probes;
    probes.reserve(pairs.size());
    for (const FilePair &pair : std::as_const(pairs))
        probes.push_back(probe(pair, minimumSeconds, clock, finished));
    for (QCoro::Task<> &running : probes)
        co_await std::move(running);
    co_return QList<DurationPreScanResult>(*finished);
}

std::optional<double> measuredDuration(const QString &path) noexcept
{
    try {
        const std::optional<double> declared = AudioDecoder::declaredDuration(path);
        if (declared && std::isfinite(*declared) && *declared > 0)
            return declared;
        // Some Matroska files FFmpeg cannot time (or times as 0) still carry their length.
        const std::optional<double> matroska = MatroskaTrackParser::duration(path);
        if (matroska && std::isfinite(*matroska) && *matroska > 0)
            return matroska;
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

QString formatSecondsAsHoursAndMinutes(double seconds)
{
    const double minutes = std::ceil(seconds / 60);
    const int total =
        minutes >= 0 && minutes <= double(std::numeric_limits<int>::max()) ? int(minutes) : 0;
    if (total < 60)
        return QString::number(total) + u'm';
    return u"%1h %2m"_s.arg(QString::number(total / 60), QString::number(total % 60));
}

} // namespace kivora
