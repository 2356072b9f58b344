#include "media/AudioHealthCheck.h"

#include "core/AppLogger.h"
#include "media/AudioDecoder.h"
#include "media/AudioLanguageDetector.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cmath>
#include <exception>
#include <limits>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace kivora::AudioHealthCheck {

namespace {

using MatroskaTrackParser::AudioSample;
using MatroskaTrackParser::TrackInfo;

constexpr qint64 kWAVHeaderSize = 44;
// Past this many seconds the sample is long enough; comparing more says nothing new.
constexpr double kLongestExpectedSeconds = 30;
// A sample shorter than this can be mostly decoder start-up, so its ratio says nothing.
constexpr double kShortestExpectedSeconds = 1;
constexpr double kUndecodableRatio = 0.25;

// What a task on the thread pool gave back: its value, or the text of what it threw. The check
// answers with a verdict whatever happens, and an exception left in the future would be
// rethrown at the co_await and leave check() instead.
template<typename T>
struct Outcome
{
    std::optional<T> value;
    QString failure;
};

template<typename Work>
auto runInBackground(Work work)
{
    using T = std::invoke_result_t<Work>;
    return QtConcurrent::run([work = std::move(work)]() -> Outcome<T> {
        try {
            return {work(), {}};
        } catch (const std::exception &error) {
            return {std::nullopt, QString::fromLocal8Bit(error.what())};
        } catch (...) {
            return {std::nullopt, u"unknown exception"_s};
        }
    });
}

Verdict failedVerdict(const QString &fileName, const QString &failure)
{
    AppLogger::shared().warning(u"Audio check of '%1' failed: %2"_s.arg(fileName, failure));
    return Verdict::inconclusive(u"reading or decoding the audio failed ("_s + failure + u')');
}

QString levelText(float peak)
{
    if (peak > 0)
        return QString::asprintf("%.1f dB", 20.0 * std::log10(double(peak)));
    return u"-inf dB"_s;
}

// The PCM of the sample's WAV conversion, or nothing when there is no usable WAV. The WAV file
// is removed in every case.
std::optional<QByteArray> decodeSample(const AudioSample &sample)
{
    const auto wav = AudioLanguageDetector::convertSampleToWAV(sample);
    if (!wav)
        return std::nullopt;
    QFile file(*wav);
    QByteArray bytes;
    const bool read = file.open(QIODevice::ReadOnly)
        && (bytes = file.readAll(), file.error() == QFileDevice::NoError);
    file.close();
    AudioLanguageDetector::removeTemporaryFile(*wav);
    if (!read || bytes.size() <= kWAVHeaderSize)
        return std::nullopt;
    return bytes.mid(kWAVHeaderSize);
}

} // namespace

QString Verdict::summary() const
{
    switch (kind) {
    case Kind::healthy:
        return u"audio OK (peak "_s + levelText(peak) + u')';
    case Kind::silent:
        return u"audio decodes to silence (peak "_s + levelText(peak) + u')';
    case Kind::inconclusive:
        return u"could not be checked: "_s + reason;
    case Kind::noAudioTrack:
        return u"no audio track in the container"_s;
    case Kind::undecodable:
        return u"audio track present but nothing decodes from it — the stream is corrupt"_s;
    }
    return {};
}

QCoro::Task<Verdict> check(QString path, std::optional<QList<TrackInfo>> tracks, Deadline deadline)
{
    const QFileInfo info(path);
    // WebM is Matroska under another name.
    const QString suffix = info.suffix().toLower();
    if (suffix != u"mkv"_s && suffix != u"webm"_s)
        co_return Verdict::inconclusive(u"not a Matroska file, no reader available on this path"_s);
    if (!tracks) {
        // The future lives in a named variable: g++ 12 mishandles temporaries inside co_await.
        auto reading = runInBackground([path] { return MatroskaTrackParser::tracks(path); });
        Outcome<std::optional<QList<TrackInfo>>> read = co_await reading;
        if (!read.value)
            co_return failedVerdict(info.fileName(), read.failure);
        tracks = std::move(*read.value);
    }
    if (!tracks)
        co_return Verdict::inconclusive(u"could not parse the container"_s);

    QList<TrackInfo> audioTracks;
    for (const TrackInfo &track : std::as_const(*tracks)) {
        if (track.trackType == MatroskaTrackParser::audioTrackType)
            audioTracks.append(track);
    }
    if (audioTracks.isEmpty())
        co_return Verdict::noAudioTrack();

    QList<Verdict> verdicts;
    for (const TrackInfo &track : std::as_const(audioTracks)) {
        if (EBMLReader::Clock::now() >= deadline) {
            AppLogger::shared().warning(
                u"Audio check ran out of time on '"_s + info.fileName()
                + u"' with tracks still untested — declining to judge it"_s);
            co_return mergeVerdicts(verdicts, true);
        }
        Verdict verdict = co_await checkTrack(path, track, deadline);
        if (verdict.kind == Verdict::Kind::healthy)
            co_return verdict;
        verdicts.append(std::move(verdict));
    }
    co_return mergeVerdicts(verdicts, false);
}

QCoro::Task<Verdict> checkTrack(QString path, TrackInfo track, Deadline deadline)
{
    if (!isDecodable(track.codecID)) {
        co_return Verdict::inconclusive(u"audio codec '"_s + track.codecID.value_or(u"unknown"_s)
                                        + u"' is not decodable by this app"_s);
    }
    const QString fileName = QFileInfo(path).fileName();
    auto extraction =
        runInBackground([path, track, deadline] { return extractSample(path, track, deadline); });
    const Outcome<std::optional<AudioSample>> extracted = co_await extraction;
    if (!extracted.value)
        co_return failedVerdict(fileName, extracted.failure);
    const std::optional<AudioSample> &sample = *extracted.value;
    if (!sample || sample->data.isEmpty()) {
        co_return Verdict::inconclusive(
            u"no audio frames could be extracted — unreadable here, not necessarily corrupt"_s);
    }
    auto decoding = runInBackground([sample] { return decodeSample(*sample); });
    const Outcome<std::optional<QByteArray>> decoded = co_await decoding;
    if (!decoded.value)
        co_return failedVerdict(fileName, decoded.failure);
    const std::optional<QByteArray> &pcm = *decoded.value;
    if (!pcm || pcm->isEmpty())
        co_return Verdict::undecodable();
    co_return judgeDecodedSample(*sample, *pcm, fileName);
}

std::optional<AudioSample> extractSample(const QString &path, const TrackInfo &track,
                                         Deadline deadline)
{
    auto segment = MatroskaTrackParser::openSegment(path, deadline);
    if (!segment)
        return std::nullopt;
    const QFileInfo info(path);
    const qint64 end = info.exists() ? info.size() : segment->size;
    EBMLReader &reader = *segment->reader;
    // Away from the start first: the opening minutes of a file are often quiet.
    for (const qint64 offset : {end / 25, end / 12, qint64(0)}) {
        auto frames = MatroskaTrackParser::audioFrames(reader, segment->dataStart, end, offset,
                                                       track.trackNumber,
                                                       MatroskaTrackParser::sampleByteBudget);
        if (reader.hitDeadline())
            return std::nullopt;
        if (frames && frames->data.size() >= MatroskaTrackParser::minimumSampleBytes)
            return MatroskaTrackParser::audioSample(track, std::move(*frames));
    }
    return std::nullopt;
}

double expectedDataRate(const QString &codecID, qint64 channels, double sampleRate)
{
    const QString id = codecID.toUpper();
    const bool surround = channels > 2;
    if (id == u"A_AC3"_s)
        return surround ? 48000 : 24000;
    if (id == u"A_EAC3"_s)
        return surround ? 96000 : 48000;
    if (id.startsWith(u"A_AAC"_s))
        return surround ? 32000 : 16000;
    if (id.startsWith(u"A_DTS"_s))
        return surround ? 192000 : 96000;
    if (id == u"A_FLAC"_s || id.startsWith(u"A_PCM"_s))
        return double(channels) * sampleRate * 2;
    if (id == u"A_OPUS"_s)
        return surround ? 24000 : 8000;
    return 24000;
}

Verdict judgeDecodedSample(const AudioSample &sample, const QByteArray &pcm,
                           const QString &fileName)
{
    const double rate = expectedDataRate(sample.codecID, sample.channels, sample.sampleRate);
    // A rate of 0 (a PCM track claiming no channels) means "any length is expected": capped below.
    double expected =
        rate == 0 ? std::numeric_limits<double>::infinity() : double(sample.data.size()) / rate;
    const double decoded = double(pcm.size()) / double(AudioDecoder::bytesPerSecond);
    std::optional<double> ratio;
    if (expected > kLongestExpectedSeconds) {
        expected = kLongestExpectedSeconds;
        ratio = decoded / kLongestExpectedSeconds;
    } else if (expected > kShortestExpectedSeconds) {
        ratio = decoded / expected;
    }
    if (ratio && *ratio < kUndecodableRatio) {
        AppLogger::shared().info(
            u"Audio check: '%1' track %2 yielded only %3s of audio where %4s was recoverable "
            u"— the stream is not decodable"_s.arg(fileName, QString::number(sample.trackNumber),
                                                   QString::asprintf("%.1f", decoded),
                                                   QString::asprintf("%.0f", expected)));
        return Verdict::undecodable();
    }
    const float peak = peakLevel(pcm);
    return peak > silenceThreshold ? Verdict::healthy(peak) : Verdict::silent(peak);
}

bool isDecodable(const std::optional<QString> &codecID)
{
    if (!codecID)
        return false;
    const QString id = codecID->toUpper();
    return id.startsWith(u"A_AAC"_s) || id.startsWith(u"A_PCM"_s) || id == u"A_FLAC"_s
        || id == u"A_AC3"_s || id == u"A_EAC3"_s || id == u"A_OPUS"_s
        || id.startsWith(u"A_VORBIS"_s);
}

float peakLevel(const QByteArray &pcm)
{
    if (pcm.size() < 2)
        return 0;
    int largest = 0;
    const auto *bytes = reinterpret_cast<const uchar *>(pcm.constData());
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        const auto sample = qint16(quint16(bytes[i] | (bytes[i + 1] << 8)));
        // -32768 has no positive twin in 16 bits; count it as full scale.
        const int magnitude =
            sample == std::numeric_limits<qint16>::min() ? 32767 : std::abs(sample);
        largest = std::max(largest, magnitude);
    }
    return float(largest) / 32767.0f;
}

Verdict mergeVerdicts(const QList<Verdict> &verdicts, bool timedOut)
{
    for (const Verdict &verdict : verdicts) {
        if (verdict.kind == Verdict::Kind::healthy)
            return verdict;
    }
    if (timedOut) {
        return Verdict::inconclusive(
            u"the check exceeded its time limit before every audio track was tested"_s);
    }
    if (verdicts.isEmpty())
        return Verdict::inconclusive(u"no audio track could be tested"_s);
    for (const Verdict &verdict : verdicts) {
        if (verdict.kind == Verdict::Kind::inconclusive)
            return verdict;
    }
    return verdicts.first();
}

} // namespace kivora::AudioHealthCheck
