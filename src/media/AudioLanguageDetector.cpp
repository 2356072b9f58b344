#include "media/AudioLanguageDetector.h"

#include "core/AppLogger.h"
#include "media/AudioDecoder.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtEndian>

#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora::AudioLanguageDetector {

namespace {

constexpr qint64 kMaxADTSPayload = 8184; // the frame length field holds 13 bits, header included
constexpr std::array<double, 13> kSamplingFrequencies = {
    96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
constexpr quint8 kDefaultFrequencyIndex = 3; // 48 kHz

void logDebug(const QString &message)
{
    AppLogger::shared().debug(message);
}

QString temporaryFilePath(const QString &prefix, const QString &extension)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QDir(QDir::tempPath()).filePath(prefix + uuid + u'.' + extension);
}

// Writes a file that must not exist yet (the names are fresh, so an existing one is not ours
// to replace). A failed write leaves no partial file behind.
bool writeNewFile(const QString &path, const QByteArray &data, QString *error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool written = file.write(data) == data.size();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    if (error)
        *error = file.errorString();
    QFile::remove(path);
    return false;
}

QString kilobytes(qint64 bytes)
{
    return QString::number(bytes / 1024) + u"KB"_s;
}

// Decoded PCM as a temporary WAV file: 16 kHz, mono, 16-bit.
std::optional<QString> writeDecodedWAV(const QByteArray &pcm, const QString &path)
{
    if (!writeNewFile(path, makeWAV(pcm, AudioDecoder::outputSampleRate, 1, 16)))
        return std::nullopt;
    return path;
}

QString pcmSeconds(qint64 bytes, const char *format)
{
    return QString::asprintf(format, double(bytes) / double(AudioDecoder::bytesPerSecond));
}

} // namespace

ADTSParameters adtsParameters(const MatroskaTrackParser::AudioSample &sample)
{
    ADTSParameters parameters;
    if (sample.codecPrivate && sample.codecPrivate->size() >= 2) {
        const auto b0 = quint8(sample.codecPrivate->at(0));
        const auto b1 = quint8(sample.codecPrivate->at(1));
        const int objectType = b0 >> 3;
        parameters.objectType = objectType;
        parameters.samplingFrequencyIndex = quint8(((b0 << 1) | (b1 >> 7)) & 0x0F);
        parameters.channelValue = (b1 >> 3) & 0x0F;
        parameters.channelConfiguration = quint8(parameters.channelValue & 0x07);
        parameters.profileValue = objectType == 0 ? 1 : objectType - 1;
        parameters.adtsProfile = quint8(parameters.profileValue & 0x03);
        return parameters;
    }
    parameters.channelConfiguration = quint8(std::clamp<qint64>(sample.channels, 0, 7));
    parameters.channelValue = parameters.channelConfiguration;
    parameters.samplingFrequencyIndex = kDefaultFrequencyIndex;
    for (std::size_t i = 0; i < kSamplingFrequencies.size(); ++i) {
        // Matroska stores the rate as a float, so allow for rounding; NaN matches nothing.
        if (std::abs(kSamplingFrequencies[i] - sample.sampleRate) < 1.0) {
            parameters.samplingFrequencyIndex = quint8(i);
            break;
        }
    }
    return parameters;
}

QByteArray adtsHeader(const ADTSParameters &parameters, qint64 payloadLength)
{
    const auto length = quint32(payloadLength + 7);
    const quint8 channels = parameters.channelConfiguration;
    QByteArray header(7, Qt::Uninitialized);
    header[0] = char(0xFF);
    header[1] = char(0xF1);
    header[2] = char((parameters.adtsProfile << 6) | (parameters.samplingFrequencyIndex << 2)
                     | ((channels >> 2) & 0x01));
    header[3] = char(((channels & 0x03) << 6) | (length >> 11));
    header[4] = char((length >> 3) & 0xFF);
    header[5] = char(((length & 0x07) << 5) | 0x1F);
    header[6] = char(0xFC);
    return header;
}

QByteArray adtsStream(const MatroskaTrackParser::AudioSample &sample,
                      const ADTSParameters &parameters, int *frameCount)
{
    QByteArray stream;
    int frames = 0;
    qint64 offset = 0;
    for (const qint64 size : sample.frameSizes) {
        if (size < 0 || size > sample.data.size() - offset)
            break;
        if (size >= 1 && size <= kMaxADTSPayload) {
            stream.append(adtsHeader(parameters, size));
            stream.append(sample.data.constData() + offset, size);
            ++frames;
        }
        offset += size;
    }
    if (frameCount)
        *frameCount = frames;
    return stream;
}

std::optional<QByteArray> decodeAACToPCM(const MatroskaTrackParser::AudioSample &sample)
{
    if (!sample.codecID.toUpper().startsWith(u"A_AAC"_s) || sample.frameSizes.isEmpty())
        return std::nullopt;

    const ADTSParameters parameters = adtsParameters(sample);
    if (parameters.objectType) {
        logDebug(u"Language detection: AAC codecPrivate parsed — objectType=%1, profile=%2, "
                 u"sampleRateIdx=%3, channels=%4"_s.arg(
                     QString::number(*parameters.objectType),
                     QString::number(parameters.profileValue),
                     QString::number(parameters.samplingFrequencyIndex),
                     QString::number(parameters.channelValue)));
    } else {
        logDebug(u"Language detection: no AAC codecPrivate, synthesized — profile=%1, "
                 u"sampleRateIdx=%2, channels=%3"_s.arg(
                     QString::number(parameters.profileValue),
                     QString::number(parameters.samplingFrequencyIndex),
                     QString::number(parameters.channelValue)));
    }

    int frames = 0;
    const QByteArray stream = adtsStream(sample, parameters, &frames);
    if (stream.isEmpty()) {
        logDebug(u"Language detection: ADTS wrapping produced no data"_s);
        return std::nullopt;
    }
    logDebug(u"Language detection: built ADTS stream with %1 frames (%2)"_s.arg(
        QString::number(frames), kilobytes(stream.size())));

    const QString path = temporaryFilePath(u"kivo_aac_"_s, u"aac"_s);
    QString error;
    if (!writeNewFile(path, stream, &error)) {
        logDebug(u"Language detection: failed to write ADTS file — "_s + error);
        return std::nullopt;
    }
    const AudioDecoder::Result result = AudioDecoder::decodeFile({path, "aac", {}, {}, {}});
    removeTemporaryFile(path);
    if (result.status == AudioDecoder::Status::openFailed) {
        logDebug(u"Language detection: AVAssetReader failed for ADTS file"_s);
        return std::nullopt;
    }
    if (result.status == AudioDecoder::Status::startFailed) {
        logDebug(u"Language detection: AVAssetReader startReading failed — "_s
                 + (result.error.isEmpty() ? u"unknown"_s : result.error));
        return std::nullopt;
    }
    logDebug(u"Language detection: ADTS→PCM decoded %1 (%2s)"_s.arg(
        kilobytes(result.pcm.size()), pcmSeconds(result.pcm.size(), "%.1f")));
    if (result.pcm.isEmpty())
        return std::nullopt;
    return result.pcm;
}

QString rawAudioFileExtension(const QString &codecID)
{
    const QString id = codecID.toUpper();
    if (id.startsWith(u"A_AAC"_s))
        return u"aac"_s;
    if (id == u"A_AC3"_s || id == u"A_EAC3"_s)
        return u"ac3"_s;
    if (id == u"A_FLAC"_s)
        return u"flac"_s;
    if (id == u"A_OPUS"_s)
        return u"opus"_s;
    if (id.startsWith(u"A_VORBIS"_s))
        return u"ogg"_s;
    if (id.startsWith(u"A_DTS"_s))
        return u"dts"_s;
    if (id == u"A_TRUEHD"_s || id == u"A_MLP"_s)
        return u"thd"_s;
    return u"raw"_s;
}

QByteArray makeWAV(const QByteArray &pcm, quint32 sampleRate, quint16 channels,
                   quint16 bitsPerSample)
{
    const quint32 bytesPerSample = bitsPerSample / 8;
    const auto dataSize = quint32(pcm.size());
    QByteArray wav;
    wav.reserve(44 + pcm.size());
    const auto put32 = [&wav](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    const auto put16 = [&wav](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    wav.append("RIFF");
    put32(dataSize + 36);
    wav.append("WAVE");
    wav.append("fmt ");
    put32(16);
    put16(1); // integer PCM
    put16(channels);
    put32(sampleRate);
    put32(sampleRate * channels * bytesPerSample);
    put16(quint16(channels * bytesPerSample));
    put16(bitsPerSample);
    wav.append("data");
    put32(dataSize);
    wav.append(pcm);
    return wav;
}

std::optional<QString> writePCMSampleAsWAV(const MatroskaTrackParser::AudioSample &sample,
                                           const QString &destination)
{
    if (!sample.codecID.toUpper().startsWith(u"A_PCM"_s))
        return std::nullopt;
    qint64 bits = 16;
    if (sample.bitDepth) {
        bits = *sample.bitDepth;
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return std::nullopt;
    }
    // The header's fields are 32 and 16 bits wide; a sample that does not fit them is refused
    // rather than written with wrapped-around numbers.
    if (!std::isfinite(sample.sampleRate) || sample.sampleRate < 0
        || sample.sampleRate >= 4294967296.0 || sample.channels < 0 || sample.channels > 0xFFFF)
        return std::nullopt;
    const auto rate = quint64(sample.sampleRate);
    const auto channels = quint64(sample.channels);
    const auto bytesPerSample = quint64(bits / 8);
    if (rate * channels * bytesPerSample > 0xFFFFFFFFull || channels * bytesPerSample > 0xFFFF
        || quint64(sample.data.size()) >= 0xFFFFFFFFull - 35)
        return std::nullopt;
    const QByteArray wav = makeWAV(sample.data, quint32(rate), quint16(channels), quint16(bits));
    if (!writeNewFile(destination, wav))
        return std::nullopt;
    return destination;
}

std::optional<QString> convertSampleToWAV(const MatroskaTrackParser::AudioSample &sample)
{
    const QString wav = temporaryFilePath(u"kivo_audio_sample_"_s, u"wav"_s);
    logDebug(u"Language detection: AAC check — codecID='%1', frameSizes.count=%2, "
             u"codecPrivate=%3 bytes"_s.arg(
                 sample.codecID, QString::number(sample.frameSizes.size()),
                 QString::number(sample.codecPrivate ? sample.codecPrivate->size() : 0)));

    if (sample.codecID.toUpper().startsWith(u"A_AAC"_s) && !sample.frameSizes.isEmpty()) {
        if (const auto pcm = decodeAACToPCM(sample)) {
            logDebug(u"Language detection: decoded AAC → PCM via ADTS (%1, %2s)"_s.arg(
                kilobytes(pcm->size()), pcmSeconds(pcm->size(), "%.0f")));
            return writeDecodedWAV(*pcm, wav);
        }
    }

    // Bare frames are no file a demuxer could open (an Opus or FLAC frame has no container
    // around it), so they go to the decoder one packet at a time with the track's set-up data.
    const AudioDecoder::Result decoded = AudioDecoder::decodeFrames(sample);
    if (decoded.status == AudioDecoder::Status::decoded && !decoded.pcm.isEmpty()) {
        const auto written = writeDecodedWAV(decoded.pcm, wav);
        if (written) {
            logDebug(u"Language detection: WAV %1 (%2s)"_s.arg(
                kilobytes(decoded.pcm.size() + 44), pcmSeconds(decoded.pcm.size(), "%.0f")));
        }
        return written;
    }
    return writePCMSampleAsWAV(sample, wav);
}

std::optional<QString> extractContainerWAV(const QString &filePath, qint64 trackNumber,
                                           std::optional<double> at)
{
    const QString wav = temporaryFilePath(u"kivo_container_wav_"_s, u"wav"_s);
    // The formats of the files this program handles: Matroska, and the MP4 family.
    const AudioDecoder::Result result =
        AudioDecoder::decodeFile({filePath, {}, "matroska,mov", trackNumber, at});
    if (result.status != AudioDecoder::Status::decoded || result.pcm.isEmpty())
        return std::nullopt;
    const auto written = writeDecodedWAV(result.pcm, wav);
    if (written) {
        logDebug(u"Language detection: container WAV %1 (%2s)"_s.arg(
            kilobytes(result.pcm.size() + 44), pcmSeconds(result.pcm.size(), "%.0f")));
    }
    return written;
}

void removeTemporaryFile(const QString &path)
{
    QFile::remove(path);
}

} // namespace kivora::AudioLanguageDetector
