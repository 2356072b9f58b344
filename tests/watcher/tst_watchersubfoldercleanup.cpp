#include "watcher/SubfolderCleanup.h"
#include "watcher/WatcherFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// Lays out `entries` below `root`: a name ending in "/" is a folder, any other a file.
void layOut(test::TempFolder &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith(u'/'))
            root.mkdir(entry);
        else
            root.write(entry, "x");
    }
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestWatcherSubfolderCleanup : public QObject
{
    Q_OBJECT

private slots:
    void emptyFolderTests_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("effectivelyEmpty");
        QTest::addColumn<bool>("trashedWhenEmpty");

        QTest::newRow("system files only")
            << QStringList {u"F/.DS_Store"_s, u"F/Thumbs.db"_s, u"F/DESKTOP.INI"_s} << true << true;
        QTest::newRow("a hidden file")
            << QStringList {u"F/._x.nfo"_s, u"F/.DS_Store"_s} << false << false;
        QTest::newRow("an empty nested folder keeps it, yet it counts as empty")
            << QStringList {u"F/Old/"_s, u"F/Old/desktop.ini"_s} << true << false;
        QTest::newRow("a small text file") << QStringList {u"F/a.txt"_s} << false << false;
    }

    void emptyFolderTests()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, effectivelyEmpty);
        QFETCH(bool, trashedWhenEmpty);

        test::WatcherFixture f;
        layOut(f.downloads, entries);
        const QString folder = f.downloads.filePath(u"F"_s);
        QCOMPARE(SubfolderCleanup::isEffectivelyEmpty(folder), effectivelyEmpty);

        SubfolderCleanup cleanup(f.store(), f.files, f.settings.logger, f.settings.clock);
        cleanup.trashFolderIfEmpty(folder);
        QCOMPARE(QFileInfo::exists(folder), !trashedWhenEmpty);
    }

    void cleanTouchedSubfolder_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("movedOut");
        QTest::addColumn<QStringList>("trashed");

        QTest::newRow("moved out: leftovers, then the folder")
            << QStringList {u"Film/Film.nfo"_s, u"Film/sample.jpg"_s, u"Film/Film.srt"_s} << true
            << QStringList {u"Film"_s, u"Film.nfo"_s, u"Film.srt"_s, u"sample.jpg"_s};
        QTest::newRow("a subtitle beside a video stays")
            << QStringList {u"Film/Extra.mkv"_s, u"Film/Film.srt"_s, u"Film/Film.nfo"_s} << true
            << QStringList {u"Film.nfo"_s};
        QTest::newRow("a video protects only its own folder's subtitles")
            << QStringList {u"Film/Extra.mkv"_s, u"Film/Subs/English.srt"_s} << true
            << QStringList {u"English.srt"_s, u"Subs"_s};
        QTest::newRow("renamed in place: the folder stays, empty nested folders go")
            << QStringList {u"Film/Film.nfo"_s, u"Film/Empty/"_s} << false
            << QStringList {u"Empty"_s, u"Film.nfo"_s};
        QTest::newRow("extensions compared in lower case, the last one counts")
            << QStringList {u"Film/README.TXT"_s, u"Film/nfo"_s, u"Film/Film.en.srt"_s} << true
            << QStringList {u"Film.en.srt"_s, u"README.TXT"_s};
        QTest::newRow("hidden and system files are no leftovers")
            << QStringList {u"Film/._Film.nfo"_s, u"Film/Thumbs.db"_s} << true << QStringList {};
    }

    void cleanTouchedSubfolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, movedOut);
        QFETCH(QStringList, trashed);

        test::WatcherFixture f;
        layOut(f.downloads, entries);
        SubfolderCleanup cleanup(f.store(), f.files, f.settings.logger, f.settings.clock);
        cleanup.cleanSubfolders({f.downloads.filePath(u"Film"_s)}, movedOut);

        QCOMPARE(sorted(f.files.trashed), trashed);
        const int files =
            int(std::count_if(trashed.cbegin(), trashed.cend(),
                              [](const QString &name) { return name.contains(u'.'); }));
        QCOMPARE(f.logLines(u"leftover file(s) from Film"_s).size(), files > 0 ? 1 : 0);
    }

    void idleScanCleansSiblingSubfolders_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("minutesSinceChange");
        QTest::addColumn<bool>("cleanupOn");
        QTest::addColumn<QStringList>("trashed");

        QTest::newRow("a torrent folder holding only its .nfo for one minute")
            << QStringList {u"Torrent/Torrent.nfo"_s} << 1 << true << QStringList {};
        QTest::newRow("the same folder six minutes on")
            << QStringList {u"Torrent/Torrent.nfo"_s} << 6 << true
            << QStringList {u"Torrent"_s, u"Torrent.nfo"_s};
        QTest::newRow("leftovers and an empty nested folder")
            << QStringList {u"Extras/info.txt"_s, u"Extras/Old/"_s} << 6 << true
            << QStringList {u"Extras"_s, u"Old"_s, u"info.txt"_s};
        QTest::newRow("a leftover beside an unfinished download")
            << QStringList {u"Show/a.nfo"_s, u"Show/b.mkv.part"_s} << 6 << true << QStringList {};
        QTest::newRow("only hidden files")
            << QStringList {u"Show/.a.nfo"_s} << 6 << true << QStringList {};
        QTest::newRow("an empty subfolder")
            << QStringList {u"Empty/"_s} << 6 << true << QStringList {};
        QTest::newRow("files directly in the watch folder")
            << QStringList {u"notes.nfo"_s} << 6 << true << QStringList {};
        QTest::newRow("clean-up switched off")
            << QStringList {u"Torrent/Torrent.nfo"_s} << 6 << false << QStringList {};
    }

    void idleScanCleansSiblingSubfolders()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, minutesSinceChange);
        QFETCH(bool, cleanupOn);
        QFETCH(QStringList, trashed);

        test::WatcherFixture f;
        layOut(f.downloads, entries);
        f.settings.clock.setNow(
            QDateTime::currentDateTimeUtc().addSecs(qint64(minutesSinceChange) * 60));
        f.store().setSubfolderCleanupEnabled(cleanupOn);
        f.start().scanFolder(f.downloadsUrl());

        QCOMPARE(sorted(f.files.trashed), trashed);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestWatcherSubfolderCleanup)
#include "tst_watchersubfoldercleanup.moc"
