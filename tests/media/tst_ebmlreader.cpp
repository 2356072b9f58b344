#include "media/EBMLReader.h"
#include "support/TempFolder.h"

#include <QTest>

#include <cstring>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Bytes in memory that count the reads reaching them and can be told to fail.
class ScriptedSource : public EBMLReader::Source
{
public:
    explicit ScriptedSource(QByteArray data, int *reads, bool *fail)
        : m_data(std::move(data))
        , m_reads(reads)
        , m_fail(fail)
    { }

    qint64 readAt(qint64 offset, char *buffer, qint64 count) override
    {
        ++*m_reads;
        if (*m_fail)
            return -1;
        if (offset >= m_data.size())
            return 0;
        const qint64 n = std::min(count, m_data.size() - offset);
        std::memcpy(buffer, m_data.constData() + offset, size_t(n));
        return n;
    }

private:
    QByteArray m_data;
    int *m_reads;
    bool *m_fail;
};

std::unique_ptr<EBMLReader> readerOver(const char *hex)
{
    return EBMLReader::fromData(QByteArray::fromHex(hex));
}

} // namespace

class TestEBMLReader : public QObject
{
    Q_OBJECT

private slots:
    void readsElementIDs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<qint64>("positionAfter");
        QTest::newRow("EBML header, four bytes")
            << QByteArray("1A45DFA3") << true << 0x1A45DFA3u << 4ll;
        QTest::newRow("SimpleBlock, one byte") << QByteArray("A3") << true << 0xA3u << 1ll;
        QTest::newRow("Duration, two bytes") << QByteArray("4489") << true << 0x4489u << 2ll;
        QTest::newRow("TimecodeScale, three bytes")
            << QByteArray("2AD7B1") << true << 0x2AD7B1u << 3ll;
        QTest::newRow("first byte below 0x10 stays consumed")
            << QByteArray("0F") << false << 0u << 1ll;
        QTest::newRow("cut short after the first byte") << QByteArray("1A45") << false << 0u << 1ll;
        QTest::newRow("empty") << QByteArray() << false << 0u << 0ll;
    }
    void readsElementIDs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(quint32, id);
        QFETCH(qint64, positionAfter);
        auto reader = readerOver(bytes.constData());
        const auto result = reader->readElementID();
        QCOMPARE(result.has_value(), valid);
        if (valid)
            QCOMPARE(*result, id);
        QCOMPARE(reader->position(), positionAfter);
        QVERIFY(!reader->ioFailed());
    }

    void readsSizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("size");
        QTest::newRow("0x81 is 1") << QByteArray("81") << true << 1ll;
        QTest::newRow("0xFF is unknown") << QByteArray("FF") << true << EBMLReader::unknownSize;
        QTest::newRow("40 02 is 2") << QByteArray("4002") << true << 2ll;
        QTest::newRow("7F FF is unknown") << QByteArray("7FFF") << true << EBMLReader::unknownSize;
        QTest::newRow("7F FE is a size") << QByteArray("7FFE") << true << 0x3FFEll;
        QTest::newRow("eight bytes, all ones, is unknown")
            << QByteArray("01FFFFFFFFFFFFFF") << true << EBMLReader::unknownSize;
        QTest::newRow("eight bytes, largest size")
            << QByteArray("01FFFFFFFFFFFFFE") << true << 0xFFFFFFFFFFFFFEll;
        QTest::newRow("0x00 is no size") << QByteArray("00") << false << 0ll;
        QTest::newRow("cut short") << QByteArray("40") << false << 0ll;
    }
    void readsSizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(qint64, size);
        auto reader = readerOver(bytes.constData());
        const auto result = reader->readElementSize();
        QCOMPARE(result.has_value(), valid);
        if (valid)
            QCOMPARE(*result, size);
    }

    void readsSignedLacingValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("value");
        QTest::newRow("0x80 is -63") << QByteArray("80") << -63ll;
        QTest::newRow("0xBF is 0") << QByteArray("BF") << 0ll;
        QTest::newRow("0xFF is 64, not unknown") << QByteArray("FF") << 64ll;
        QTest::newRow("5F FF is 0") << QByteArray("5FFF") << 0ll;
        QTest::newRow("40 00 is -8191") << QByteArray("4000") << -8191ll;
    }
    void readsSignedLacingValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, value);
        auto reader = readerOver(bytes.constData());
        QCOMPARE(reader->readSignedVINT(), std::optional<qint64>(value));
    }

    void readBytesHonoursItsLimits()
    {
        int reads = 0;
        bool fail = false;
        EBMLReader reader(std::make_unique<ScriptedSource>(QByteArray("abcdef"), &reads, &fail));

        QCOMPARE(reader.readBytes(0), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(reader.readBytes(-3), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(reader.readBytes(EBMLReader::maxReadSize + 1), std::nullopt);
        QCOMPARE(reads, 0);
        QVERIFY(!reader.ioFailed());

        // A short read at the end of the data gives nothing and moves nothing.
        QCOMPARE(reader.readBytes(4), std::optional<QByteArray>("abcd"));
        QCOMPARE(reader.readBytes(3), std::nullopt);
        QCOMPARE(reader.position(), 4);
        QVERIFY(!reader.ioFailed());
        QCOMPARE(reader.readBytes(2), std::optional<QByteArray>("ef"));
    }

    void readsStrings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("positionAfter");
        QTest::newRow("cut at the first zero")
            << QByteArray::fromHex("756E640000") << 5ll << true << u"und"_s << 5ll;
        QTest::newRow("size 0 is empty") << QByteArray("x") << 0ll << true << QString() << 0ll;
        QTest::newRow("UTF-8") << QByteArray("Fran\xc3\xa7"
                                             "ais")
                               << 9ll << true << u"Français"_s << 9ll;
        QTest::newRow("invalid UTF-8") << QByteArray("ab\xff") << 3ll << false << QString() << 3ll;
        QTest::newRow("a character cut off at the end")
            << QByteArray("und\xc3") << 4ll << false << QString() << 4ll;
        QTest::newRow("a character cut off by the zero")
            << QByteArray::fromHex("656EE28200") << 5ll << false << QString() << 5ll;
        QTest::newRow("too long is skipped")
            << QByteArray(5000, 'a') << 5000ll << false << QString() << 5000ll;
    }
    void readsStrings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        QFETCH(qint64, positionAfter);
        auto reader = EBMLReader::fromData(bytes);
        const auto result = reader->readString(size);
        QCOMPARE(result.has_value(), valid);
        if (valid)
            QCOMPARE(*result, text);
        QCOMPARE(reader->position(), positionAfter);
    }

    void readsNumbers()
    {
        auto reader = readerOver("42C80000"
                                 "4059000000000000"
                                 "0102030405060708"
                                 "010203");
        QCOMPARE(reader->readFloat(5), std::nullopt);
        QCOMPARE(reader->position(), 0);
        QCOMPARE(reader->readFloat(4), std::optional(100.0));
        QCOMPARE(reader->readFloat(8), std::optional(100.0));
        QCOMPARE(reader->readUInt(9), std::nullopt);
        QCOMPARE(reader->readUInt(0), std::nullopt);
        QCOMPARE(reader->position(), 12);
        QCOMPARE(reader->readUInt(8), std::optional<quint64>(0x0102030405060708ull));
        QCOMPARE(reader->readUInt(3), std::optional<quint64>(0x010203));
        QCOMPARE(reader->readUInt(1), std::nullopt); // end of data
    }

    void failuresAreSticky()
    {
        int reads = 0;
        bool fail = true;
        EBMLReader reader(std::make_unique<ScriptedSource>(QByteArray("abcdef"), &reads, &fail));
        QCOMPARE(reader.readByte(), std::nullopt);
        QVERIFY(reader.ioFailed());
        fail = false;
        const int readsSoFar = reads;
        QCOMPARE(reader.readByte(), std::nullopt);
        QCOMPARE(reader.readBytes(2), std::nullopt);
        QVERIFY(!reader.seek(0));
        QCOMPARE(reads, readsSoFar); // the source is not asked again

        auto seekFailed = readerOver("A3A3");
        QVERIFY(!seekFailed->seek(-1));
        QVERIFY(seekFailed->ioFailed());
        QCOMPARE(seekFailed->readElementID(), std::nullopt);

        auto skipped = readerOver("A3A3");
        skipped->readByte();
        skipped->skip(EBMLReader::unknownSize);
        QVERIFY(skipped->ioFailed());
        QCOMPARE(skipped->position(), 1);

        // Seeking past the end is allowed; only the next read comes up short.
        auto pastEnd = readerOver("A3");
        QVERIFY(pastEnd->seek(100));
        pastEnd->skip(5);
        QCOMPARE(pastEnd->position(), 105);
        QCOMPARE(pastEnd->readByte(), std::nullopt);
        QVERIFY(!pastEnd->ioFailed());
    }

    void deadlineReadsTheClockSparingly()
    {
        using Clock = EBMLReader::Clock;
        const Clock::time_point start {};
        int clockReads = 0;
        Clock::time_point now = start;
        const auto clock = [&] {
            ++clockReads;
            return now;
        };

        auto unlimited = EBMLReader::fromData("x", std::nullopt, clock);
        for (int i = 0; i < 1000; ++i)
            QVERIFY(!unlimited->checkDeadline());
        QCOMPARE(clockReads, 0);

        auto past = EBMLReader::fromData("x", start - std::chrono::seconds(1), clock);
        QVERIFY(past->checkDeadline());
        QVERIFY(past->hitDeadline());
        QVERIFY(past->checkDeadline());
        QCOMPARE(clockReads, 1);

        clockReads = 0;
        auto midWalk = EBMLReader::fromData("x", start + std::chrono::seconds(10), clock);
        int checks = 0;
        for (; checks < 300; ++checks)
            QVERIFY(!midWalk->checkDeadline());
        QCOMPARE(clockReads, 2); // the first check and the 257th
        now = start + std::chrono::seconds(11);
        int further = 0;
        while (!midWalk->checkDeadline())
            ++further;
        QVERIFY(further < 256);
        QVERIFY(midWalk->hitDeadline());
    }

    void readsFilesAcrossItsReadAheadWindow()
    {
        test::TempFolder folder;
        QByteArray data(200 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 7 + i / 251) & 0xFF);
        const QString path = folder.write(u"data.bin"_s, data);

        auto reader = EBMLReader::openFile(path);
        QVERIFY(reader);
        for (const qint64 offset : {0ll, 65530ll, 65536ll, 10ll, 131070ll, 204790ll}) {
            QVERIFY(reader->seek(offset));
            for (const qint64 count : {1ll, 3ll, 4096ll, 9000ll}) {
                const qint64 at = reader->position();
                const auto bytes = reader->readBytes(count);
                if (at + count > data.size()) {
                    QCOMPARE(bytes, std::nullopt);
                    QCOMPARE(reader->position(), at);
                } else {
                    QCOMPARE(bytes, std::optional(data.mid(at, count)));
                }
            }
        }
        QVERIFY(!reader->ioFailed());
        QVERIFY(!EBMLReader::openFile(folder.filePath(u"missing.mkv"_s)));
    }
};

QTEST_GUILESS_MAIN(TestEBMLReader)
#include "tst_ebmlreader.moc"
