#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Media files for tests of any area: small Matroska files built byte by byte for the cases real
// muxers never write (unknown sizes, odd lacing, damage), and real ones made with ffmpeg and
// mkvmerge in the test's temporary folder.
namespace kivora::test {

QByteArray ebmlID(quint32 id);
// The shortest size field that holds `size` (all ones is reserved for "unknown").
QByteArray ebmlSize(qint64 size);
QByteArray element(quint32 id, const QByteArray &payload);
// An element whose size field says "unknown" (eight bytes, all value bits set).
QByteArray unknownSizeElement(quint32 id, const QByteArray &payload);
QByteArray uintElement(quint32 id, quint64 value);
QByteArray floatElement(quint32 id, double value);
QByteArray stringElement(quint32 id, const QByteArray &text);

// An EBML header for "matroska" followed by a Segment holding `segmentPayload`.
QByteArray matroskaFile(const QByteArray &segmentPayload, bool unknownSegmentSize = false);
// Tracks with one audio TrackEntry (number, codec) and the entry's extra children.
QByteArray audioTrackEntry(qint64 number, const QByteArray &codecID, const QByteArray &extra = {});
// A Void element of exactly `length` bytes (four-byte size field), to move other elements to
// chosen offsets.
QByteArray padding(qint64 length);
// A SimpleBlock's data: track number, timestamp 0, flags, then `body`.
QByteArray blockData(qint64 track, quint8 flags, const QByteArray &body);

// Runs a tool to completion; false (with its error output printed) when it fails or exits with
// a code above `highestSuccessCode`.
bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
             int highestSuccessCode = 0);
// ffmpeg quietly, overwriting its output.
bool ffmpeg(const QStringList &arguments);
// mkvmerge quietly; its exit code 1 only means it had warnings.
bool mkvmerge(const QStringList &arguments);
// mkvmerge's identification of a file (`mkvmerge -J`).
QJsonObject identify(const QString &path);

// The program's temporary files ("kivo_*") left in the temporary folder.
QStringList temporaryLeftovers();

// `seconds` of an lavfi audio source ("sine=frequency=440", "anullsrc=r=48000:cl=stereo")
// encoded with `codec` at `bitrate` into `output`; `extra` goes before the output name.
bool encodeAudio(const QString &output, const QString &source, const QString &codec,
                 const QString &bitrate, int seconds = 3, const QStringList &extra = {});
// `seconds` (decimal text: "899.5") of mono 8 kHz silence as unsigned 8-bit PCM in Matroska at
// `output`: the length comes out exact and the encoding is quick even for a quarter of an hour.
bool silentMatroska(const QString &output, const QString &seconds);
// "mixed.mkv" in `folder`, muxed by mkvmerge (which laces the audio) in Clusters of half a
// second: track 1 a small video
// (und), 2 a 440 Hz tone in AAC (jpn), 3 silence in 5.1 AC-3 (pt-BR), 4 subtitles (ger).
// Empty when a tool failed.
QString makeMixedMatroska(const QString &folder);

} // namespace kivora::test
