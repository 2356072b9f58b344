#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kivora::AudioLanguageDetector {

enum class DetectionSource { transcribeAPI };

// How a result's source is named in log lines.
QString detectionSourceLabel(DetectionSource source);

struct DetectionResult
{
    QString language; // as the detection service returned it
    float confidence = 0;
    DetectionSource source = DetectionSource::transcribeAPI;

    bool operator==(const DetectionResult &) const = default;
};

// "<path>|<size>|<modification seconds>|<track>": a file that is replaced or rewritten gets a
// new key, so a remembered answer never outlives the file it was found for. Nothing when the
// file's size or modification time cannot be read.
std::optional<QString> detectionCacheKey(const QString &filePath, qint64 trackNumber);

// The process-wide memory of detected languages per file and track. It holds at most 500
// entries and is emptied whole when full: detection is rare, and a wipe is cheaper to reason
// about than an eviction order.
void storeCachedResult(const DetectionResult &result, const QString &filePath, qint64 trackNumber);
std::optional<DetectionResult> cachedResult(const QString &filePath, qint64 trackNumber);

using SampleDetection = std::function<QCoro::Task<std::optional<DetectionResult>>(double)>;

// Detects the spoken language at each time point (seconds), one sample after another, and stops
// early once one language holds a strict majority of all planned samples. Otherwise the most
// votes win, and a tie goes to the language whose latest sample came later. The result is the
// winner's latest sample; nothing when there are no time points or every sample failed.
QCoro::Task<std::optional<DetectionResult>> voteAcrossSamples(QList<double> timePoints,
                                                              SampleDetection detect);

} // namespace kivora::AudioLanguageDetector
