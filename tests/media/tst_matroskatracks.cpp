#include "media/MatroskaElementIds.h"
#include "media/MatroskaTrackParser.h"
#include "support/MatroskaFixtures.h"
#include "support/TempFolder.h"

#include <QJsonArray>
#include <QTest>

#include <bit>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using MatroskaTrackParser::TrackInfo;

namespace kivora::MatroskaTrackParser {
char *toString(const TrackInfo &track)
{
    return qstrdup(QStringLiteral("#%1 type %2 %3 lang %4 rate %5 ch %6 px %7 bits %8 private %9")
                       .arg(track.trackNumber)
                       .arg(track.trackType)
                       .arg(track.codecID.value_or(u"-"_s), track.language)
                       .arg(track.sampleRate.value_or(-1))
                       .arg(track.channels.value_or(-1))
                       .arg(track.pixelWidth.value_or(-1))
                       .arg(track.bitDepth.value_or(-1))
                       .arg(track.codecPrivate ? track.codecPrivate->size() : -1)
                       .toUtf8()
                       .constData());
}
} // namespace kivora::MatroskaTrackParser

Q_DECLARE_METATYPE(TrackInfo)

namespace {

using namespace kivora::MatroskaElementIds;

QByteArray float4Element(quint32 id, float value)
{
    const quint32 bits = std::bit_cast<quint32>(value);
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((bits >> shift) & 0xFF));
    return element(id, bytes);
}

QByteArray entry(qint64 number, const QByteArray &children, quint64 type = 2)
{
    return element(kTrackEntry,
                   uintElement(kTrackNumber, quint64(number)) + uintElement(kTrackType, type)
                       + children);
}

TrackInfo track(qint64 number, qint64 type = 2, const QString &language = u"en"_s)
{
    TrackInfo info;
    info.trackNumber = number;
    info.trackType = type;
    info.language = language;
    return info;
}

} // namespace

class TestMatroskaTracks : public QObject
{
    Q_OBJECT

private:
    TempFolder m_folder;
    QStringList m_generated;

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const auto in = [this](const QString &name) {
            return m_folder.filePath(name);
        };
        const QString mixed = makeMixedMatroska(m_folder.path());
        QVERIFY(!mixed.isEmpty());
        m_generated << mixed;
        // ffmpeg's own Matroska muxer: no lacing, a Language element only.
        QVERIFY(ffmpeg({u"-i"_s, in(u"picture.mkv"_s), u"-i"_s, in(u"tone.m4a"_s), u"-map"_s,
                        u"0:v"_s, u"-map"_s, u"1:a"_s, u"-c"_s, u"copy"_s, u"-metadata:s:a:0"_s,
                        u"language=fre"_s, in(u"ffmpeg.mkv"_s)}));
        m_generated << in(u"ffmpeg.mkv"_s);
        QVERIFY(encodeAudio(in(u"voice.webm"_s), u"sine=frequency=300"_s, u"libopus"_s, u"24k"_s, 2,
                            {u"-metadata:s:a:0"_s, u"language=kor"_s}));
        m_generated << in(u"voice.webm"_s);
    }

    void generatedFilesMatchMkvmerge_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : std::as_const(m_generated))
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
    void generatedFilesMatchMkvmerge()
    {
        QFETCH(QString, path);
        const QJsonObject identified = identify(path);
        const QJsonArray expectedTracks = identified.value(u"tracks"_s).toArray();
        QVERIFY(!expectedTracks.isEmpty());

        const auto tracks = MatroskaTrackParser::tracks(path);
        QVERIFY(tracks);
        QCOMPARE(tracks->size(), expectedTracks.size());
        for (qsizetype i = 0; i < tracks->size(); ++i) {
            const TrackInfo &actual = tracks->at(i);
            const QJsonObject expected = expectedTracks.at(i).toObject();
            const QJsonObject properties = expected.value(u"properties"_s).toObject();
            const QString type = expected.value(u"type"_s).toString();
            QCOMPARE(actual.trackNumber, properties.value(u"number"_s).toInteger());
            QCOMPARE(actual.trackType, type == u"video"_s ? 1 : type == u"audio"_s ? 2 : 17);
            QCOMPARE(actual.codecID, std::optional(properties.value(u"codec_id"_s).toString()));
            // mkvmerge names a BCP 47 tag only when the file carries one.
            const QString language = properties.value(u"language"_s).toString();
            const QString ietf = properties.value(u"language_ietf"_s).toString();
            QCOMPARE(actual.language,
                     ietf.isEmpty() ? MatroskaTrackParser::languageCodes().value(language, language)
                                    : ietf.section(u'-', 0, 0));
            if (type == u"audio"_s) {
                QCOMPARE(actual.sampleRate,
                         std::optional(properties.value(u"audio_sampling_frequency"_s).toDouble()));
                // mkvmerge leaves out a Channels element of 1, the Matroska default.
                QCOMPARE(actual.channels.value_or(1),
                         properties.value(u"audio_channels"_s).toInteger());
            }
            if (type == u"video"_s) {
                const QString dimensions = properties.value(u"pixel_dimensions"_s).toString();
                QCOMPARE(actual.pixelWidth,
                         std::optional(dimensions.section(u'x', 0, 0).toLongLong()));
            }
            if (properties.contains(u"codec_private_data"_s)) {
                QCOMPARE(actual.codecPrivate,
                         std::optional(QByteArray::fromHex(
                             properties.value(u"codec_private_data"_s).toString().toLatin1())));
            }
        }

        const double expectedSeconds =
            identified.value(u"container"_s)[u"properties"_s][u"duration"_s].toDouble() / 1e9;
        const auto duration = MatroskaTrackParser::duration(path);
        QVERIFY(duration);
        QVERIFY2(std::abs(*duration - expectedSeconds) < 0.001,
                 qPrintable(u"%1 s against %2 s"_s.arg(*duration).arg(expectedSeconds)));
    }

    void readsTracks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QList<TrackInfo>>("expected");

        const auto tracksOf = [](const QByteArray &entries) {
            return matroskaFile(element(kTracks, entries));
        };
        const auto withLanguage = [&](const QByteArray &children) {
            return tracksOf(entry(1, children));
        };

        QTest::newRow("an MP4 is not Matroska") << QByteArray::fromHex("0000001866747970")
                + QByteArray(100, '\0') << false << QList<TrackInfo>();
        QTest::newRow("no Language is en") << withLanguage({}) << true << QList {track(1)};
        QTest::newRow("an entry without TrackType is left out")
            << tracksOf(element(kTrackEntry, uintElement(kTrackNumber, 1)) + entry(2, {})) << true
            << QList {track(2)};
        QTest::newRow("Language GER is de") << withLanguage(stringElement(kLanguage, "GER")) << true
                                            << QList {track(1, 2, u"de"_s)};
        QTest::newRow("Language xyz stays xyz") << withLanguage(stringElement(kLanguage, "xyz"))
                                                << true << QList {track(1, 2, u"xyz"_s)};
        QTest::newRow("an unreadable Language is und")
            << withLanguage(stringElement(kLanguage, "\xff\xfe")) << true
            << QList {track(1, 2, u"und"_s)};
        QTest::newRow("LanguageIETF after Language wins")
            << withLanguage(stringElement(kLanguage, "por") + stringElement(kLanguageIETF, "pt-BR"))
            << true << QList {track(1, 2, u"pt"_s)};
        QTest::newRow("LanguageIETF before Language wins")
            << withLanguage(stringElement(kLanguageIETF, "pt-BR") + stringElement(kLanguage, "ger"))
            << true << QList {track(1, 2, u"pt"_s)};
        QTest::newRow("LanguageIETF keeps its case")
            << withLanguage(stringElement(kLanguageIETF, "ZH-Hans")) << true
            << QList {track(1, 2, u"ZH"_s)};

        TrackInfo audio = track(1);
        audio.codecID = u"A_PCM/INT/LIT"_s;
        audio.sampleRate = 44100;
        audio.channels = 6;
        audio.bitDepth = 24;
        audio.codecPrivate = QByteArray(1023, 'p');
        QTest::newRow("audio settings") << withLanguage(
            stringElement(kCodecID, "A_PCM/INT/LIT") + element(kCodecPrivate, QByteArray(1023, 'p'))
            + element(kAudio,
                      float4Element(kSamplingFrequency, 44100) + uintElement(kChannels, 6)
                          + uintElement(kBitDepth, 24)))
                                        << true << QList {audio};

        TrackInfo odd = track(1);
        odd.channels = 0;
        odd.sampleRate = std::nullopt;
        QTest::newRow("CodecPrivate over 1023 bytes is dropped, the rest still read")
            << withLanguage(element(kCodecPrivate, QByteArray(1024, 'p'))
                            + element(kAudio,
                                      element(kSamplingFrequency, "\x01\x02")
                                          + element(kChannels, QByteArray(9, '\1'))))
            << true << QList {odd};

        TrackInfo video = track(1, 1);
        video.pixelWidth = 1920;
        QTest::newRow("video width")
            << tracksOf(entry(1, element(kVideo, uintElement(kPixelWidth, 1920)), 1)) << true
            << QList {video};
        QTest::newRow("a TrackNumber beyond signed 64 bits is 0") << tracksOf(
            element(kTrackEntry, uintElement(kTrackNumber, ~0ull) + uintElement(kTrackType, 2)))
                                                                  << true << QList {track(0)};

        QTest::newRow("two entries in file order")
            << tracksOf(entry(3, {}) + entry(1, {})) << true << QList {track(3), track(1)};
        const QByteArray second = entry(2, {});
        QTest::newRow("an entry running past Tracks ends the list")
            << matroskaFile(element(kTracks, entry(1, {}) + second)
                                .replace(ebmlID(kTracks).size(), 1,
                                         ebmlSize(entry(1, {}).size() + second.size() - 1)))
            << true << QList {track(1)};
        QTest::newRow("Tracks of unknown size reads no entry")
            << matroskaFile(unknownSizeElement(kTracks, entry(1, {}))) << true
            << QList<TrackInfo>();
        QTest::newRow("a TrackEntry of unknown size is dropped") << matroskaFile(
            element(kTracks, unknownSizeElement(kTrackEntry, uintElement(kTrackType, 2))))
                                                                 << true << QList<TrackInfo>();
        QTest::newRow("a Segment of unknown size is scanned")
            << matroskaFile(element(kTracks, entry(1, {})), true) << true << QList {track(1)};

        const QByteArray full = tracksOf(entry(1, {}) + entry(2, stringElement(kCodecID, "A_AC3")));
        QTest::newRow("a truncated file keeps the entries before the damage")
            << full.left(full.size() - 9) << true << QList {track(1)};
        // The second entry is cut off after its TrackType; what is missing must not be guessed.
        const QByteArray german = stringElement(kLanguage, "ger");
        const QByteArray cut =
            tracksOf(entry(1, {}) + entry(2, german + stringElement(kCodecID, "A_AC3")));
        QTest::newRow("an entry cut off before its Language is dropped")
            << cut.left(cut.size() - 7 - german.size()) << true << QList {track(1)};
        QTest::newRow("an entry cut off inside its Language is dropped")
            << cut.left(cut.size() - 7 - 1) << true << QList {track(1)};
        const QByteArray cutInSkipped = tracksOf(
            entry(1, {}) + entry(2, german + element(kCodecPrivate, QByteArray(2000, 'p'))));
        QTest::newRow("an entry cut off inside a child it skips is dropped")
            << cutInSkipped.left(cutInSkipped.size() - 1000) << true << QList {track(1)};

        const qint64 window = 10 * 1024 * 1024;
        QTest::newRow("Tracks starting in the last byte of the window is found")
            << matroskaFile(padding(window - 1) + element(kTracks, entry(1, {}))) << true
            << QList {track(1)};
        QTest::newRow("Tracks starting behind the window is not found")
            << matroskaFile(padding(window) + element(kTracks, entry(1, {}))) << false
            << QList<TrackInfo>();
    }
    void readsTracks()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, found);
        QFETCH(QList<TrackInfo>, expected);
        const auto tracks = MatroskaTrackParser::tracks(EBMLReader::fromData(file));
        QCOMPARE(tracks.has_value(), found);
        if (found)
            QCOMPARE(*tracks, expected);
    }

    void readsDuration_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<double>("seconds"); // 0: none

        const auto infoOf = [](const QByteArray &children) {
            return matroskaFile(element(kTracks, entry(1, {})) + element(kInfo, children));
        };
        QTest::newRow("Duration without TimecodeScale counts milliseconds")
            << infoOf(floatElement(kDuration, 5400000.0)) << 5400.0;
        QTest::newRow("TimecodeScale after a float Duration")
            << infoOf(float4Element(kDuration, 1500.0f) + uintElement(kTimecodeScale, 100000))
            << 0.15;
        QTest::newRow("Duration 0") << infoOf(floatElement(kDuration, 0)) << 0.0;
        QTest::newRow("negative Duration") << infoOf(floatElement(kDuration, -5)) << 0.0;
        QTest::newRow("no Duration") << infoOf(uintElement(kTimecodeScale, 1000000)) << 0.0;
        QTest::newRow("TimecodeScale 0")
            << infoOf(uintElement(kTimecodeScale, 0) + floatElement(kDuration, 10)) << 0.0;
        QTest::newRow("a Duration of an odd size")
            << infoOf(element(kDuration, QByteArray(3, '\x40'))) << 0.0;
        QTest::newRow("an infinite Duration")
            << infoOf(floatElement(kDuration, std::numeric_limits<double>::infinity())) << 0.0;
        QTest::newRow("Info of unknown size")
            << matroskaFile(unknownSizeElement(kInfo, floatElement(kDuration, 1000))) << 0.0;
        QTest::newRow("Info behind the window") << matroskaFile(
            padding(10 * 1024 * 1024) + element(kInfo, floatElement(kDuration, 1000)))
                                                << 0.0;
        QTest::newRow("a skipped element of unknown size ends the scan") << matroskaFile(
            unknownSizeElement(kVoid, {}) + element(kInfo, floatElement(kDuration, 1000)))
                                                                         << 0.0;
    }
    void readsDuration()
    {
        QFETCH(QByteArray, file);
        QFETCH(double, seconds);
        const auto duration = MatroskaTrackParser::duration(EBMLReader::fromData(file));
        QCOMPARE(duration.has_value(), seconds > 0);
        if (duration)
            QCOMPARE(*duration, seconds);
    }

    void unreadableFilesGiveNothing()
    {
        QCOMPARE(MatroskaTrackParser::tracks(m_folder.filePath(u"missing.mkv"_s)), std::nullopt);
        QCOMPARE(MatroskaTrackParser::duration(m_folder.path()), std::nullopt);
        const QString empty = m_folder.write(u"empty.mkv"_s, {});
        QCOMPARE(MatroskaTrackParser::tracks(empty), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMatroskaTracks)
#include "tst_matroskatracks.moc"
