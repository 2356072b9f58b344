#include "media/AudioHealthCheck.h"
#include "media/AudioLanguageDetector.h"
#include "media/MatroskaElementIds.h"
#include "media/MatroskaTrackParser.h"
#include "support/MatroskaFixtures.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using MatroskaTrackParser::AudioSample;
namespace Detector = AudioLanguageDetector;

Q_DECLARE_METATYPE(AudioSample)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

AudioSample aacSample(std::optional<QByteArray> codecPrivate, double sampleRate = 48000,
                      qint64 channels = 2)
{
    AudioSample sample;
    sample.codecID = u"A_AAC/MPEG4/LC"_s;
    sample.codecPrivate = std::move(codecPrivate);
    sample.sampleRate = sampleRate;
    sample.channels = channels;
    return sample;
}

struct WAV
{
    quint32 riffSize = 0;
    quint16 format = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    quint32 dataSize = 0;
    QByteArray pcm;
};

std::optional<WAV> parseWAV(const QByteArray &bytes)
{
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt "
        || bytes.mid(36, 4) != "data")
        return std::nullopt;
    const auto *data = bytes.constData();
    WAV wav;
    wav.riffSize = qFromLittleEndian<quint32>(data + 4);
    wav.format = qFromLittleEndian<quint16>(data + 20);
    wav.channels = qFromLittleEndian<quint16>(data + 22);
    wav.sampleRate = qFromLittleEndian<quint32>(data + 24);
    wav.byteRate = qFromLittleEndian<quint32>(data + 28);
    wav.blockAlign = qFromLittleEndian<quint16>(data + 32);
    wav.bitsPerSample = qFromLittleEndian<quint16>(data + 34);
    wav.dataSize = qFromLittleEndian<quint32>(data + 40);
    wav.pcm = bytes.mid(44);
    return wav;
}

std::optional<WAV> readWAV(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseWAV(file.readAll());
}

// `file` with the first `child` element after the Tracks ID (header and data as in the file)
// turned into a Void of the same length, as if the muxer had left it out.
QByteArray withoutElement(QByteArray file, const QByteArray &child)
{
    const qsizetype at = file.indexOf(child, file.indexOf(ebmlID(MatroskaElementIds::kTracks)));
    if (at < 0)
        return {};
    file[at] = char(MatroskaElementIds::kVoid); // one-byte IDs both: the size field stays
    for (qsizetype i = at + 2; i < at + child.size(); ++i)
        file[i] = '\0';
    return file;
}

// All frames of one track, as a sample the way the audio checks cut them.
std::optional<AudioSample> wholeTrack(const QString &path, qint64 trackNumber)
{
    const auto tracks = MatroskaTrackParser::tracks(path);
    auto segment = MatroskaTrackParser::openSegment(path, std::nullopt);
    if (!tracks || !segment)
        return std::nullopt;
    for (const auto &track : *tracks) {
        if (track.trackNumber != trackNumber)
            continue;
        auto frames = MatroskaTrackParser::audioFrames(
            *segment->reader, segment->dataStart, QFileInfo(path).size(), 0, trackNumber, 1 << 30);
        if (!frames)
            return std::nullopt;
        return MatroskaTrackParser::audioSample(track, std::move(*frames));
    }
    return std::nullopt;
}

} // namespace

class TestAudioConversion : public QObject
{
    Q_OBJECT

private:
    TempFolder m_folder;
    QString m_mixed;

    QString media(const QString &name) const { return m_folder.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_mixed = makeMixedMatroska(m_folder.path());
        QVERIFY(!m_mixed.isEmpty());
        const QString tone = u"sine=frequency=440"_s;
        // Longer than the 30 seconds a decode keeps; at 16 kHz to keep the encoding quick.
        QVERIFY(encodeAudio(media(u"long-aac.mkv"_s), tone + u":sample_rate=16000"_s, u"aac"_s,
                            u"24k"_s, 40));
        QVERIFY(encodeAudio(media(u"aac.mkv"_s), tone, u"aac"_s, u"32k"_s, 2));
        QVERIFY(encodeAudio(media(u"ac3.mkv"_s), tone, u"ac3"_s, u"96k"_s, 2));
        QVERIFY(encodeAudio(media(u"eac3.mkv"_s), tone, u"eac3"_s, u"96k"_s, 2));
        QVERIFY(
            encodeAudio(media(u"flac.mkv"_s), tone, u"flac"_s, u"0"_s, 2, {u"-ar"_s, u"16000"_s}));
        QVERIFY(encodeAudio(media(u"opus.mkv"_s), tone, u"libopus"_s, u"24k"_s, 2));
    }

    void cleanup() { QCOMPARE(temporaryLeftovers(), QStringList()); }

    void writesADTSHeaders()
    {
        // AAC LC, 44.1 kHz, stereo.
        AudioSample sample = aacSample(QByteArray::fromHex("1210"));
        const auto parameters = Detector::adtsParameters(sample);
        QCOMPARE(parameters.adtsProfile, 1);
        QCOMPARE(parameters.samplingFrequencyIndex, 4);
        QCOMPARE(parameters.channelConfiguration, 2);
        QCOMPARE(Detector::adtsHeader(parameters, 371), QByteArray::fromHex("FFF150802F5FFC"));

        // A frame of 0 or over 8184 bytes is left out but still moves the offset; one running
        // past the data ends the stream.
        sample.data = "abc" + QByteArray(9000, 'x') + "de" + "fgh";
        sample.frameSizes = {3, 0, 9000, 2, 10};
        int frames = 0;
        const QByteArray stream = Detector::adtsStream(sample, parameters, &frames);
        QCOMPARE(frames, 2);
        QCOMPARE(stream,
                 Detector::adtsHeader(parameters, 3) + "abc" + Detector::adtsHeader(parameters, 2)
                     + "de");
        // The largest frame fills the 13-bit length field.
        QCOMPARE(Detector::adtsHeader(parameters, 8184).mid(3), QByteArray::fromHex("83FFFFFC"));
    }

    void derivesADTSParameters_data()
    {
        QTest::addColumn<AudioSample>("sample");
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("frequencyIndex");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("loggedProfile");

        QTest::newRow("SBR object type: profile 4, header bits 00")
            << aacSample(QByteArray::fromHex("2B10")) << 0 << 6 << 2 << 4;
        QTest::newRow("object type 0 counts as LC")
            << aacSample(QByteArray::fromHex("0208")) << 1 << 4 << 1 << 1;
        QTest::newRow("one byte of CodecPrivate is none")
            << aacSample(QByteArray::fromHex("12"), 44100, 2) << 1 << 4 << 2 << 1;
        QTest::newRow("48000.4 Hz is 48 kHz") << aacSample({}, 48000.4) << 1 << 3 << 2 << 1;
        QTest::newRow("47999 Hz matches nothing") << aacSample({}, 47999.0) << 1 << 3 << 2 << 1;
        QTest::newRow("22050.9 Hz is 22.05 kHz") << aacSample({}, 22050.9) << 1 << 7 << 2 << 1;
        QTest::newRow("NaN Hz matches nothing") << aacSample({}, std::nan("")) << 1 << 3 << 2 << 1;
        QTest::newRow("8 channels are 7") << aacSample({}, 16000, 8) << 1 << 8 << 7 << 1;
    }
    void derivesADTSParameters()
    {
        QFETCH(AudioSample, sample);
        QFETCH(int, profile);
        QFETCH(int, frequencyIndex);
        QFETCH(int, channels);
        QFETCH(int, loggedProfile);
        const auto parameters = Detector::adtsParameters(sample);
        QCOMPARE(parameters.adtsProfile, profile);
        QCOMPARE(parameters.samplingFrequencyIndex, frequencyIndex);
        QCOMPARE(parameters.channelConfiguration, channels);
        QCOMPARE(parameters.profileValue, loggedProfile);
    }

    void writesWAVHeaders_data()
    {
        QTest::addColumn<qsizetype>("pcmSize");
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<quint16>("channels");
        QTest::addColumn<quint16>("bits");
        QTest::addColumn<quint32>("byteRate");
        QTest::addColumn<quint16>("blockAlign");
        QTest::newRow("empty PCM")
            << qsizetype(0) << 16000u << quint16(1) << quint16(16) << 32000u << quint16(2);
        QTest::newRow("30 s of decoded audio")
            << qsizetype(960000) << 16000u << quint16(1) << quint16(16) << 32000u << quint16(2);
        QTest::newRow("48 kHz stereo 24-bit")
            << qsizetype(6) << 48000u << quint16(2) << quint16(24) << 288000u << quint16(6);
    }
    void writesWAVHeaders()
    {
        QFETCH(qsizetype, pcmSize);
        QFETCH(quint32, rate);
        QFETCH(quint16, channels);
        QFETCH(quint16, bits);
        QFETCH(quint32, byteRate);
        QFETCH(quint16, blockAlign);
        const QByteArray pcm(pcmSize, '\x5A');
        const QByteArray bytes = Detector::makeWAV(pcm, rate, channels, bits);
        QCOMPARE(bytes.size(), pcmSize + 44);
        const auto wav = parseWAV(bytes);
        QVERIFY(wav);
        QCOMPARE(wav->riffSize, quint32(pcmSize + 36));
        QCOMPARE(wav->format, 1);
        QCOMPARE(wav->channels, channels);
        QCOMPARE(wav->sampleRate, rate);
        QCOMPARE(wav->byteRate, byteRate);
        QCOMPARE(wav->blockAlign, blockAlign);
        QCOMPARE(wav->bitsPerSample, bits);
        QCOMPARE(wav->dataSize, quint32(pcmSize));
        QCOMPARE(wav->pcm, pcm);
    }

    void namesRawFileExtensions_data()
    {
        QTest::addColumn<QString>("codecID");
        QTest::addColumn<QString>("extension");
        QTest::newRow("AAC, any case") << u"a_aac/mpeg4/lc"_s << u"aac"_s;
        QTest::newRow("AC-3") << u"A_AC3"_s << u"ac3"_s;
        QTest::newRow("E-AC-3") << u"A_EAC3"_s << u"ac3"_s;
        QTest::newRow("FLAC") << u"A_FLAC"_s << u"flac"_s;
        QTest::newRow("Opus") << u"A_OPUS"_s << u"opus"_s;
        QTest::newRow("Vorbis") << u"A_VORBIS"_s << u"ogg"_s;
        QTest::newRow("DTS-HD") << u"A_DTS/LOSSLESS"_s << u"dts"_s;
        QTest::newRow("PCM") << u"A_PCM/INT/LIT"_s << u"raw"_s;
        QTest::newRow("TrueHD") << u"A_TRUEHD"_s << u"thd"_s;
        QTest::newRow("MLP") << u"A_MLP"_s << u"thd"_s;
        QTest::newRow("a video codec") << u"V_MPEG4/ISO/AVC"_s << u"raw"_s;
    }
    void namesRawFileExtensions()
    {
        QFETCH(QString, codecID);
        QFETCH(QString, extension);
        QCOMPARE(Detector::rawAudioFileExtension(codecID), extension);
    }

    void passesPCMThrough()
    {
        AudioSample sample;
        sample.codecID = u"A_PCM/INT/LIT"_s;
        sample.data = QByteArray::fromHex("0100FF7F0080");
        sample.sampleRate = 48000;
        sample.channels = 2;
        const QString destination = m_folder.filePath(u"pcm.wav"_s);
        QCOMPARE(Detector::writePCMSampleAsWAV(sample, destination), std::optional(destination));
        const auto wav = readWAV(destination);
        QVERIFY(wav);
        QCOMPARE(wav->sampleRate, 48000u);
        QCOMPARE(wav->channels, 2);
        QCOMPARE(wav->bitsPerSample, 16);
        QCOMPARE(wav->pcm, sample.data);
        // An existing file is not replaced.
        QCOMPARE(Detector::writePCMSampleAsWAV(sample, destination), std::nullopt);

        const auto refused = [&](auto change) {
            AudioSample odd = sample;
            change(odd);
            return !Detector::writePCMSampleAsWAV(odd, m_folder.filePath(u"odd.wav"_s));
        };
        QVERIFY(refused([](AudioSample &s) { s.bitDepth = 20; }));
        QVERIFY(refused([](AudioSample &s) { s.codecID = u"A_AC3"_s; }));
        QVERIFY(refused([](AudioSample &s) { s.sampleRate = std::nan(""); }));
        QVERIFY(refused([](AudioSample &s) { s.sampleRate = 5e9; }));
        QVERIFY(refused([](AudioSample &s) { s.channels = 70000; }));
        QVERIFY(refused([](AudioSample &s) {
            s.channels = 65535;
            s.bitDepth = 32;
        }));
        QVERIFY(!QFile::exists(m_folder.filePath(u"odd.wav"_s)));
    }

    void decodesAACThroughADTS()
    {
        const auto sample = wholeTrack(media(u"long-aac.mkv"_s), 1);
        QVERIFY(sample);
        const auto pcm = Detector::decodeAACToPCM(*sample);
        QVERIFY(pcm);
        QCOMPARE(pcm->size(), 960000); // 40 s of audio, cut at 30
        QVERIFY(AudioHealthCheck::peakLevel(*pcm) > 0.05f);

        AudioSample noFrames = *sample;
        noFrames.frameSizes = QList<qint64>(noFrames.frameSizes.size(), 0);
        QCOMPARE(Detector::decodeAACToPCM(noFrames), std::nullopt);
        AudioSample notAAC = *sample;
        notAAC.codecID = u"A_AC3"_s;
        QCOMPARE(Detector::decodeAACToPCM(notAAC), std::nullopt);
    }

    void convertsSamplesToWAV_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("AAC") << u"aac.mkv"_s;
        QTest::newRow("AC-3") << u"ac3.mkv"_s;
        QTest::newRow("E-AC-3") << u"eac3.mkv"_s;
        QTest::newRow("FLAC") << u"flac.mkv"_s;
        QTest::newRow("Opus") << u"opus.mkv"_s;
    }
    void convertsSamplesToWAV()
    {
        QFETCH(QString, file);
        const auto sample = wholeTrack(media(file), 1);
        QVERIFY(sample);
        const auto path = Detector::convertSampleToWAV(*sample);
        QVERIFY(path);
        QVERIFY(QFileInfo(*path).fileName().startsWith(u"kivo_audio_sample_"_s));
        const auto wav = readWAV(*path);
        Detector::removeTemporaryFile(*path);
        QVERIFY(wav);
        QCOMPARE(wav->sampleRate, 16000u);
        QCOMPARE(wav->channels, 1);
        QCOMPARE(wav->bitsPerSample, 16);
        // Two seconds of tone, give or take the codec's start-up and padding.
        QVERIFY2(std::abs(wav->pcm.size() - 64000) < 6400,
                 qPrintable(QString::number(wav->pcm.size())));
        QVERIFY(AudioHealthCheck::peakLevel(wav->pcm) > 0.05f);
    }

    void undecodableSamplesLeaveNothingBehind()
    {
        AudioSample garbage;
        garbage.codecID = u"A_OPUS"_s;
        garbage.data = QByteArray(4000, '\x13');
        garbage.frameSizes = {1000, 1000, 1000, 1000};
        QCOMPARE(Detector::convertSampleToWAV(garbage), std::nullopt);
        garbage.codecID = u"A_AAC"_s;
        QCOMPARE(Detector::convertSampleToWAV(garbage), std::nullopt);
        garbage.codecID = u"A_TRUEHD"_s;
        QCOMPARE(Detector::convertSampleToWAV(garbage), std::nullopt);
    }

    void fillsInMatroskaDefaultsForAbsentSettings_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<bool>("dropRate");
        QTest::newRow("PCM without Channels is mono") << u"pcm_s16le"_s << 16000u << false;
        QTest::newRow("PCM without Channels and SamplingFrequency is 8 kHz mono")
            << u"pcm_s16le"_s << 8000u << true;
    }
    void fillsInMatroskaDefaultsForAbsentSettings()
    {
        QFETCH(QString, codec);
        QFETCH(quint32, rate);
        QFETCH(bool, dropRate);
        const QString made =
            media(u"mono-"_s + QString::fromUtf8(QTest::currentDataTag()) + u".mkv"_s);
        QVERIFY(encodeAudio(made, u"sine=frequency=440:sample_rate="_s + QString::number(rate),
                            codec, u"0"_s, 2, {u"-ac"_s, u"1"_s}));
        QFile file(made);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = withoutElement(file.readAll(), QByteArray::fromHex("9F8101"));
        if (dropRate)
            bytes =
                withoutElement(bytes, floatElement(MatroskaElementIds::kSamplingFrequency, rate));
        QVERIFY(!bytes.isEmpty());
        const QString path = m_folder.write(u"patched.mkv"_s, bytes);

        const auto tracks = MatroskaTrackParser::tracks(path);
        QVERIFY(tracks && tracks->size() == 1);
        const MatroskaTrackParser::TrackInfo track = tracks->first();
        // The track record says what the file says: nothing.
        QCOMPARE(track.channels, std::nullopt);
        QCOMPARE(track.sampleRate.has_value(), !dropRate);

        const auto sample = AudioHealthCheck::extractSample(
            path, track, EBMLReader::Clock::now() + std::chrono::seconds(60));
        QVERIFY(sample);
        const auto converted = Detector::convertSampleToWAV(*sample);
        QVERIFY(converted);
        const auto wav = readWAV(*converted);
        Detector::removeTemporaryFile(*converted);
        QVERIFY(wav);
        QCOMPARE(wav->channels, 1);
        QCOMPARE(wav->sampleRate, rate);
        // Two seconds of tone, not one.
        const qsizetype twoSeconds = qsizetype(rate) * 2 * 2;
        QVERIFY2(std::abs(wav->pcm.size() - twoSeconds) < twoSeconds / 10,
                 qPrintable(QString::number(wav->pcm.size())));
    }

    void decodesTheNumberedTrackOfAContainer_data()
    {
        QTest::addColumn<qint64>("trackNumber");
        QTest::addColumn<std::optional<double>>("at");
        QTest::addColumn<bool>("tone");
        QTest::addColumn<qsizetype>("approximateBytes");
        QTest::newRow("track 2 is the tone")
            << 2ll << std::optional<double>() << true << qsizetype(96000);
        QTest::newRow("track 3 is the silence, not the second audio stream's neighbour")
            << 3ll << std::optional<double>() << false << qsizetype(96000);
        QTest::newRow("no track 9: the first audio track")
            << 9ll << std::optional<double>() << true << qsizetype(96000);
        QTest::newRow("from one second in")
            << 2ll << std::optional(1.0) << true << qsizetype(64000);
    }
    void decodesTheNumberedTrackOfAContainer()
    {
        QFETCH(qint64, trackNumber);
        QFETCH(std::optional<double>, at);
        QFETCH(bool, tone);
        QFETCH(qsizetype, approximateBytes);
        const auto path = Detector::extractContainerWAV(m_mixed, trackNumber, at);
        QVERIFY(path);
        QVERIFY(QFileInfo(*path).fileName().startsWith(u"kivo_container_wav_"_s));
        const auto wav = readWAV(*path);
        Detector::removeTemporaryFile(*path);
        QVERIFY(wav);
        QCOMPARE(wav->sampleRate, 16000u);
        QVERIFY2(std::abs(wav->pcm.size() - approximateBytes) < approximateBytes / 10,
                 qPrintable(QString::number(wav->pcm.size())));
        QCOMPARE(AudioHealthCheck::peakLevel(wav->pcm) > 0.05f, tone);
    }

    void containerPathRefusesOtherFiles()
    {
        QCOMPARE(Detector::extractContainerWAV(m_folder.write(u"notes.mkv"_s, "not media"), 1, {}),
                 std::nullopt);
        // A playlist is not followed, whatever the file is called.
        const QString playlist = m_folder.write(u"playlist.mkv"_s,
                                                "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\n"
                                                    + m_mixed.toUtf8() + "\n#EXT-X-ENDLIST\n");
        QCOMPARE(Detector::extractContainerWAV(playlist, 2, {}), std::nullopt);
        QCOMPARE(Detector::extractContainerWAV(m_folder.filePath(u"missing.mkv"_s), 1, {}),
                 std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAudioConversion)
#include "tst_audioconversion.moc"
