#include "arr/DownloadFileSniffing.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {
const QByteArray windowsHeader("MZ\x90\x00\x03\x00\x00\x00", 8);
const QByteArray matroskaHeader("\x1A\x45\xDF\xA3\x9F\x42\x86\x81", 8);
} // namespace

class DownloadFileSniffingTest : public QObject
{
    Q_OBJECT

private slots:
    void executableByNameOrHeader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("executable");

        QTest::newRow("upper-case exe extension") << u"SETUP.EXE"_s << QByteArray() << true;
        QTest::newRow("script extension") << u"run.ps1"_s << QByteArray("abcd") << true;
        QTest::newRow("video name, MZ header") << u"movie.mkv"_s << windowsHeader << true;
        QTest::newRow("two-byte MZ") << u"movie.mkv"_s << QByteArray("MZ") << true;
        QTest::newRow("ELF header") << u"movie.mp4"_s
                                    << QByteArray("\x7F"
                                                  "ELF\x02\x01",
                                                  6)
                                    << true;
        QTest::newRow("Mach-O 64 little-endian")
            << u"movie.mp4"_s << QByteArray("\xCF\xFA\xED\xFE\x07", 5) << true;
        QTest::newRow("universal Mach-O")
            << u"movie.mp4"_s << QByteArray("\xCA\xFE\xBA\xBE", 4) << true;
        QTest::newRow("one byte 4D") << u"movie.mkv"_s << QByteArray("M") << false;
        QTest::newRow("three bytes of a Mach-O signature")
            << u"movie.mkv"_s << QByteArray("\xCE\xFA\xED", 3) << false;
        QTest::newRow("Matroska header") << u"MOVIE.MKV"_s << matroskaHeader << false;
    }

    void executableByNameOrHeader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, header);
        QFETCH(bool, executable);
        QCOMPARE(isExecutableFile(name, header), executable);
    }

    void executableNamedLikeAVideoIsBlamed()
    {
        test::TempFolder folder;
        folder.write(u"Film/movie.mkv"_s, windowsHeader + QByteArray(64, 'x'));

        const auto files = scanDownloadFiles(folder.filePath(u"Film"_s));
        QVERIFY(files);
        QCOMPARE(
            *files,
            (QList<ScannedDownloadFile> {{u"movie.mkv"_s, windowsHeader + QByteArray(8, 'x')}}));
        QCOMPARE(firstExecutableFile(*files), u"movie.mkv"_s);
        QCOMPARE(downloadHoldsVideo(folder.filePath(u"Film"_s)), false);
        QCOMPARE(downloadHoldsVideo(folder.filePath(u"Film/movie.mkv"_s)), false);
    }

    void realVideoBesideAProgramIsNotBlamed()
    {
        test::TempFolder folder;
        folder.write(u"Film/sub/film.mkv"_s, matroskaHeader);
        folder.write(u"Film/setup.exe"_s, windowsHeader);

        const auto files = scanDownloadFiles(folder.filePath(u"Film"_s));
        QVERIFY(files);
        QCOMPARE(files->size(), 2);
        QCOMPARE(firstExecutableFile(*files), std::nullopt);
        QCOMPARE(downloadHoldsVideo(folder.filePath(u"Film"_s)), true);
    }

    void downloadsWithoutVideo()
    {
        test::TempFolder folder;
        folder.write(u"Text/readme.txt"_s, "hello");
        folder.mkdir(u"Empty"_s);

        QCOMPARE(firstExecutableFile(scanDownloadFiles(folder.filePath(u"Text"_s)).value()),
                 std::nullopt);
        QCOMPARE(downloadHoldsVideo(folder.filePath(u"Text"_s)), false);
        QCOMPARE(scanDownloadFiles(folder.filePath(u"Empty"_s)), QList<ScannedDownloadFile>());
        QCOMPARE(downloadHoldsVideo(folder.filePath(u"Empty"_s)), false);
        QCOMPARE(scanDownloadFiles(folder.filePath(u"missing"_s)), std::nullopt);
        QCOMPARE(scanDownloadFiles(std::nullopt), std::nullopt);
        QCOMPARE(downloadHoldsVideo(folder.filePath(u"missing"_s)), false);
    }

    // A release set aside as rejected stays in its folder but is no longer a video there.
    void setAsideReleaseIsNoVideo()
    {
        test::TempFolder folder;
        folder.write(u"Film/.kivo-rejected-0E4B1A52-8C3D-4F6E-9A7B-2D5C8E1F3A60-film.mkv"_s,
                     matroskaHeader);
        folder.write(u"Film/setup.exe"_s, windowsHeader);

        QCOMPARE(downloadHoldsVideo(folder.filePath(u"Film"_s)), false);
        QCOMPARE(firstExecutableFile(scanDownloadFiles(folder.filePath(u"Film"_s)).value()),
                 u"setup.exe"_s);
    }

    void scanGivesUpAboveTwoHundredFiles()
    {
        test::TempFolder folder;
        for (int i = 0; i < 200; ++i)
            folder.write(u"Big/part%1.txt"_s.arg(i), "x");
        QCOMPARE(scanDownloadFiles(folder.filePath(u"Big"_s)).value().size(), 200);
        folder.write(u"Big/one-more.txt"_s, "x");
        QCOMPARE(scanDownloadFiles(folder.filePath(u"Big"_s)), std::nullopt);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::DownloadFileSniffingTest)
#include "tst_downloadfilesniffing.moc"
