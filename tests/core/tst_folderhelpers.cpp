#include "core/models/CopyDetection.h"
#include "core/models/TitleFolders.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalText)

class TestFolderHelpers : public QObject
{
    Q_OBJECT

private slots:
    void trimsTrailingSlashes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two slashes") << u"/tv//"_s << u"/tv"_s;
        QTest::newRow("lone slash stays") << u"/"_s << u"/"_s;
        QTest::newRow("only slashes keep one") << u"///"_s << u"/"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void trimsTrailingSlashes()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(trimmingTrailingSlashes(path), expected);
    }

    void firstExistingDirectoryTakesRootsInOrder()
    {
        TempFolder temp;
        const QString first = temp.mkdir(u"tv"_s);
        const QString second = temp.mkdir(u"anime"_s);
        const QString found = temp.mkdir(u"anime/Frieren"_s);
        temp.mkdir(u"tv/Dark"_s);
        temp.write(u"tv/Lost"_s, "a file, not a folder");
        temp.mkdir(u"anime/Lost"_s);

        QCOMPARE(firstExistingDirectory(u"Frieren"_s, {first, second}), found);
        QCOMPARE(firstExistingDirectory(u"Dark"_s, {second, first + u"/"_s}),
                 temp.filePath(u"tv/Dark"_s));
        QCOMPARE(firstExistingDirectory(u"Lost"_s, {first, second}),
                 temp.filePath(u"anime/Lost"_s));
        QCOMPARE(firstExistingDirectory(u"Missing"_s, {first, second}), std::nullopt);
    }

    // A name that would step out of the roots finds nothing, even where that folder exists.
    void firstExistingDirectoryRefusesPathNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << u"."_s;
        QTest::newRow("dot dot") << u".."_s;
        QTest::newRow("parent step") << u"../outside"_s;
        QTest::newRow("nested") << u"tv/Dark"_s;
        QTest::newRow("trailing slash") << u"Dark/"_s;
    }
    void firstExistingDirectoryRefusesPathNames()
    {
        QFETCH(QString, name);
        TempFolder temp;
        temp.mkdir(u"outside"_s);
        temp.mkdir(u"library/tv/Dark"_s);
        temp.mkdir(u"library/Dark"_s);
        QCOMPARE(firstExistingDirectory(name, {temp.filePath(u"library"_s)}), std::nullopt);
    }

    void rootAvoidingOtherKind_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("isAnime");
        QTest::addColumn<OptionalText>("otherKindFolder");
        QTest::addColumn<QStringList>("knownRoots");
        QTest::addColumn<OptionalText>("expected");

        const QStringList roots {u"/media/Anime/"_s, u"/media/TV"_s};
        QTest::newRow("series avoids a root named anime")
            << u"/media/Anime"_s << false << OptionalText() << roots
            << OptionalText(u"/media/TV"_s);
        QTest::newRow("anime keeps a root named anime")
            << u"/media/Anime"_s << true << OptionalText() << roots
            << OptionalText(u"/media/Anime"_s);
        QTest::newRow("last component containing anime is avoided")
            << u"/media/Old Anime Archive"_s << false << OptionalText() << roots
            << OptionalText(u"/media/TV"_s);
        // "Animation" does not hold the letters "anime" in a row.
        QTest::newRow("animation is not anime")
            << u"/media/Animation Archive"_s << false << OptionalText() << roots
            << OptionalText(u"/media/Animation Archive"_s);
        QTest::newRow("anime in a parent folder does not count")
            << u"/anime/TV"_s << false << OptionalText() << roots << OptionalText(u"/anime/TV"_s);
        QTest::newRow("other-kind folder matched after trimming, listed root returned as listed")
            << u"/media/TV/"_s << true << OptionalText(u"/media/TV//"_s)
            << QStringList {u"/media/TV/"_s, u"/media/Anime/"_s}
            << OptionalText(u"/media/Anime/"_s);
        QTest::newRow("empty other-kind folder falls back to the name rule")
            << u"/media/Anime"_s << false << OptionalText(QString()) << roots
            << OptionalText(u"/media/TV"_s);
        QTest::newRow("every root is the anime folder")
            << u"/media/Anime"_s << false << OptionalText(u"/media/Anime"_s)
            << QStringList {u"/media/Anime/"_s, u"/media/Anime"_s} << OptionalText();
    }
    void rootAvoidingOtherKind()
    {
        QFETCH(QString, root);
        QFETCH(bool, isAnime);
        QFETCH(OptionalText, otherKindFolder);
        QFETCH(QStringList, knownRoots);
        QFETCH(OptionalText, expected);
        QCOMPARE(rootFolderAvoidingOtherKind(root, isAnime, otherKindFolder, knownRoots), expected);
    }

    void locatesTitleFolder()
    {
        TempFolder temp;
        const QString tv = temp.mkdir(u"TV"_s);
        const QString anime = temp.mkdir(u"Anime"_s);
        temp.mkdir(u"Anime/Frieren"_s);
        temp.mkdir(u"TV/Dark"_s);
        temp.mkdir(u"Anime/Dark"_s);
        // The service lists its roots with a trailing slash; they come back spelled that way.
        const QStringList known {tv + u"/"_s, anime + u"/"_s};

        const auto located = [&](const QString &title, bool flag = true,
                                 OptionalText alternate = std::nullopt) {
            return locateExistingTitleFolder(title, tv, flag, known, alternate);
        };

        // Found under the other kind's folder only: it is placed there.
        QCOMPARE(located(u"Frieren"_s, true, anime),
                 (TitleFolderLocation {anime + u"/"_s, anime + u"/Frieren"_s}));
        // Under both: the destination folder wins.
        QCOMPARE(located(u"Dark"_s, true, anime),
                 (TitleFolderLocation {tv + u"/"_s, tv + u"/Dark"_s}));
        // Under neither: the destination folder, with the cleaned name.
        QCOMPARE(located(u"AC/DC: Live"_s, true, anime),
                 (TitleFolderLocation {tv + u"/"_s, tv + u"/AC-DC Live"_s}));
        // Without an alternate root the disk is not asked.
        QCOMPARE(located(u"Frieren"_s), (TitleFolderLocation {tv + u"/"_s, tv + u"/Frieren"_s}));
        // An alternate root the service does not list is not used.
        QCOMPARE(locateExistingTitleFolder(u"Frieren"_s, tv, true, {tv}, anime),
                 (TitleFolderLocation {tv, tv + u"/Frieren"_s}));

        QCOMPARE(located(u"Frieren"_s, false, anime), std::nullopt);
        QCOMPARE(locateExistingTitleFolder(u"Dark"_s, std::nullopt, true, known, anime),
                 std::nullopt);
        QCOMPARE(locateExistingTitleFolder(u"Dark"_s, QString(), true, known, anime), std::nullopt);
        QCOMPARE(
            locateExistingTitleFolder(u"Dark"_s, temp.filePath(u"Films"_s), true, known, anime),
            std::nullopt);
    }

    void copyKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<OptionalText>("expected");
        QTest::newRow("tag") << u"Show - S01E02 - Pilot.mkv"_s << OptionalText(u"1x2"_s);
        QTest::newRow("lower case, no zeros") << u"show.s1e2.mkv"_s << OptionalText(u"1x2"_s);
        QTest::newRow("part letter") << u"s1e5b"_s << OptionalText(u"1x5B"_s);
        QTest::newRow("part letter upper") << u"Show S01E02A.mkv"_s << OptionalText(u"1x2A"_s);
        QTest::newRow("long numbers") << u"Show S2024E0101.mkv"_s << OptionalText(u"2024x101"_s);
        QTest::newRow("too many digits") << u"Show S01E12345.mkv"_s << OptionalText();
        QTest::newRow("double episode with hyphen")
            << u"Show S01E01-E02.mkv"_s << OptionalText(u"1x1-2"_s);
        QTest::newRow("double episode run together")
            << u"Show S01E01E02.mkv"_s << OptionalText(u"1x1-2"_s);
        QTest::newRow("end before start is no range")
            << u"Show S01E03E02.mkv"_s << OptionalText(u"1x3"_s);
        QTest::newRow("episode tag beats the year")
            << u"Show (2019) S01E02.mkv"_s << OptionalText(u"1x2"_s);
        QTest::newRow("film") << u"Alien (1979) 1080p.mkv"_s << OptionalText(u"film:alien 1979"_s);
        QTest::newRow("film title case ignored")
            << u"ALIEN (1979).mkv"_s << OptionalText(u"film:alien 1979"_s);
        QTest::newRow("no blank before the year") << u"Alien(1979).mkv"_s << OptionalText();
        QTest::newRow("nothing") << u"holiday.mkv"_s << OptionalText();
    }
    void copyKeys()
    {
        QFETCH(QString, name);
        QFETCH(OptionalText, expected);
        QCOMPARE(copyKey(name), expected);
    }

    void findsSiblingCopy()
    {
        TempFolder temp;
        const QString folder = temp.mkdir(u"Season 01"_s);
        const QString placed = temp.write(u"Season 01/Show - S01E02 - 1080p.mkv"_s, "placed");
        temp.write(u"Season 01/Show - S01E02.srt"_s, "subtitle");
        temp.write(u"Season 01/.Show - S01E02.mkv"_s, "hidden");
        temp.write(u"Season 01/Show - S01E02 - 480p.avi"_s); // empty
        temp.write(u"Season 01/Show - S01E02-E03.mkv"_s, "double episode");
        temp.write(u"Season 01/Show - S01E03.mkv"_s, "next episode");
        const QString fileName = u"Show - S01E02 - 1080p.mkv"_s;
        // A hard link and a symbolic link of the placed file are that file, not copies.
        QCOMPARE(::link(QFile::encodeName(placed).constData(),
                        QFile::encodeName(folder + u"/Show - S01E02 - a.mkv"_s).constData()),
                 0);
        QVERIFY(QFile::link(placed, folder + u"/Show - S01E02 - b.mkv"_s));
        QCOMPARE(findSiblingCopy(fileName, folder, placed), std::nullopt);

        // Of two real copies the first by name is returned, whatever the excluded path's spelling.
        const QString copy = temp.write(u"Season 01/Show - S01E02 - 720p.mp4"_s, "copy");
        temp.write(u"Season 01/Show - S01E02 - 900p.mkv"_s, "another copy");
        QCOMPARE(findSiblingCopy(fileName, folder, folder + u"/./"_s + fileName), copy);

        QCOMPARE(findSiblingCopy(u"holiday.mkv"_s, folder, placed), std::nullopt);
        QCOMPARE(findSiblingCopy(fileName, temp.filePath(u"missing"_s), placed), std::nullopt);
    }

    void sameFileOnDisk()
    {
        TempFolder temp;
        const QString file = temp.write(u"a.mkv"_s, "a");
        const QString other = temp.write(u"b.mkv"_s, "a");
        const QString hardLink = temp.filePath(u"c.mkv"_s);
        QCOMPARE(
            ::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()),
            0);
        QVERIFY(isSameFileOnDisk(file, hardLink));
        QVERIFY(isSameFileOnDisk(file, temp.path() + u"/./a.mkv"_s));
        QVERIFY(!isSameFileOnDisk(file, other));
        QVERIFY(!isSameFileOnDisk(file, temp.filePath(u"missing.mkv"_s)));
    }
};

QTEST_GUILESS_MAIN(TestFolderHelpers)
#include "tst_folderhelpers.moc"
