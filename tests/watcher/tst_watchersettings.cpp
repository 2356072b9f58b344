#include "watcher/WatcherFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora::test {

class TestWatcherSettings : public QObject
{
    Q_OBJECT

private slots:
    void aWatcherWithoutUsableFolderAlertsAtMostTwiceADay_data()
    {
        QTest::addColumn<int>("unresolvedFolders");
        QTest::addColumn<QString>("text");

        QTest::newRow("no folder chosen")
            << 0
            << u"No watch folder is set, so finished releases are not imported. Choose one in "
               u"Settings."_s;
        QTest::newRow("two folders that do not resolve")
            << 2
            << u"The folder you chose cannot be opened right now (2 saved). Check that its drive "
               u"is connected, or choose it again in Settings."_s;
    }

    void aWatcherWithoutUsableFolderAlertsAtMostTwiceADay()
    {
        QFETCH(int, unresolvedFolders);
        QFETCH(QString, text);

        WatcherFixture fixture;
        QStringList folders;
        for (int i = 0; i < unresolvedFolders; ++i)
            folders << fixture.downloads.mkdir(u"gone%1"_s.arg(i));
        fixture.storeWatchFolders(folders);
        for (const QString &folder : std::as_const(folders))
            QVERIFY(QDir(folder).removeRecursively());
        fixture.settings.defaults->set(u"isWatcherEnabled"_s, true);

        WatcherService &watcher = fixture.start();
        const QString notMet = u"[INFO] Watcher conditions not met (enabled=true, urls=0). "
                               u"Stopping all watchers."_s;
        QCOMPARE(fixture.logLines(notMet).size(), 1);
        QCOMPARE(
            fixture.logLines(u"[ERROR] Watcher is on but has no usable watch folder: "_s + text)
                .size(),
            1);
        QTRY_COMPARE(fixture.settings.userNotifications.requests().size(), 1);
        const auto alert = fixture.settings.userNotifications.requests().constFirst();
        QCOMPARE(alert.title, u"Downloads Are Not Being Imported"_s);
        QCOMPARE(alert.identifier, u"watcher-no-folder"_s);
        QCOMPARE(alert.body, text);

        fixture.settings.clock.advance(12h);
        watcher.applySettings(true, {}, false);
        QCOMPARE(fixture.logLines(notMet).size(), 2);
        QCOMPARE(fixture.logLines(u"no usable watch folder"_s).size(), 1);

        fixture.settings.clock.advance(1s);
        watcher.applySettings(true, {}, false);
        QTRY_COMPARE(fixture.settings.userNotifications.requests().size(), 2);
    }

    void switchingOnWatchesTheResolvedFolders()
    {
        WatcherFixture fixture;
        const QString a = fixture.downloads.mkdir(u"a"_s);
        const QString b = fixture.downloads.mkdir(u"b"_s);
        fixture.storeWatchFolders({a, b});
        fixture.settings.defaults->set(u"isWatcherEnabled"_s, true);

        WatcherService &watcher = fixture.start();
        QCOMPARE(watcher.watchedFolders(), (QStringList {a, b}));
        QCOMPARE(fixture
                     .logLines(u"[INFO] Watcher settings changed: enabled=true, "
                               u"autoApply=false, urls=[%1, %2]"_s.arg(a, b))
                     .size(),
                 1);
        QCOMPARE(fixture.logLines(u"Watcher started successfully for directory: "_s).size(), 2);
        QCOMPARE(
            fixture.logLines(u"Periodic fallback scan timer started (interval: 120s)."_s).size(),
            1);

        watcher.applySettings(false, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, false);
        QVERIFY(watcher.watchedFolders().isEmpty());
        QCOMPARE(fixture.logLines(u"Watcher conditions not met (enabled=false, urls=2)."_s).size(),
                 1);
        QCOMPARE(fixture.logLines(u"Watcher stopped for directory: "_s).size(), 2);
        QVERIFY(fixture.settings.userNotifications.requests().isEmpty());
    }

    void aChangedFolderListTouchesOnlyTheFoldersThatChanged()
    {
        WatcherFixture fixture;
        const QString a = fixture.downloads.mkdir(u"a"_s);
        const QString b = fixture.downloads.mkdir(u"b"_s);
        const QString c = fixture.downloads.mkdir(u"c"_s);
        fixture.downloads.mkdir(u"c/Show"_s);
        fixture.storeWatchFolders({a, b, c});
        fixture.settings.defaults->set(u"isWatcherEnabled"_s, true);
        WatcherService &watcher = fixture.start();
        QCOMPARE(watcher.watchedSubfolders(), QStringList {c + u"/Show"_s});
        watcher.handleFolderEvent(QUrl::fromLocalFile(c));
        const auto scansBefore = fixture.scanTimes.size();

        // The same folder written with a detour is still the same folder.
        watcher.applySettings(
            true,
            {QUrl::fromLocalFile(a), QUrl::fromLocalFile(fixture.downloads.path() + u"/a/../b"_s)},
            false);
        QCOMPARE(watcher.watchedFolders(), (QStringList {a, b}));
        QVERIFY(watcher.watchedSubfolders().isEmpty());
        QCOMPARE(fixture.logLines(u"Watcher stopped for directory: "_s).size(), 1);
        QCOMPARE(fixture.logLines(u"Watcher stopped for directory: "_s + c).size(), 1);
        QCOMPARE(fixture.logLines(u"Watcher started successfully for directory: "_s).size(), 3);
        // The dropped folder's pending scan never runs.
        fixture.settings.clock.advance(2s);
        QCOMPARE(fixture.scanTimes.size(), scansBefore);
    }

    void settingChangesAreDebouncedAndDeduplicated()
    {
        WatcherFixture fixture;
        const QString a = fixture.downloads.mkdir(u"a"_s);
        fixture.storeWatchFolders({a});
        KivoSettingsStore &store = fixture.store();
        WatcherService &watcher = fixture.start();
        const QString changed = u"Watcher settings changed"_s;
        QCOMPARE(fixture.logLines(changed).size(), 1);

        // The first switch after launch counts: it is applied once things are quiet for 200 ms.
        store.setIsWatcherEnabled(true);
        fixture.settings.clock.advance(100ms);
        store.setAutoApplyRenames(true);
        fixture.settings.clock.advance(199ms);
        QVERIFY(watcher.watchedFolders().isEmpty());
        fixture.settings.clock.advance(1ms);
        QCOMPARE(watcher.watchedFolders(), QStringList {a});
        QCOMPARE(fixture.logLines(changed).size(), 2);

        // Values equal to the last delivered ones are not applied again.
        store.setAutoApplyRenames(false);
        store.setAutoApplyRenames(true);
        fixture.settings.clock.advance(1s);
        QCOMPARE(fixture.logLines(changed).size(), 2);
    }

    void aTestHostWatchesNothing()
    {
        WatcherFixture fixture;
        fixture.storeWatchFolders({fixture.downloads.path()});
        fixture.settings.defaults->set(u"isWatcherEnabled"_s, true);
        platform::setTestHostOverride(true);
        WatcherService &watcher = fixture.start();
        QVERIFY(watcher.watchedFolders().isEmpty());
        QVERIFY(fixture.logLines(u"Watcher settings changed"_s).isEmpty());
    }
};

} // namespace kivora::test

QTEST_GUILESS_MAIN(kivora::test::TestWatcherSettings)
#include "tst_watchersettings.moc"
