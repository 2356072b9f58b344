#include "media/MatroskaElementIds.h"
#include "media/MatroskaTrackParser.h"
#include "support/MatroskaFixtures.h"
#include "support/TempFolder.h"

#include <QFileInfo>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using namespace kivora::MatroskaElementIds;

constexpr quint8 kNoLacing = 0x80; // key frame
constexpr quint8 kXiph = 0x82;
constexpr quint8 kFixed = 0x84;
constexpr quint8 kEBML = 0x86;

QByteArray simpleBlock(qint64 track, quint8 flags, const QByteArray &body)
{
    return element(kSimpleBlock, blockData(track, flags, body));
}

QByteArray fill(char c, qsizetype n)
{
    return QByteArray(n, c);
}

QList<QByteArray> split(const MatroskaTrackParser::CollectedFrames &frames)
{
    QList<QByteArray> list;
    qint64 offset = 0;
    for (const qint64 size : frames.frameSizes) {
        list.append(frames.data.mid(offset, size));
        offset += size;
    }
    return list;
}

// The frames of track 1 collected from `file` (a whole Matroska file in memory).
std::optional<QList<QByteArray>> collect(const QByteArray &file, qint64 offset = 0,
                                         qint64 maxBytes = MatroskaTrackParser::sampleByteBudget,
                                         EBMLReader::Deadline deadline = std::nullopt)
{
    auto segment = MatroskaTrackParser::openSegment(EBMLReader::fromData(file, deadline));
    if (!segment)
        return std::nullopt;
    const auto frames = MatroskaTrackParser::audioFrames(*segment->reader, segment->dataStart,
                                                         file.size(), offset, 1, maxBytes);
    if (!frames)
        return std::nullopt;
    return split(*frames);
}

} // namespace

class TestMatroskaAudioFrames : public QObject
{
    Q_OBJECT

private:
    TempFolder m_folder;
    QString m_mixed;

private slots:
    void initTestCase()
    {
        m_mixed = makeMixedMatroska(m_folder.path());
        QVERIFY(!m_mixed.isEmpty());
    }

    void undoesBlocksAndLacing_data()
    {
        QTest::addColumn<QByteArray>("cluster");
        QTest::addColumn<QList<QByteArray>>("frames");

        const QByteArray ok = simpleBlock(1, kNoLacing, "ok");
        QTest::newRow("another track's block adds nothing")
            << simpleBlock(2, kNoLacing, "other") + ok << QList<QByteArray> {"ok"};
        QTest::newRow("no lacing: the rest of the block is one frame") << element(kTimestamp, "\0")
                + simpleBlock(1, kNoLacing, "hello") << QList<QByteArray> {"hello"};
        QTest::newRow("Xiph lacing: FF 10 is 271, 20 is 32, the last takes the rest")
            << simpleBlock(1, kXiph,
                           QByteArray::fromHex("02FF1020") + fill('a', 271) + fill('b', 32)
                               + fill('c', 5))
            << QList {fill('a', 271), fill('b', 32), fill('c', 5)};
        QTest::newRow("fixed-size lacing: 400 bytes in four frames")
            << simpleBlock(1, kFixed, "\x03" + fill('f', 400))
            << QList {fill('f', 100), fill('f', 100), fill('f', 100), fill('f', 100)};
        QTest::newRow("EBML lacing: 1, then +1, then the rest")
            << simpleBlock(1, kEBML, QByteArray::fromHex("0281C0") + "abbccc")
            << QList<QByteArray> {"a", "bb", "ccc"};
        QTest::newRow("EBML lacing: frames of size 0 are passed over")
            << simpleBlock(1, kEBML, QByteArray::fromHex("0280C1") + "bbccc")
            << QList<QByteArray> {"bb", "ccc"};
        QTest::newRow("a lace count of 0 is one frame")
            << simpleBlock(1, kXiph, "\0xyz"_ba) << QList<QByteArray> {"xyz"};
        QTest::newRow("lace sizes past the block drop it, the walk goes on")
            << simpleBlock(1, kXiph, QByteArray::fromHex("01C8") + "short") + ok
            << QList<QByteArray> {"ok"};
        QTest::newRow("a negative EBML lace size drops the block")
            << simpleBlock(1, kEBML, QByteArray::fromHex("028180") + "abc") + ok
            << QList<QByteArray> {"ok"};
        QTest::newRow("an unknown first EBML lace size drops the block")
            << simpleBlock(1, kEBML, QByteArray::fromHex("02FFC0") + "abc") + ok
            << QList<QByteArray> {"ok"};
        QTest::newRow("a block that is all header gives nothing")
            << simpleBlock(1, kNoLacing, {}) + ok << QList<QByteArray> {"ok"};
        QTest::newRow("a Block inside a BlockGroup") << element(
            kBlockGroup,
            uintElement(kBlockDuration, 20) + element(kBlock, blockData(1, 0, "grouped")))
                                                     << QList<QByteArray> {"grouped"};
        QTest::newRow("a child running past the Cluster ends the walk")
            << ok + simpleBlock(1, kNoLacing, "cut").chopped(1) << QList<QByteArray> {"ok"};
    }
    void undoesBlocksAndLacing()
    {
        QFETCH(QByteArray, cluster);
        QFETCH(QList<QByteArray>, frames);
        // The Cluster's declared size covers exactly `cluster`; a truncated last child must not
        // be read past it, so a byte follows that would otherwise be taken.
        const QByteArray file = matroskaFile(element(kCluster, cluster) + "\x00"_ba);
        QCOMPARE(collect(file), std::optional(frames));
    }

    void walksClustersOfUnknownSize()
    {
        const QByteArray blocks = element(kTimestamp, "\0") + simpleBlock(1, kNoLacing, "one")
            + simpleBlock(2, kNoLacing, "skip") + simpleBlock(1, kNoLacing, "two");
        const QList<QByteArray> both {"one", "two"};
        QCOMPARE(collect(matroskaFile(unknownSizeElement(kCluster, blocks), true)),
                 std::optional(both));
        // Two live-stream Clusters one after the other.
        QCOMPARE(
            collect(matroskaFile(unknownSizeElement(kCluster, simpleBlock(1, kNoLacing, "one"))
                                 + unknownSizeElement(kCluster, simpleBlock(1, kNoLacing, "two")))),
            std::optional(both));
        // From inside the file: the search finds the Cluster ID, the region scan the blocks.
        const QByteArray file = matroskaFile(padding(1000) + unknownSizeElement(kCluster, blocks));
        QCOMPARE(collect(file, 10), std::optional(both));
    }

    void boundsTheWalk()
    {
        const QByteArray cluster = element(kCluster, simpleBlock(1, kNoLacing, "found"));
        const QList<QByteArray> found {"found"};

        // From inside the file the Cluster search looks 4 MiB ahead and no further.
        const QByteArray near = matroskaFile(padding(1024 * 1024) + cluster);
        QCOMPARE(collect(near, 100), std::optional(found));
        const QByteArray far = matroskaFile(padding(5 * 1024 * 1024) + cluster);
        QCOMPARE(collect(far, 100), std::nullopt);

        // From the start, a Cluster must begin within the first 50 MiB of the Segment.
        const qint64 window = 50 * 1024 * 1024;
        QCOMPARE(collect(matroskaFile(padding(window - 1) + cluster)), std::optional(found));
        QCOMPARE(collect(matroskaFile(padding(window) + cluster)), std::nullopt);
        // ... and an element of unknown size in front of it ends the walk.
        QCOMPARE(collect(matroskaFile(unknownSizeElement(kVoid, {}) + cluster)), std::nullopt);

        // The budget is checked after each block, so the last block may overshoot it.
        QByteArray blocks;
        for (int i = 0; i < 5; ++i)
            blocks += simpleBlock(1, kNoLacing, fill(char('a' + i), 1000));
        const auto budgeted = collect(matroskaFile(element(kCluster, blocks)), 0, 2500);
        QVERIFY(budgeted);
        QCOMPARE(budgeted->size(), 3);

        QCOMPARE(collect(matroskaFile(cluster), 0, 100, EBMLReader::Clock::time_point {}),
                 std::nullopt);
        auto segment =
            MatroskaTrackParser::openSegment(EBMLReader::fromData(matroskaFile(cluster)));
        QVERIFY(segment);
        const auto beforeStart = MatroskaTrackParser::audioFrames(
            *segment->reader, segment->dataStart, segment->dataStart - 1, 0, 1, 100);
        QCOMPARE(beforeStart, std::nullopt);
    }

    void stopsSoonAfterTheDeadline()
    {
        QByteArray blocks;
        for (int i = 0; i < 1000; ++i)
            blocks += simpleBlock(1, kNoLacing, "x");
        const QByteArray file = matroskaFile(element(kCluster, blocks));
        const EBMLReader::Clock::time_point deadline {std::chrono::seconds(10)};
        EBMLReader::Clock::time_point now {};
        auto segment = MatroskaTrackParser::openSegment(
            EBMLReader::fromData(file, deadline, [&now] { return now; }));
        QVERIFY(segment);
        now = deadline; // passes during the walk
        const auto frames = MatroskaTrackParser::audioFrames(*segment->reader, segment->dataStart,
                                                             file.size(), 0, 1, 1 << 20);
        QVERIFY(segment->reader->hitDeadline());
        QVERIFY(frames);
        QVERIFY2(frames->frameSizes.size() < 256,
                 qPrintable(QString::number(frames->frameSizes.size())));
    }

    void matchesFFmpegOnRealFiles_data()
    {
        QTest::addColumn<qint64>("trackNumber");
        QTest::addColumn<QString>("ffmpegStream");
        QTest::newRow("AAC, Xiph-laced by mkvmerge") << 2ll << u"0:a:0"_s;
        QTest::newRow("AC-3, laced by mkvmerge") << 3ll << u"0:a:1"_s;
    }
    void matchesFFmpegOnRealFiles()
    {
        QFETCH(qint64, trackNumber);
        QFETCH(QString, ffmpegStream);
        const QString path = m_mixed;
        const QString packets = m_folder.filePath(u"packets-%1.bin"_s.arg(trackNumber));
        QVERIFY(ffmpeg({u"-i"_s, path, u"-map"_s, ffmpegStream, u"-c"_s, u"copy"_s, u"-f"_s,
                        u"data"_s, packets}));
        QByteArray sizes;
        QVERIFY(runTool(u"ffprobe"_s,
                        {u"-v"_s, u"error"_s, u"-select_streams"_s, ffmpegStream.mid(2),
                         u"-show_entries"_s, u"packet=size"_s, u"-of"_s, u"csv=p=0"_s, path},
                        &sizes));
        QFile packetFile(packets);
        QVERIFY(packetFile.open(QIODevice::ReadOnly));
        const QByteArray expectedData = packetFile.readAll();
        QList<qint64> expectedSizes;
        for (const QByteArray &line : sizes.trimmed().split('\n'))
            expectedSizes.append(line.trimmed().toLongLong());

        auto segment = MatroskaTrackParser::openSegment(path, std::nullopt);
        QVERIFY(segment);
        const qint64 end = QFileInfo(path).size();
        const auto all = MatroskaTrackParser::audioFrames(*segment->reader, segment->dataStart, end,
                                                          0, trackNumber, 1 << 30);
        QVERIFY(all);
        QCOMPARE(all->frameSizes, expectedSizes);
        QVERIFY(all->data == expectedData);

        // The same reader again, from a quarter into the file: a tail of the same frames.
        const auto tail = MatroskaTrackParser::audioFrames(*segment->reader, segment->dataStart,
                                                           end, end / 4, trackNumber, 1 << 30);
        QVERIFY(tail);
        QVERIFY(tail->frameSizes.size() < expectedSizes.size());
        QCOMPARE(tail->frameSizes,
                 expectedSizes.sliced(expectedSizes.size() - tail->frameSizes.size()));
        QVERIFY(expectedData.endsWith(tail->data));
    }
};

QTEST_GUILESS_MAIN(TestMatroskaAudioFrames)
#include "tst_matroskaaudioframes.moc"
