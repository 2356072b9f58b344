#pragma once

#include "media/EBMLReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kivora {

// Our own reader of Matroska and WebM files: the track list, the playing time and the raw
// (still encoded) frames of one audio track. It reads element headers and the few small
// elements it needs and seeks over everything else, so the work does not grow with the file.
//
// Every query is blocking file I/O: call it off the main thread (the audio health check runs it
// through QtConcurrent). Nothing throws; a file that is not Matroska, truncated or damaged gives
// no result, or the part read before the damage.
namespace MatroskaTrackParser {

struct TrackInfo
{
    qint64 trackNumber = 0;
    qint64 trackType = 0; // 2: audio
    QString language = QStringLiteral("en");
    std::optional<QString> codecID;
    std::optional<double> sampleRate;
    std::optional<qint64> channels;
    std::optional<QByteArray> codecPrivate; // at most 1023 bytes
    std::optional<qint64> pixelWidth;
    std::optional<qint64> bitDepth;

    bool operator==(const TrackInfo &) const = default;
};

// What an absent SamplingFrequency or Channels element means in Matroska. A TrackInfo keeps
// such a value absent; whatever converts the audio fills these in.
inline constexpr double defaultSampleRate = 8000;
inline constexpr qint64 defaultChannels = 1;

// The encoded frames of one audio track, with what a decoder needs to know about them.
struct AudioSample
{
    QByteArray data; // frames laid end to end, in file order
    QString codecID;
    double sampleRate = defaultSampleRate;
    qint64 channels = defaultChannels;
    qint64 trackNumber = 0;
    QList<qint64> frameSizes; // sums to data.size()
    std::optional<QByteArray> codecPrivate;
    std::optional<qint64> bitDepth;

    bool operator==(const AudioSample &) const = default;
};

// What one audioFrames() walk collected: the frames end to end and the length of each.
struct CollectedFrames
{
    QByteArray data;
    QList<qint64> frameSizes;

    bool operator==(const CollectedFrames &) const = default;
};

// A reader positioned at the first byte of the Segment's data.
struct Segment
{
    std::unique_ptr<EBMLReader> reader;
    qint64 dataStart = 0;
    qint64 size = 0; // may be EBMLReader::unknownSize
};

inline constexpr qint64 audioTrackType = 2;
// Callers cut samples of this many bytes of frames and use one only from minimumSampleBytes on.
inline constexpr qint64 sampleByteBudget = 1572864;
inline constexpr qint64 minimumSampleBytes = 8192;

// ISO 639-2 codes (either form) to the two-letter codes the rest of the program uses.
const QHash<QString, QString> &languageCodes();

// The tracks in file order; nothing when the file cannot be opened, is not Matroska, or no
// Tracks element starts in the first 10 MiB of the Segment.
std::optional<QList<TrackInfo>> tracks(const QString &path);
// Playing time in seconds; nothing when unknown.
std::optional<double> duration(const QString &path);

// The same queries over a reader that stands at the start of the file.
std::optional<QList<TrackInfo>> tracks(std::unique_ptr<EBMLReader> reader);
std::optional<double> duration(std::unique_ptr<EBMLReader> reader);

// The sample of `track` made of `frames`. Settings the track leaves out take Matroska's defaults;
// a track without a codec ID is tried as AAC, the commonest audio in the files we see.
AudioSample audioSample(const TrackInfo &track, CollectedFrames frames);

// Opens the file and checks that it starts with the EBML header followed by a Segment.
std::optional<Segment> openSegment(const QString &path, EBMLReader::Deadline deadline);
std::optional<Segment> openSegment(std::unique_ptr<EBMLReader> reader);

// Collects up to about `maxBytes` of frames of track `trackNumber`. With offset 0 the walk starts
// at the Segment's data; otherwise at the first Cluster found after segmentDataStart + offset.
// `end` (the file size) bounds the walk. Nothing when no byte was collected. Honours the
// reader's deadline; the reader can serve several calls in a row.
std::optional<CollectedFrames> audioFrames(EBMLReader &reader, qint64 segmentDataStart, qint64 end,
                                           qint64 offset, qint64 trackNumber, qint64 maxBytes);

} // namespace MatroskaTrackParser
} // namespace kivora
