#include "watcher/WatcherFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora::test {

namespace {

// What a step does to the file before the scan: a size to write, or -1 to remove it.
constexpr int removed = -1;

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestWatcherScan : public QObject
{
    Q_OBJECT

private slots:
    void aFileIsReadyWhenTwoScansMeasureTheSamePositiveSize_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        // The scan (counted from 1) that hands the file on; 0 for none.
        QTest::addColumn<int>("readyAt");

        QTest::newRow("arrives complete") << QList {5, 5, 5} << 2;
        QTest::newRow("keeps growing") << QList {1, 2, 3, 3} << 4;
        QTest::newRow("empty file") << QList {0, 0, 0, 0} << 0;
        QTest::newRow("gone for a scan") << QList {5, removed, 5, 5} << 4;
    }

    void aFileIsReadyWhenTwoScansMeasureTheSamePositiveSize()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(int, readyAt);

        WatcherFixture fixture;
        fixture.store().setAutoApplyRenames(true);
        WatcherService &watcher = fixture.start();
        int handedOnAt = 0;
        for (int scan = 1; scan <= sizes.size(); ++scan) {
            const int size = sizes.at(scan - 1);
            if (size == removed)
                QFile::remove(fixture.downloads.filePath(u"Film.mkv"_s));
            else
                fixture.downloads.write(u"Film.mkv"_s, QByteArray(size, 'x'));
            watcher.scanFolder(fixture.downloadsUrl());
            if (handedOnAt == 0 && !fixture.handedOn.isEmpty())
                handedOnAt = scan;
        }
        QCOMPARE(handedOnAt, readyAt);
    }

    void afterALaunchEveryFileWaitsTwoScans()
    {
        WatcherFixture fixture;
        fixture.downloads.write(u"Film.mkv"_s, "complete");
        fixture.start().scanFolder(fixture.downloadsUrl());
        fixture.start().scanFolder(fixture.downloadsUrl());
        fixture.store().setAutoApplyRenames(true);

        WatcherService &relaunched = fixture.start();
        relaunched.scanFolder(fixture.downloadsUrl());
        QVERIFY(fixture.handedOn.isEmpty());
        relaunched.scanFolder(fixture.downloadsUrl());
        QCOMPARE(fixture.handedOnNames(), QStringList {u"Film.mkv"_s});
    }

    void aScanOfMoreThan5000FilesForgetsEveryFolderSizes()
    {
        WatcherFixture fixture;
        fixture.store().setAutoApplyRenames(true);
        WatcherService &watcher = fixture.start();
        fixture.downloads.write(u"Film.mkv"_s, "complete");
        watcher.scanFolder(fixture.downloadsUrl());

        TempFolder big;
        for (int i = 0; i <= 5000; ++i)
            big.write(u"e%1.mkv"_s.arg(i));
        watcher.scanFolder(QUrl::fromLocalFile(big.path()));

        watcher.scanFolder(fixture.downloadsUrl());
        QVERIFY(fixture.handedOn.isEmpty());
        watcher.scanFolder(fixture.downloadsUrl());
        QCOMPARE(fixture.handedOnNames(), QStringList {u"Film.mkv"_s});
    }

    void subfolderScanningOffLooksOnlyAtTheRoot()
    {
        WatcherFixture fixture;
        KivoSettingsStore &store = fixture.store();
        store.setAutoApplyRenames(true);
        store.setSubfolderScanningEnabled(false);
        WatcherService &watcher = fixture.start();
        fixture.downloads.write(u"Film.mkv"_s, "x");
        fixture.downloads.write(u"Show/Show.S01E01.mkv"_s, "x");

        watcher.scanFolder(fixture.downloadsUrl());
        watcher.scanFolder(fixture.downloadsUrl());
        QCOMPARE(fixture.handedOnNames(), QStringList {u"Film.mkv"_s});

        store.setSubfolderScanningEnabled(true);
        watcher.scanFolder(fixture.downloadsUrl());
        watcher.scanFolder(fixture.downloadsUrl());
        QCOMPARE(fixture.handedOn.last(),
                 (WatcherService::Candidate {fixture.fileUrl(u"Show/Show.S01E01.mkv"_s),
                                             fixture.fileUrl(u"Show"_s)}));
    }

    // With old files shed after 30 days, age counts from the later of the modification time and
    // the time the file arrived here (its status-change time).
    void oldFilesAreShedByTheirLaterTime_data()
    {
        QTest::addColumn<int>("clockDaysAhead");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<bool>("shed");

        const QDateTime now = QDateTime::currentDateTimeUtc();
        QTest::newRow("arrived 31 days ago") << 31 << now << true;
        QTest::newRow("arrived 29 days ago") << 29 << now << false;
        QTest::newRow("just unpacked, modified in 2019")
            << 0 << QDateTime(QDate(2019, 5, 1), QTime(12, 0), Qt::UTC) << false;
    }

    void oldFilesAreShedByTheirLaterTime()
    {
        QFETCH(int, clockDaysAhead);
        QFETCH(QDateTime, modified);
        QFETCH(bool, shed);

        WatcherFixture fixture;
        KivoSettingsStore &store = fixture.store();
        store.setAutoApplyRenames(true);
        store.setDeleteOldFilesEnabled(true);
        store.setDeleteOldFilesDays(30);
        fixture.settings.clock.setNow(QDateTime::currentDateTimeUtc().addDays(clockDaysAhead));
        WatcherService &watcher = fixture.start();
        const QString film = fixture.downloads.write(u"Film.mkv"_s, "complete");
        setModified(film, modified);

        watcher.scanFolder(fixture.downloadsUrl());
        watcher.scanFolder(fixture.downloadsUrl());
        QCOMPARE(fixture.handedOn.isEmpty(), shed);
    }

    void readyFilesAreOfferedOnlyWhenFree_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("offered");

        QTest::newRow("free") << u"free"_s << true;
        QTest::newRow("claimed by an earlier scan") << u"claimed"_s << false;
        QTest::newRow("given up on") << u"rejected"_s << false;
        QTest::newRow("cooling down") << u"cooling"_s << false;
        QTest::newRow("cool-down just over") << u"cooled"_s << true;
        QTest::newRow("automatic renaming off") << u"manual"_s << false;
    }

    void readyFilesAreOfferedOnlyWhenFree()
    {
        QFETCH(QString, situation);
        QFETCH(bool, offered);

        WatcherFixture fixture;
        fixture.store().setAutoApplyRenames(situation != u"manual"_s);
        WatcherService &watcher = fixture.start();
        const QString film = fixture.downloads.write(u"Film.mkv"_s, "complete");
        const QUrl url = QUrl::fromLocalFile(film);
        const QDateTime now = fixture.settings.clock.now();
        if (situation == u"claimed"_s)
            fixture.claims.claimed.insert(url);
        if (situation == u"rejected"_s)
            watcher.memory().permanentlyRejectedFiles.insert(film);
        if (situation == u"cooling"_s)
            watcher.memory().retryCooldowns.insert(film, now.addSecs(60));
        if (situation == u"cooled"_s)
            watcher.memory().retryCooldowns.insert(film, now);

        watcher.scanFolder(fixture.downloadsUrl());
        watcher.scanFolder(fixture.downloadsUrl());
        QCOMPARE(!fixture.handedOn.isEmpty(), offered);
        QCOMPARE(fixture.claims.claimed.contains(url), offered || situation == u"claimed"_s);
        // Expired cool-downs are dropped by any scan that finds a file ready.
        QCOMPARE(watcher.memory().retryCooldowns.contains(film), situation == u"cooling"_s);
    }
};

} // namespace kivora::test

QTEST_GUILESS_MAIN(kivora::test::TestWatcherScan)
#include "tst_watcherscan.moc"
