#include "core/AppLogger.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr quint64 MiB = 1024 * 1024;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `size` bytes of numbered lines of uneven length, so a cut at a wrong offset shows.
QByteArray numberedLines(qsizetype size)
{
    QByteArray block;
    for (int i = 0; i < 1000; ++i)
        block += "line " + QByteArray::number(i) + ' ' + QByteArray(i % 37, 'x') + '\n';
    QByteArray bytes = block.repeated(size / block.size() + 1);
    bytes.truncate(size);
    return bytes;
}

} // namespace

class TestLogFileTrim : public QObject
{
    Q_OBJECT

private slots:
    void cutAtTheSizeLimit_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray exact = numberedLines(qsizetype(20 * MiB));
        QTest::newRow("exactly 20 MiB is kept") << exact << false << exact;

        const QByteArray over = numberedLines(qsizetype(20 * MiB + 1));
        const QByteArray tail = over.right(qsizetype(15 * MiB));
        QTest::newRow("one byte more keeps the whole lines of the last 15 MiB")
            << over << true << tail.mid(tail.indexOf('\n') + 1);

        QByteArray oneLine(qsizetype(20 * MiB + 1), 'x');
        oneLine[0] = '\n'; // the only line feed lies outside the last 15 MiB
        QTest::newRow("no line feed in the last 15 MiB empties the file")
            << oneLine << true << QByteArray();
    }

    void cutAtTheSizeLimit()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, cut);
        QFETCH(QByteArray, expected);

        test::TempFolder folder;
        const QString path = folder.write(u"Kivora.log"_s, contents);
        QString error;
        QCOMPARE(AppLogger::trimLogFile(path, 20 * MiB, 15 * MiB, &error), cut);
        QCOMPARE(error, QString());
        const QByteArray after = fileBytes(path);
        QVERIFY(quint64(after.size()) <= (cut ? 15 * MiB : 20 * MiB));
        QVERIFY(after == expected); // QCOMPARE would print megabytes
    }

    void missingFileIsNotCut()
    {
        test::TempFolder folder;
        QVERIFY(!AppLogger::trimLogFile(folder.filePath(u"none.log"_s), 10, 5));
        QVERIFY(!QFile::exists(folder.filePath(u"none.log"_s)));
    }

    void sizeIsCheckedEveryHundredthWrite()
    {
        test::TempFolder folder;
        const QString path = folder.filePath(u"Kivora.log"_s);
        const LogFilePolicy small {.maxSize = 2000, .keepSize = 1000, .checkInterval = 100};
        AppLogger logger(path, nullptr, small);

        const auto writeLines = [&](int count) {
            for (int i = 0; i < count; ++i)
                logger.info(u"a line long enough to pass the limit quickly"_s);
            logger.flush();
            return quint64(QFileInfo(path).size());
        };
        QVERIFY(writeLines(99) > small.maxSize); // no check yet
        const quint64 afterHundredth = writeLines(1);
        QVERIFY(afterHundredth <= small.keepSize);
        QVERIFY(fileBytes(path).startsWith('['));

        QVERIFY(writeLines(99) > small.maxSize);
        QVERIFY(writeLines(1) <= small.keepSize); // the 200th write checks again

        // The file is still written after each cut.
        const quint64 before = writeLines(0);
        QVERIFY(writeLines(1) > before);
    }

    void overSizeFileIsCutAtStart()
    {
        test::TempFolder folder;
        const QString path = folder.write(u"Kivora.log"_s, numberedLines(5000));
        AppLogger logger(path, nullptr, {.maxSize = 2000, .keepSize = 1000, .checkInterval = 100});
        logger.info(u"first line of this run"_s);
        logger.flush();
        const QByteArray after = fileBytes(path);
        QVERIFY(after.size() <= 1000 + 100);
        QVERIFY(after.startsWith("line "));
        QVERIFY(after.endsWith("first line of this run\n"));
    }
};

QTEST_GUILESS_MAIN(TestLogFileTrim)
#include "tst_logfiletrim.moc"
