#pragma once

#include "media/MatroskaTrackParser.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivora {

// Decodes audio with FFmpeg to the one format the language detection and the audio health check
// take: 16 kHz, one channel, signed 16-bit little-endian PCM, at most 30 seconds of it. The
// FFmpeg types stay in the source file.
//
// Frames at a rate no recording uses (below 1 kHz or above 768 kHz) are damage and passed over.
//
// Blocking and CPU-bound: call it off the main thread. Calls share no state.
namespace AudioDecoder {

inline constexpr int outputSampleRate = 16000;
inline constexpr qint64 bytesPerSecond = 32000;
inline constexpr qint64 maxPcmBytes = 960000; // 30 seconds

enum class Status {
    openFailed, // no readable audio stream (unknown format, no audio track, no decoder)
    startFailed, // the decoder refused to start
    decoded, // decoding ran; `pcm` may still be empty
};

struct Result
{
    Status status = Status::openFailed;
    QByteArray pcm;
    QString error; // why, for the log, when not decoded
};

struct FileRequest
{
    QString path;
    // The FFmpeg demuxer to read the file with, without probing (for streams we wrote ourselves).
    QByteArray inputFormat;
    // Comma-separated FFmpeg demuxer names a probed file may be read with; empty allows any.
    QByteArray formatWhitelist;
    // The container's own track number (Matroska TrackNumber, MP4 track ID). Absent, or no
    // audio track carries it: the first audio stream. A Matroska file whose streams cannot be
    // matched to its tracks is not decoded rather than risk another track's audio.
    std::optional<qint64> trackNumber;
    // Decode the 30 seconds from this point in the file instead of from its start.
    std::optional<double> startSeconds;
};

// The language tags of a file's audio and subtitle streams, in stream order, as the container
// gives them (absent when a stream has none). Nothing when FFmpeg cannot open the file.
struct StreamLanguages
{
    QList<std::optional<QString>> audio;
    QList<std::optional<QString>> subtitles;
};
std::optional<StreamLanguages> streamLanguages(const QString &path);

// The play length in seconds that the container declares, read without decoding; nothing when
// FFmpeg cannot open the file or the container declares no length.
std::optional<double> declaredDuration(const QString &path);

// Decodes one audio stream of a media file. Only local files are read: a downloaded file that is
// really a playlist cannot make FFmpeg open network addresses or other files.
Result decodeFile(const FileRequest &request);

// Decodes the frames of a sample cut from a Matroska file, one frame per packet, with the
// track's CodecPrivate as the decoder's set-up data. Only the codecs the audio check accepts
// (AAC, AC-3, E-AC-3, FLAC, Opus, Vorbis) are tried; others give `openFailed`.
Result decodeFrames(const MatroskaTrackParser::AudioSample &sample);

} // namespace AudioDecoder
} // namespace kivora
