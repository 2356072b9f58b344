#include "watcher/WatcherFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

constexpr qint64 day = 86400;

// Gives the file an old modification time, as an unpacker or a copy tool leaves it.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime arrival(const QString &path)
{
    const QFileInfo info(path);
    return std::max(info.lastModified(), info.metadataChangeTime());
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestWatcherHousekeeping : public QObject
{
    Q_OBJECT

private slots:
    void scanTrashesOldMediaFiles_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("secondsSinceArrival");
        QTest::addColumn<QStringList>("trashed");

        QTest::newRow("eight days old with a limit of seven")
            << 7 << 8 * day << QStringList {u"movie.MKV"_s};
        QTest::newRow("exactly at the limit") << 7 << 7 * day << QStringList {};
        QTest::newRow("a limit of 0 days trashes nothing") << 0 << 8 * day << QStringList {};
    }

    void scanTrashesOldMediaFiles()
    {
        QFETCH(int, days);
        QFETCH(qint64, secondsSinceArrival);
        QFETCH(QStringList, trashed);

        test::WatcherFixture f;
        const QString movie = f.downloads.write(u"Sub/Deep/movie.MKV"_s, "video");
        f.downloads.write(u"notes.txt"_s, "text");
        f.downloads.write(u"Sub/.old.mkv"_s, "video");
        f.store().setDeleteOldFilesEnabled(true);
        f.store().setDeleteOldFilesDays(days);
        f.settings.clock.setNow(arrival(movie).addSecs(secondsSinceArrival));
        f.start().scanFolder(f.downloadsUrl());

        QCOMPARE(f.files.trashed, trashed);
        QCOMPARE(f.logLines(u"Deleted old file (7d threshold): movie.MKV"_s).size(),
                 trashed.size());
        QVERIFY(QFile::exists(f.downloads.filePath(u"notes.txt"_s)));
        QVERIFY(QFile::exists(f.downloads.filePath(u"Sub/.old.mkv"_s)));
    }

    void aFileThatJustArrivedWithAnOldTimeStays()
    {
        test::WatcherFixture f;
        const QString movie = f.downloads.write(u"Unpacked/movie.mkv"_s, "video");
        setModified(movie, QDateTime::currentDateTimeUtc().addDays(-30));
        f.store().setDeleteOldFilesEnabled(true);
        f.store().setDeleteOldFilesDays(7);
        f.settings.clock.setNow(QDateTime::currentDateTimeUtc().addSecs(60));
        f.start().scanFolder(f.downloadsUrl());

        QVERIFY(f.files.trashed.isEmpty());
    }

    void sweepTrashesEmptyFolders_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<qint64>("secondsOld");
        QTest::addColumn<QStringList>("trashed");

        QTest::newRow("made 30 seconds ago")
            << QStringList {u"New/"_s} << qint64(30) << QStringList {};
        QTest::newRow("a minute old")
            << QStringList {u"New/"_s} << qint64(61) << QStringList {u"New"_s};
        QTest::newRow("system files and an empty nested folder")
            << QStringList {u"Done/.DS_Store"_s, u"Done/Sub/"_s} << qint64(120)
            << QStringList {u"Done"_s};
        QTest::newRow("a small text file")
            << QStringList {u"Kept/a.txt"_s} << qint64(120) << QStringList {};
        QTest::newRow("named like a library folder")
            << QStringList {u"Movies/"_s} << qint64(120) << QStringList {};
    }

    void sweepTrashesEmptyFolders()
    {
        QFETCH(QStringList, entries);
        QFETCH(qint64, secondsOld);
        QFETCH(QStringList, trashed);

        test::WatcherFixture f;
        for (const QString &entry : std::as_const(entries)) {
            if (entry.endsWith(u'/'))
                f.downloads.mkdir(entry);
            else
                f.downloads.write(entry, "x");
        }
        test::TempFolder library;
        f.store().setMoviesTargetURL(QUrl::fromLocalFile(library.mkdir(u"Movies"_s)));
        f.settings.clock.setNow(QDateTime::currentDateTimeUtc().addSecs(secondsOld));
        f.start().sweepEmptyFolders(f.downloads.path());

        QCOMPARE(sorted(f.files.trashed), trashed);
        QCOMPARE(f.logLines(u"Swept stale empty folder to Trash"_s).size(), trashed.size());
    }

    void manualScanVisitsEveryWatchFolder()
    {
        test::WatcherFixture f;
        test::TempFolder second;
        test::TempFolder third;
        f.storeWatchFolders({f.downloads.path(), second.path(), third.path()});
        f.start();
        f.scanTimes.clear();
        f.watcher->manualScan();

        QCOMPARE(f.scanTimes.size(), 3);
        QCOMPARE(f.logLines(u"Manual scan triggered for all watch folders."_s).size(), 1);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestWatcherHousekeeping)
#include "tst_watcherhousekeeping.moc"
