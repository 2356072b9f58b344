#pragma once

#include "media/MatroskaTrackParser.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivora {

// Turns audio into the WAV files that the spoken-language detection uploads and the audio
// health check measures: 16 kHz, one channel, signed 16-bit little-endian, at most 30 seconds,
// behind a 44-byte RIFF/WAVE header. Files go to the temporary folder under fresh random names;
// the caller owns a returned WAV file and removes it with removeTemporaryFile().
//
// The conversions decode audio and are blocking: run them off the main thread (the audio health
// check runs them through QtConcurrent). Nothing throws; every failure gives nothing.
namespace AudioLanguageDetector {

// The three fields that differ between the 7-byte ADTS headers of one AAC track.
struct ADTSParameters
{
    quint8 adtsProfile = 1; // 2 bits: AAC LC
    quint8 samplingFrequencyIndex = 3; // 4 bits: 48 kHz
    quint8 channelConfiguration = 0; // 3 bits
    // For the log: the AudioSpecificConfig's object type (absent when the parameters were made
    // up from the track's rate and channels) and the untruncated profile and channel values.
    std::optional<int> objectType;
    int profileValue = 1;
    int channelValue = 0;

    bool operator==(const ADTSParameters &) const = default;
};

// The parameters from the track's AudioSpecificConfig (CodecPrivate, 2 bytes or more), else from
// its sample rate and channel count.
ADTSParameters adtsParameters(const MatroskaTrackParser::AudioSample &sample);
// The 7-byte header (MPEG-4, no CRC) for a frame of `payloadLength` bytes (1 to 8184).
QByteArray adtsHeader(const ADTSParameters &parameters, qint64 payloadLength);
// Every frame of 1 to 8184 bytes with its header in front; a frame running past the data ends
// the stream. `frameCount` receives the number of frames written.
QByteArray adtsStream(const MatroskaTrackParser::AudioSample &sample,
                      const ADTSParameters &parameters, int *frameCount = nullptr);

// Decodes an AAC sample through an ADTS stream to at most 960,000 bytes of PCM; nothing for
// another codec, a sample without frames, or when nothing decodes.
std::optional<QByteArray> decodeAACToPCM(const MatroskaTrackParser::AudioSample &sample);

// The extension under which a track's raw bytes would be stored ("aac", "ac3", ..., "raw").
QString rawAudioFileExtension(const QString &codecID);

// The canonical 44-byte header followed by `pcm` unchanged. The caller keeps the fields in
// range: sampleRate x channels x bytes per sample within 32 bits and pcm below 2^32 - 36 bytes.
QByteArray makeWAV(const QByteArray &pcm, quint32 sampleRate, quint16 channels,
                   quint16 bitsPerSample);

// The raw path: a sample cut from a Matroska file to a WAV file. AAC goes through ADTS; other
// codecs are decoded frame by frame; PCM that no decoder takes is wrapped as it is.
std::optional<QString> convertSampleToWAV(const MatroskaTrackParser::AudioSample &sample);

// The container path: decodes the audio track numbered `trackNumber` in the container (the
// first audio track when none carries that number) straight from the media file, 30 seconds
// from `at` seconds, or from the start.
std::optional<QString> extractContainerWAV(const QString &filePath, qint64 trackNumber,
                                           std::optional<double> at);

// Wraps a PCM sample ("A_PCM...") as it is, in its own rate, channels and bit depth (8, 16, 24
// or 32; 16 when the track gives none). Fails when `destination` exists.
std::optional<QString> writePCMSampleAsWAV(const MatroskaTrackParser::AudioSample &sample,
                                           const QString &destination);

void removeTemporaryFile(const QString &path);

} // namespace AudioLanguageDetector
} // namespace kivora
