#include "watcher/WatcherFixture.h"

#include <QTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora::test {

namespace {

using Candidate = WatcherService::Candidate;
using SkippedEntry = WatcherService::SkippedEntry;

// "name: reason" of each skipped entry, sorted, as the listing order is the file system's.
QStringList reasons(const QList<SkippedEntry> &skipped)
{
    QStringList lines;
    for (const SkippedEntry &entry : skipped)
        lines << QFileInfo(entry.file.toLocalFile()).fileName() + u": "_s + entry.reason;
    lines.sort();
    return lines;
}

} // namespace

class TestWatcherFileChecks : public QObject
{
    Q_OBJECT

private slots:
    void oneLevelIsSortedIntoCandidatesAndSkippedEntries()
    {
        WatcherFixture fixture;
        WatcherService &watcher = fixture.start();
        TempFolder &dl = fixture.downloads;
        dl.write(u"Film.2020.MKV"_s, "x");
        dl.write(u"Film.mkv"_s, "x");
        dl.write(u"Film.mkv.aria2"_s, "x");
        dl.write(u"info.txt"_s, "x");
        dl.write(u".hidden.mkv"_s, "x");
        dl.write(u"Season/inner.mkv"_s, "x");
        QVERIFY(QFile::link(dl.filePath(u"Film.2020.MKV"_s), dl.filePath(u"link.mkv"_s)));
        QCOMPARE(::mkfifo(QFile::encodeName(dl.filePath(u"pipe.mkv"_s)).constData(), 0600), 0);

        QList<Candidate> candidates;
        QList<SkippedEntry> skipped;
        watcher.collectFiles(dl.path(), std::nullopt, candidates, skipped);

        QCOMPARE(candidates, (QList<Candidate> {{fixture.fileUrl(u"Film.2020.MKV"_s), {}}}));
        QCOMPARE(
            reasons(skipped),
            (QStringList {u"Film.mkv.aria2: Not a recognized media file extension"_s,
                          u"Film.mkv: aria2 download in progress (.aria2 sidecar exists)"_s,
                          u"info.txt: Not a recognized media file extension"_s,
                          u"link.mkv: Not a regular file"_s, u"pipe.mkv: Not a regular file"_s}));
    }

    void subfolderFilesCarryTheirFirstLevelFolder()
    {
        WatcherFixture fixture;
        WatcherService &watcher = fixture.start();
        TempFolder &dl = fixture.downloads;
        dl.write(u"c.mkv"_s, "x");
        dl.write(u"A/B/b.mkv"_s, "x");
        dl.write(u"A/a.mkv"_s, "x");
        dl.write(u"A/.hidden/h.mkv"_s, "x");
        dl.write(u".hidden/h.mkv"_s, "x");

        QList<Candidate> candidates;
        QList<SkippedEntry> skipped;
        watcher.collectSubfolderFiles(dl.path(), candidates, skipped);

        const std::optional<QUrl> scopeA = fixture.fileUrl(u"A"_s);
        // A folder's own files come before those of its subfolders.
        QCOMPARE(candidates,
                 (QList<Candidate> {{fixture.fileUrl(u"A/a.mkv"_s), scopeA},
                                    {fixture.fileUrl(u"A/B/b.mkv"_s), scopeA}}));
        QVERIFY(skipped.isEmpty());
    }

    void skipKeywordMatchesGoToTheTrash()
    {
        WatcherFixture fixture;
        // Automatic renaming stays on only with a watch folder saved.
        fixture.storeWatchFolders({fixture.downloads.path()});
        KivoSettingsStore &store = fixture.store();
        store.setSkipKeywordsEnabled(true);
        store.setSkipKeywords({u"sample"_s});
        store.setAutoApplyRenames(true);
        WatcherService &watcher = fixture.start();
        TempFolder &dl = fixture.downloads;
        for (const QString &name : {u"film.sample.mkv"_s, u"film-sample2.mkv"_s,
                                    u"film.samples.mkv"_s, u"Film.Sample.srt"_s})
            dl.write(name, "x");

        watcher.scanFolder(fixture.downloadsUrl());
        QTRY_COMPARE(fixture.files.trashed.size(), 2);
        watcher.scanFolder(fixture.downloadsUrl());

        QCOMPARE(QSet(fixture.files.trashed.cbegin(), fixture.files.trashed.cend()),
                 (QSet {u"film.sample.mkv"_s, u"film-sample2.mkv"_s}));
        QVERIFY(!QFile::exists(dl.filePath(u"film.sample.mkv"_s)));
        QVERIFY(QFile::exists(dl.filePath(u"Film.Sample.srt"_s)));
        QCOMPARE(fixture.handedOnNames(), QStringList {u"film.samples.mkv"_s});
        QCOMPARE(fixture.logLines(u"Watcher trashed"_s).size(), 2);
        QCOMPARE(fixture
                     .logLines(u"[INFO] Watcher trashed 'film-sample2.mkv' — matched skip "
                               u"keyword 'sample'"_s)
                     .size(),
                 1);
    }

    void aSkipKeywordMatchTheTrashRefusesStaysAndIsSkippedAgain()
    {
        WatcherFixture fixture;
        KivoSettingsStore &store = fixture.store();
        store.setSkipKeywordsEnabled(true);
        store.setSkipKeywords({u"sample"_s});
        fixture.files.refuse = true;
        WatcherService &watcher = fixture.start();
        fixture.downloads.write(u"film.sample.mkv"_s, "x");

        watcher.scanFolder(fixture.downloadsUrl());
        const QString warning =
            u"[WARNING] Watcher could not trash 'film.sample.mkv' (skip keyword 'sample'): no "
            u"Trash here. It stays where it is and will be skipped again next scan."_s;
        QTRY_COMPARE(fixture.logLines(warning).size(), 1);
        watcher.scanFolder(fixture.downloadsUrl());
        QTRY_COMPARE(fixture.logLines(warning).size(), 2);
        QVERIFY(QFile::exists(fixture.downloads.filePath(u"film.sample.mkv"_s)));
    }

    void newInProgressDownloadsAreCountedAndReportedOncePerMinute()
    {
        WatcherFixture fixture;
        WatcherService &watcher = fixture.start();
        TempFolder &dl = fixture.downloads;
        dl.write(u"Show.S01E01.mkv.!qB"_s, "x");
        dl.write(u"Show.S01E01.nfo.part"_s, "x");
        dl.write(u"Show.S01E01.part"_s, "x");
        const QString line = u"Watcher detected %1 new in-progress download(s) in watched folder"_s;

        watcher.scanFolder(fixture.downloadsUrl());
        watcher.scanFolder(fixture.downloadsUrl());
        QCOMPARE(watcher.memory().notifiedDownloads, QSet {u"Show.S01E01.mkv.!qB"_s});
        QCOMPARE(fixture.logLines(line.arg(1)).size(), 1);

        // A second download 30 s later is recorded but not reported.
        fixture.settings.clock.advance(30s);
        dl.write(u"Show.S01E02.mp4.part"_s, "x");
        watcher.scanFolder(fixture.downloadsUrl());
        QVERIFY(watcher.memory().notifiedDownloads.contains(u"Show.S01E02.mp4.part"_s));
        QCOMPARE(fixture.logLines(u"in-progress download"_s).size(), 1);

        fixture.settings.clock.advance(31s);
        dl.write(u"Show.S01E03.mkv.part"_s, "x");
        watcher.scanFolder(fixture.downloadsUrl());
        QCOMPARE(fixture.logLines(line.arg(1)).size(), 2);
    }

    void insertCappedMakesRoomByATenth_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("filled");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("sizeAfter");

        QTest::newRow("full set of 5000, new name") << 5000 << 5000 << u"new"_s << 4501;
        QTest::newRow("full set, name already there") << 5000 << 5000 << u"name7"_s << 5000;
        QTest::newRow("room left") << 5000 << 10 << u"new"_s << 11;
        QTest::newRow("cap below 10 removes one") << 5 << 5 << u"new"_s << 5;
    }

    void insertCappedMakesRoomByATenth()
    {
        QFETCH(int, cap);
        QFETCH(int, filled);
        QFETCH(QString, value);
        QFETCH(int, sizeAfter);

        QSet<QString> names;
        for (int i = 0; i < filled; ++i)
            names.insert(u"name%1"_s.arg(i));
        WatcherService::insertCapped(value, names, cap);
        QCOMPARE(names.size(), sizeAfter);
        QVERIFY(names.contains(value));
    }

    void skippedSummaryCountsEachReason()
    {
        const QString badExtension = u"Not a recognized media file extension"_s;
        const QList<SkippedEntry> skipped {
            {QUrl::fromLocalFile(u"/d/a.txt"_s), badExtension},
            {QUrl::fromLocalFile(u"/d/pipe"_s), u"Not a regular file"_s},
            {QUrl::fromLocalFile(u"/d/b.nfo"_s), badExtension}};
        const QString summary = WatcherService::skippedSummary(skipped);
        const QString head = u"Watcher skipped 3 file(s): "_s;
        QVERIFY2(summary == head + u"2 "_s + badExtension + u", 1 Not a regular file"_s
                     || summary == head + u"1 Not a regular file, 2 "_s + badExtension,
                 qPrintable(summary));
    }
};

} // namespace kivora::test

QTEST_GUILESS_MAIN(kivora::test::TestWatcherFileChecks)
#include "tst_watcherfilechecks.moc"
