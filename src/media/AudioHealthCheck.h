#pragma once

#include "media/EBMLReader.h"
#include "media/MatroskaTrackParser.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// Does at least one audio track of a Matroska file decode to audible sound? Each audio track in
// turn gives a short sample of its frames, which is decoded to PCM; a track that yields far less
// audio than its sample should hold is undecodable, one whose peak stays at the noise floor is
// silent. The check never throws: every problem is a verdict.
//
// check() and checkTrack() run on the calling thread between suspensions and send the file
// reading and decoding to QtConcurrent's pool. The other functions are plain and synchronous;
// extractSample() reads the file and must run off the main thread.
namespace AudioHealthCheck {

using Deadline = EBMLReader::Clock::time_point;

struct Verdict
{
    enum class Kind { healthy, silent, inconclusive, noAudioTrack, undecodable };

    Kind kind = Kind::inconclusive;
    float peak = 0; // healthy, silent: 0 to 1
    QString reason; // inconclusive

    static Verdict healthy(float peak) { return {Kind::healthy, peak, {}}; }
    static Verdict silent(float peak) { return {Kind::silent, peak, {}}; }
    static Verdict inconclusive(QString reason)
    {
        return {Kind::inconclusive, 0, std::move(reason)};
    }
    static Verdict noAudioTrack() { return {Kind::noAudioTrack, 0, {}}; }
    static Verdict undecodable() { return {Kind::undecodable, 0, {}}; }

    // The verdict as a log text.
    QString summary() const;

    bool operator==(const Verdict &) const = default;
};

inline constexpr float silenceThreshold = 0.005f; // a peak strictly above it is audible

// Judges the audio tracks of the file at `path` in file order and stops at the first healthy one.
// `tracks` absent: read from the file. Past `deadline` no further track is started.
QCoro::Task<Verdict>
check(QString path, std::optional<QList<MatroskaTrackParser::TrackInfo>> tracks, Deadline deadline);
QCoro::Task<Verdict> checkTrack(QString path, MatroskaTrackParser::TrackInfo track,
                                Deadline deadline);

// Frames of the track from about 4 % into the file, else 8 %, else its start. Blocking.
std::optional<MatroskaTrackParser::AudioSample>
extractSample(const QString &path, const MatroskaTrackParser::TrackInfo &track, Deadline deadline);

// The verdict on a sample once decoded: too little audio for the sample's size is undecodable,
// else the peak decides. `fileName` names the file in the log.
Verdict judgeDecodedSample(const MatroskaTrackParser::AudioSample &sample, const QByteArray &pcm,
                           const QString &fileName);

// Bytes per second a track of this codec and channel count is expected to take.
double expectedDataRate(const QString &codecID, qint64 channels, double sampleRate);

bool isDecodable(const std::optional<QString> &codecID);
// Largest 16-bit little-endian sample, scaled to 0..1.
float peakLevel(const QByteArray &pcm);
Verdict mergeVerdicts(const QList<Verdict> &verdicts, bool timedOut);

} // namespace AudioHealthCheck
} // namespace kivora
