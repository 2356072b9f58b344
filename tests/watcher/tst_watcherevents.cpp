#include "watcher/WatcherFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora::test {

namespace {

// A watcher switched on for the download folder, its first scan done.
WatcherService &watchDownloads(WatcherFixture &fixture)
{
    fixture.storeWatchFolders({fixture.downloads.path()});
    fixture.settings.defaults->set(u"isWatcherEnabled"_s, true);
    WatcherService &watcher = fixture.start();
    if (!QTest::qWaitFor([&fixture] { return fixture.scanTimes.size() == 1; }))
        qFatal("no first scan");
    return watcher;
}

// When each scan began, counted from `start`.
QList<std::chrono::milliseconds> scansSince(const WatcherFixture &fixture,
                                            std::chrono::nanoseconds start)
{
    QList<std::chrono::milliseconds> scans;
    for (const auto at : fixture.scanTimes)
        scans << std::chrono::duration_cast<std::chrono::milliseconds>(at - start);
    return scans;
}

} // namespace

class TestWatcherEvents : public QObject
{
    Q_OBJECT

private slots:
    void aBurstOfEventsScansAtTheLimitAndAfterQuiet()
    {
        WatcherFixture fixture;
        WatcherService &watcher = fixture.start();
        platform::ManualClock &clock = fixture.settings.clock;
        const auto start = clock.monotonicNow();

        for (int second = 0; second <= 30; ++second) {
            if (second > 0)
                clock.advance(1s);
            watcher.handleFolderEvent(fixture.downloadsUrl());
        }
        clock.advance(1s);
        clock.advance(500ms);
        clock.advance(10s);

        const QList<std::chrono::milliseconds> scans = scansSince(fixture, start);
        QCOMPARE(scans, (QList<std::chrono::milliseconds> {10s, 21s, 31500ms}));
        QTRY_COMPARE(clock.pendingSleepers(), 0);
    }

    void aWriteInASubfolderScansItsWatchFolder()
    {
        WatcherFixture fixture;
        fixture.downloads.mkdir(u"Show"_s);
        watchDownloads(fixture);
        platform::ManualClock &clock = fixture.settings.clock;
        QCOMPARE(fixture.scanTimes.size(), 1);
        // Only the fallback scan sleeps.
        QCOMPARE(clock.pendingSleepers(), 1);

        fixture.downloads.write(u"Show/Show.S01E01.mkv"_s, "x");
        QTRY_COMPARE(clock.pendingSleepers(), 2);
        clock.advance(1499ms);
        QCOMPARE(fixture.scanTimes.size(), 1);
        clock.advance(1ms);
        QCOMPARE(fixture.scanTimes.size(), 2);
    }

    void subfolderWatchesFollowTheFolderTree()
    {
        WatcherFixture fixture;
        for (int i = 0; i < 250; ++i)
            fixture.downloads.mkdir(u"d%1"_s.arg(i));
        fixture.downloads.mkdir(u".hidden/inside"_s);
        WatcherService &watcher = watchDownloads(fixture);

        const QStringList watched = watcher.watchedSubfolders();
        QCOMPARE(watched.size(), 200);
        QVERIFY(watched.filter(u".hidden"_s).isEmpty());

        // A removed folder loses its watch before the next scan; a free place is filled.
        const QString gone = watched.constFirst();
        QVERIFY(QDir(gone).removeRecursively());
        watcher.handleFolderEvent(fixture.downloadsUrl());
        fixture.settings.clock.advance(1500ms);
        QVERIFY(!watcher.watchedSubfolders().contains(gone));
        QCOMPARE(watcher.watchedSubfolders().size(), 200);
    }

    void noNewSubfolderWatchesWhileSubfolderScanningIsOff()
    {
        WatcherFixture fixture;
        fixture.downloads.mkdir(u"Show"_s);
        WatcherService &watcher = watchDownloads(fixture);
        fixture.store().setSubfolderScanningEnabled(false);
        fixture.downloads.mkdir(u"Film"_s);

        watcher.handleFolderEvent(fixture.downloadsUrl());
        fixture.settings.clock.advance(1500ms);
        QCOMPARE(watcher.watchedSubfolders(), QStringList {fixture.downloads.filePath(u"Show"_s)});
    }

    void theFallbackScanWaitsForAPendingEventScan()
    {
        WatcherFixture fixture;
        platform::ManualClock &clock = fixture.settings.clock;
        const auto start = clock.monotonicNow();
        WatcherService &watcher = watchDownloads(fixture);

        clock.advance(120s);
        clock.advance(119s);
        watcher.handleFolderEvent(fixture.downloadsUrl());
        clock.advance(1s);
        clock.advance(500ms);

        const QList<std::chrono::milliseconds> scans = scansSince(fixture, start);
        QCOMPARE(scans, (QList<std::chrono::milliseconds> {0s, 120s, 240500ms}));
    }
};

} // namespace kivora::test

QTEST_GUILESS_MAIN(kivora::test::TestWatcherEvents)
#include "tst_watcherevents.moc"
