#include "core/AppLogger.h"
#include "media/AudioHealthCheck.h"
#include "support/LogWatch.h"
#include "support/MatroskaFixtures.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using AudioHealthCheck::Verdict;
using MatroskaTrackParser::AudioSample;

Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(Verdict::Kind)
Q_DECLARE_METATYPE(QList<Verdict>)
Q_DECLARE_METATYPE(AudioSample)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace kivora::AudioHealthCheck {
char *toString(const Verdict &verdict)
{
    return qstrdup(verdict.summary().toUtf8().constData());
}
} // namespace kivora::AudioHealthCheck

// A runaway allocation fails here as it does on a machine short of memory (the allocator gives
// nothing and Qt throws std::bad_alloc) instead of quietly taking gigabytes. Read by
// AddressSanitizer only.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

namespace {

constexpr auto kTimeLimitText =
    "the check exceeded its time limit before every audio track was tested";

Verdict check(const QString &path,
              AudioHealthCheck::Deadline deadline = EBMLReader::Clock::now()
                  + std::chrono::seconds(90))
{
    return QCoro::waitFor(AudioHealthCheck::check(path, std::nullopt, deadline));
}

// 16-bit little-endian PCM with one sample of `peak` among zeros.
QByteArray pcmWithPeak(qint16 peak, qsizetype bytes = 3200)
{
    QByteArray pcm(bytes, '\0');
    const qsizetype at = (bytes / 2) & ~qsizetype(1);
    pcm[at] = char(peak & 0xFF);
    pcm[at + 1] = char((peak >> 8) & 0xFF);
    return pcm;
}

AudioSample sampleOf(const QString &codecID, qsizetype bytes, qint64 channels = 2)
{
    AudioSample sample;
    sample.codecID = codecID;
    sample.data = QByteArray(bytes, 'x');
    sample.sampleRate = 48000;
    sample.channels = channels;
    sample.trackNumber = 2;
    return sample;
}

QString logText()
{
    AppLogger::shared().flush();
    QFile file(AppLogger::shared().logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestAudioHealthCheck : public QObject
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
        // Track 2 of the mixed file is a tone; it also leaves its parts in the folder.
        m_mixed = makeMixedMatroska(m_folder.path());
        QVERIFY(!m_mixed.isEmpty());
        QVERIFY(encodeAudio(media(u"silent.mkv"_s), u"anullsrc=r=48000:cl=stereo"_s, u"ac3"_s,
                            u"96k"_s));
        QVERIFY(QFile::copy(media(u"silent.mkv"_s), media(u"LOUD.MKV"_s)));
        QVERIFY(
            encodeAudio(media(u"voice.webm"_s), u"sine=frequency=300"_s, u"libopus"_s, u"24k"_s));
        QVERIFY(encodeAudio(media(u"dts.mka"_s), u"sine=frequency=440:sample_rate=48000"_s,
                            u"dca"_s, u"768k"_s, 2, {u"-strict"_s, u"-2"_s, u"-ac"_s, u"2"_s}));
        QVERIFY(mkvmerge(
            {u"-o"_s, media(u"dts-then-aac.mkv"_s), media(u"dts.mka"_s), media(u"tone.m4a"_s)}));
        QVERIFY(mkvmerge({u"-o"_s, media(u"dts.mkv"_s), media(u"dts.mka"_s)}));

        // A well-formed file whose AC-3 frames are noise: nothing decodes from them. The noise is
        // the same on every run: now and then random bytes happen to hold a frame the decoder
        // accepts.
        QByteArray blocks;
        QRandomGenerator random(20261218);
        for (int i = 0; i < 40; ++i) {
            QByteArray frame(1000, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(frame.data()), frame.size() / 4);
            blocks += element(0xA3, blockData(1, 0x80, frame));
        }
        m_folder.write(u"noise.mkv"_s,
                       matroskaFile(audioTrackEntry(1, "A_AC3") + element(0x1F43B675, blocks)));
        m_folder.write(u"broken.mkv"_s, "not Matroska at all");
        // Noise relabelled as 2 Hz in FLAC frames of 65,535 samples: resampled to 16 kHz, each
        // frame would be a gigabyte.
        QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s,
                        u"anoisesrc=sample_rate=16000:amplitude=0.1:d=12.3,asetrate=2"_s, u"-c:a"_s,
                        u"flac"_s, u"-sample_fmt"_s, u"s16"_s, u"-frame_size"_s, u"65535"_s,
                        media(u"two-hertz.mkv"_s)}));
    }

    void judgesFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Verdict>("verdict"); // a healthy one: any peak above the threshold
        QTest::newRow("a tone is healthy") << u"mixed.mkv"_s << Verdict::healthy(1);
        QTest::newRow("silence is silent") << u"silent.mkv"_s << Verdict::silent(0);
        QTest::newRow("an upper-case extension is Matroska too")
            << u"LOUD.MKV"_s << Verdict::silent(0);
        QTest::newRow("WebM is Matroska") << u"voice.webm"_s << Verdict::healthy(1);
        QTest::newRow("only video") << u"picture.mkv"_s << Verdict::noAudioTrack();
        QTest::newRow("DTS is passed over for a healthy AAC track")
            << u"dts-then-aac.mkv"_s << Verdict::healthy(1);
        QTest::newRow("DTS alone cannot be judged")
            << u"dts.mkv"_s
            << Verdict::inconclusive(u"audio codec 'A_DTS' is not decodable by this app"_s);
        QTest::newRow("frames of noise are undecodable")
            << u"noise.mkv"_s << Verdict::undecodable();
        QTest::newRow("2 Hz FLAC gives no audio") << u"two-hertz.mkv"_s << Verdict::undecodable();
        QTest::newRow("not Matroska inside")
            << u"broken.mkv"_s << Verdict::inconclusive(u"could not parse the container"_s);
        QTest::newRow("an MP4 name")
            << u"movie.mp4"_s
            << Verdict::inconclusive(u"not a Matroska file, no reader available on this path"_s);
    }
    void judgesFiles()
    {
        QFETCH(QString, file);
        QFETCH(Verdict, verdict);
        const Verdict actual = check(media(file));
        if (verdict.kind == Verdict::Kind::healthy) {
            QCOMPARE(actual.kind, Verdict::Kind::healthy);
            QVERIFY(actual.peak > 0.05f);
        } else {
            QCOMPARE(actual, verdict);
        }
        QCOMPARE(temporaryLeftovers(), QStringList());
    }

    void givesUpAtTheDeadline()
    {
        const Verdict verdict = check(m_mixed, EBMLReader::Clock::now() - std::chrono::seconds(1));
        QCOMPARE(verdict, Verdict::inconclusive(QString::fromUtf8(kTimeLimitText)));
        QVERIFY(logText().contains(u"[WARNING] Audio check ran out of time on 'mixed.mkv' with "
                                   u"tracks still untested — declining to judge it"_s));

        // A track list handed in is used as it is: here, one without audio.
        MatroskaTrackParser::TrackInfo video;
        video.trackNumber = 1;
        video.trackType = 1;
        QCOMPARE(QCoro::waitFor(
                     AudioHealthCheck::check(m_mixed, QList {video}, EBMLReader::Clock::now())),
                 Verdict::noAudioTrack());
    }

    void judgesDecodedAudio_data()
    {
        QTest::addColumn<AudioSample>("sample");
        QTest::addColumn<QByteArray>("pcm");
        QTest::addColumn<Verdict::Kind>("kind");

        // AAC is expected at 16,000 bytes a second up to two channels: 160,000 bytes are 10 s.
        QTest::newRow("2 s of 10 s expected is undecodable")
            << sampleOf(u"A_AAC"_s, 160000) << pcmWithPeak(5000, 64000)
            << Verdict::Kind::undecodable;
        QTest::newRow("3 s of 10 s expected goes on to the peak")
            << sampleOf(u"A_AAC"_s, 160000) << pcmWithPeak(5000, 96000) << Verdict::Kind::healthy;
        QTest::newRow("surround AAC is expected at twice the rate")
            << sampleOf(u"A_AAC"_s, 160000, 6) << pcmWithPeak(5000, 64000)
            << Verdict::Kind::healthy;
        QTest::newRow("1 s expected skips the ratio")
            << sampleOf(u"A_AAC"_s, 16000) << pcmWithPeak(5000, 2) << Verdict::Kind::healthy;
        QTest::newRow("expectations stop at 30 s: 7.5 s is enough")
            << sampleOf(u"A_AAC"_s, 1000000) << pcmWithPeak(5000, 240000) << Verdict::Kind::healthy;
        QTest::newRow("expectations stop at 30 s: just under 7.5 s is not")
            << sampleOf(u"A_AAC"_s, 1000000) << pcmWithPeak(5000, 239998)
            << Verdict::Kind::undecodable;
        QTest::newRow("FLAC is expected at its PCM rate")
            << sampleOf(u"A_FLAC"_s, 192000 * 4) << pcmWithPeak(5000, 24000)
            << Verdict::Kind::undecodable;
        QTest::newRow("unknown codecs are expected at 24,000 bytes a second")
            << sampleOf(u"A_MS/ACM"_s, 240000) << pcmWithPeak(5000, 80000)
            << Verdict::Kind::healthy;
        QTest::newRow("a peak of 163 is silent")
            << sampleOf(u"A_AC3"_s, 24000) << pcmWithPeak(163, 32000) << Verdict::Kind::silent;
        QTest::newRow("a peak of 164 is healthy")
            << sampleOf(u"A_AC3"_s, 24000) << pcmWithPeak(164, 32000) << Verdict::Kind::healthy;
    }
    void judgesDecodedAudio()
    {
        QFETCH(AudioSample, sample);
        QFETCH(QByteArray, pcm);
        QFETCH(Verdict::Kind, kind);
        QCOMPARE(AudioHealthCheck::judgeDecodedSample(sample, pcm, u"film.mkv"_s).kind, kind);
    }

    void logsUndecodableSamples_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain name") << u"film.mkv"_s;
        QTest::newRow("a name with placeholders in it") << u"100%2 %1 film.mkv"_s;
    }
    void logsUndecodableSamples()
    {
        QFETCH(QString, fileName);
        const LogWatch log;
        AudioHealthCheck::judgeDecodedSample(sampleOf(u"A_AAC"_s, 160000), QByteArray(64000, '\0'),
                                             fileName);
        QCOMPARE(log.lines(),
                 QStringList(u"[INFO] Audio check: '"_s + fileName
                             + u"' track 2 yielded only 2.0s of audio where 10s was recoverable "
                               u"— the stream is not decodable"_s));
    }

    void measuresPeaks()
    {
        QCOMPARE(AudioHealthCheck::peakLevel({}), 0.0f);
        QCOMPARE(AudioHealthCheck::peakLevel("\x7f"), 0.0f);
        QCOMPARE(AudioHealthCheck::peakLevel(pcmWithPeak(163)), 163.0f / 32767.0f);
        QCOMPARE(AudioHealthCheck::peakLevel(pcmWithPeak(-164)), 164.0f / 32767.0f);
        QCOMPARE(AudioHealthCheck::peakLevel(pcmWithPeak(-32768)), 1.0f);
        // A trailing odd byte is no sample.
        QCOMPARE(AudioHealthCheck::peakLevel(QByteArray::fromHex("0100FF")), 1.0f / 32767.0f);
    }

    void mergesVerdicts_data()
    {
        QTest::addColumn<QList<Verdict>>("verdicts");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<Verdict>("merged");
        const Verdict silent = Verdict::silent(0.001f);
        const Verdict broken = Verdict::undecodable();
        const Verdict unknown = Verdict::inconclusive(u"why"_s);
        QTest::newRow("silent, then undecodable") << QList {silent, broken} << false << silent;
        QTest::newRow("undecodable, then silent") << QList {broken, silent} << false << broken;
        QTest::newRow("one inconclusive among silent ones")
            << QList {silent, unknown, silent} << false << unknown;
        QTest::newRow("a healthy one wins, even out of time")
            << QList {silent, Verdict::healthy(0.5f)} << true << Verdict::healthy(0.5f);
        QTest::newRow("out of time")
            << QList {silent} << true << Verdict::inconclusive(QString::fromUtf8(kTimeLimitText));
        QTest::newRow("nothing tested")
            << QList<Verdict>() << false
            << Verdict::inconclusive(u"no audio track could be tested"_s);
    }
    void mergesVerdicts()
    {
        QFETCH(QList<Verdict>, verdicts);
        QFETCH(bool, timedOut);
        QFETCH(Verdict, merged);
        QCOMPARE(AudioHealthCheck::mergeVerdicts(verdicts, timedOut), merged);
    }

    void summarisesVerdicts_data()
    {
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("summary");
        QTest::newRow("healthy") << Verdict::healthy(0.5f) << u"audio OK (peak -6.0 dB)"_s;
        QTest::newRow("silent at 0")
            << Verdict::silent(0) << u"audio decodes to silence (peak -inf dB)"_s;
        QTest::newRow("inconclusive")
            << Verdict::inconclusive(u"why"_s) << u"could not be checked: why"_s;
        QTest::newRow("no audio") << Verdict::noAudioTrack()
                                  << u"no audio track in the container"_s;
        QTest::newRow("undecodable")
            << Verdict::undecodable()
            << u"audio track present but nothing decodes from it — the stream is corrupt"_s;
    }
    void summarisesVerdicts()
    {
        QFETCH(Verdict, verdict);
        QFETCH(QString, summary);
        QCOMPARE(verdict.summary(), summary);
    }

    void knowsDecodableCodecs_data()
    {
        QTest::addColumn<std::optional<QString>>("codecID");
        QTest::addColumn<bool>("decodable");
        QTest::newRow("none") << std::optional<QString>() << false;
        for (const auto *id : {"A_AAC/MPEG4/LC", "a_aac", "A_PCM/INT/LIT", "A_FLAC", "A_AC3",
                               "A_EAC3", "A_OPUS", "A_VORBIS"})
            QTest::newRow(id) << std::optional(QString::fromLatin1(id)) << true;
        for (const auto *id : {"A_DTS", "A_TRUEHD", "A_MPEG/L3", "A_AC3/BSID9", "V_MPEG4/ISO/AVC"})
            QTest::newRow(id) << std::optional(QString::fromLatin1(id)) << false;
    }
    void knowsDecodableCodecs()
    {
        QFETCH(std::optional<QString>, codecID);
        QFETCH(bool, decodable);
        QCOMPARE(AudioHealthCheck::isDecodable(codecID), decodable);
    }
};

QTEST_GUILESS_MAIN(TestAudioHealthCheck)
#include "tst_audiohealthcheck.moc"
