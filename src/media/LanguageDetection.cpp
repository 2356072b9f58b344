#include "media/LanguageDetection.h"

#include "core/AppLogger.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::AudioLanguageDetector {

namespace {

constexpr qsizetype detectionCacheCapacity = 500;

struct DetectionCache
{
    QMutex mutex;
    QHash<QString, DetectionResult> entries;
};

DetectionCache &detectionCache()
{
    static DetectionCache cache;
    return cache;
}

QString wholeSeconds(double seconds)
{
    return QString::number(seconds, 'f', 0);
}

QString percent(float confidence)
{
    return QString::number(double(confidence * 100.0f), 'f', 0);
}

struct IndexedResult
{
    DetectionResult result;
    qsizetype sampleIndex = 0;
};

struct Tally
{
    QString language;
    qsizetype count = 0;
    float totalConfidence = 0;
    DetectionResult bestResult;
    qsizetype latestSampleIndex = 0;
};

} // namespace

QString detectionSourceLabel(DetectionSource source)
{
    switch (source) {
    case DetectionSource::transcribeAPI:
        break;
    }
    return u"GPT-Transcribe API (cloud)"_s;
}

std::optional<QString> detectionCacheKey(const QString &filePath, qint64 trackNumber)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(filePath).constData(), &status) != 0)
        return std::nullopt;
    const double modified = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
    QString modifiedText = QString::number(modified, 'f', QLocale::FloatingPointShortest);
    if (!modifiedText.contains(u'.'))
        modifiedText += u".0"_s;
    return u"%1|%2|%3|%4"_s.arg(filePath, QString::number(qint64(status.st_size)), modifiedText,
                                QString::number(trackNumber));
}

void storeCachedResult(const DetectionResult &result, const QString &filePath, qint64 trackNumber)
{
    const auto key = detectionCacheKey(filePath, trackNumber);
    if (!key)
        return;
    DetectionCache &cache = detectionCache();
    const QMutexLocker locker(&cache.mutex);
    if (cache.entries.size() >= detectionCacheCapacity)
        cache.entries.clear();
    cache.entries.insert(*key, result);
}

std::optional<DetectionResult> cachedResult(const QString &filePath, qint64 trackNumber)
{
    const auto key = detectionCacheKey(filePath, trackNumber);
    if (!key)
        return std::nullopt;
    DetectionCache &cache = detectionCache();
    const QMutexLocker locker(&cache.mutex);
    const auto found = cache.entries.constFind(*key);
    if (found == cache.entries.cend())
        return std::nullopt;
    return *found;
}

QCoro::Task<std::optional<DetectionResult>> voteAcrossSamples(QList<double> timePoints,
                                                              SampleDetection detect)
{
    AppLogger &log = AppLogger::shared();
    const qsizetype planned = timePoints.size();
    QList<IndexedResult> successes;
    for (qsizetype i = 0; i < planned; ++i) {
        const double time = timePoints.at(i);
        const std::optional<DetectionResult> result = co_await detect(time);
        if (!result) {
            log.warning(u"Language detection: sample %1/%2 at %3s → failed"_s.arg(
                QString::number(i + 1), QString::number(planned), wholeSeconds(time)));
            continue;
        }
        successes.append(IndexedResult {*result, i});
        log.info(u"Language detection: sample %1/%2 at %3s → '%4' (%5%)"_s.arg(
            QString::number(i + 1), QString::number(planned), wholeSeconds(time), result->language,
            percent(result->confidence)));

        // A strict majority of the planned samples cannot be overturned by the rest.
        const auto agreeing =
            std::count_if(successes.cbegin(), successes.cend(), [&](const IndexedResult &success) {
                return success.result.language == result->language;
            });
        if (2 * agreeing > planned && i + 1 < planned) {
            log.info(u"Language detection: '%1' has %2 of %3, remaining samples skipped"_s.arg(
                result->language, QString::number(agreeing), QString::number(planned)));
            break;
        }
    }

    if (successes.isEmpty()) {
        log.warning(u"Language detection: all %1 samples failed"_s.arg(QString::number(planned)));
        co_return std::nullopt;
    }

    QList<Tally> ranking;
    for (const IndexedResult &success : successes) {
        const auto found = std::find_if(ranking.begin(), ranking.end(), [&](const Tally &tally) {
            return tally.language == success.result.language;
        });
        if (found == ranking.end()) {
            ranking.append(Tally {success.result.language, 1, success.result.confidence,
                                  success.result, success.sampleIndex});
            continue;
        }
        ++found->count;
        found->totalConfidence += success.result.confidence;
        if (found->latestSampleIndex < success.sampleIndex) {
            found->bestResult = success.result;
            found->latestSampleIndex = success.sampleIndex;
        }
    }
    std::stable_sort(ranking.begin(), ranking.end(), [](const Tally &a, const Tally &b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.latestSampleIndex != b.latestSampleIndex)
            return a.latestSampleIndex > b.latestSampleIndex;
        return a.totalConfidence > b.totalConfidence;
    });

    QStringList counts;
    for (const Tally &tally : ranking)
        counts.append(u"%1:%2"_s.arg(tally.language, QString::number(tally.count)));
    const Tally &winner = ranking.first();
    log.info(u"Language detection: vote %1 → '%2' (%3/%4)"_s.arg(
        counts.join(u' '), winner.language, QString::number(winner.count),
        QString::number(successes.size())));
    if (ranking.size() >= 2 && ranking.at(0).count == ranking.at(1).count)
        log.info(u"Language detection: tie broken by later sample — '%1' preferred"_s.arg(
            winner.language));
    co_return winner.bestResult;
}

} // namespace kivora::AudioLanguageDetector
