#include "media/LanguageSampling.h"

#include "core/AppLogger.h"
#include "media/AudioHealthCheck.h"
#include "media/AudioLanguageDetector.h"
#include "media/EBMLReader.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora::AudioLanguageDetector {

namespace {

using MatroskaTrackParser::AudioSample;
using MatroskaTrackParser::TrackInfo;

// Runs blocking work on the thread pool; an exception becomes "nothing", because one left in the
// future would never reach the waiting coroutine.
template<typename Work>
auto inBackground(Work work)
{
    using T = std::invoke_result_t<Work>;
    return QtConcurrent::run([work = std::move(work)]() -> T {
        try {
            return work();
        } catch (...) {
            return T();
        }
    });
}

QString shortestDouble(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf"_s)
        && !text.contains(u"nan"_s))
        text += u".0"_s;
    return text;
}

} // namespace

std::optional<AudioSample> extractSample(const QString &filePath, const TrackInfo &track,
                                         std::optional<double> at)
{
    auto segment = MatroskaTrackParser::openSegment(filePath, std::nullopt);
    if (!segment)
        return std::nullopt;
    const QFileInfo info(filePath);
    const qint64 total = info.exists() ? info.size() : segment->size;

    QList<qint64> offsets;
    if (at && *at > 0) {
        const std::optional<double> duration = MatroskaTrackParser::duration(filePath);
        if (duration && *duration > 0)
            offsets.append(qint64(double(total) * std::min(*at / *duration, 0.95)));
    }
    // Away from the start next: the opening minutes of a file are often quiet.
    offsets.append({total / 25, total / 12, 0});

    EBMLReader &reader = *segment->reader;
    for (const qint64 offset : offsets) {
        auto frames = MatroskaTrackParser::audioFrames(reader, segment->dataStart, total, offset,
                                                       track.trackNumber,
                                                       MatroskaTrackParser::sampleByteBudget);
        if (frames && frames->data.size() >= MatroskaTrackParser::minimumSampleBytes)
            return MatroskaTrackParser::audioSample(track, std::move(*frames));
    }
    return std::nullopt;
}

QCoro::Task<std::optional<DetectionResult>> detectSample(QString filePath, TrackInfo track,
                                                         QUrl baseUrl, QString clientID,
                                                         std::optional<double> at,
                                                         CloudServices services)
{
    AppLogger &log = AppLogger::shared();
    const QString fileName = QFileInfo(filePath).fileName();
    if (at)
        log.debug(u"Language detection: seeking to %1s"_s.arg(QString::number(*at, 'f', 0)));

    auto extraction =
        inBackground([filePath, track, at] { return extractSample(filePath, track, at); });
    const std::optional<AudioSample> sample = co_await extraction;
    if (!sample) {
        log.warning(u"Language detection: audio extraction failed for '%1'"_s.arg(fileName));
        co_return std::nullopt;
    }
    const double rate =
        AudioHealthCheck::expectedDataRate(sample->codecID, sample->channels, sample->sampleRate);
    log.debug(u"Language detection: extracted %1KB ~%2s"_s.arg(
        QString::number(sample->data.size() / 1024),
        QString::number(rate > 0 ? double(sample->data.size()) / rate : 0.0, 'f', 0)));

    auto rawConversion = inBackground([sample] { return convertSampleToWAV(*sample); });
    std::optional<QString> wav = co_await rawConversion;
    if (!wav) {
        log.debug(u"Language detection: raw WAV conversion failed, trying direct container read "
                  "for '%1'"_s.arg(fileName));
        const qint64 trackNumber = track.trackNumber;
        auto containerRead = inBackground(
            [filePath, trackNumber, at] { return extractContainerWAV(filePath, trackNumber, at); });
        wav = co_await containerRead;
    }
    if (!wav) {
        log.warning(u"Language detection: WAV conversion failed (both raw and container paths) "
                    "for '%1' [codec=%2, sampleRate=%3, channels=%4]"_s.arg(
                        fileName, track.codecID.value_or(u"unknown"_s),
                        shortestDouble(track.sampleRate.value_or(0)),
                        QString::number(track.channels.value_or(0))));
        co_return std::nullopt;
    }

    const std::optional<DetectionResult> result =
        co_await detectLanguageViaCloud(*wav, baseUrl, clientID, services);
    if (result) {
        log.debug(u"Language detection (cloud): '%1' %2%"_s.arg(
            result->language, QString::number(double(result->confidence * 100.0f), 'f', 0)));
    }
    removeTemporaryFile(*wav);
    co_return result;
}

} // namespace kivora::AudioLanguageDetector
