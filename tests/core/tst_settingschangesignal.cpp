// The change notification, and what the settings store does when user defaults change under it:
// another window, the settings sync, the automatic-mode guard.

#include "support/SettingsStoreFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using kivora::test::SettingsStoreFixture;

namespace {

GenreSortRule genreRule(const QString &genre)
{
    GenreSortRule rule;
    rule.genres = {genre};
    rule.targetDirectory = u"/media/"_s + genre;
    return rule;
}

} // namespace

class TestSettingsChangeSignal : public QObject
{
    Q_OBJECT

private slots:
    void structuredChangesSignalOnceWithTheirTime()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        QCoreApplication::processEvents();
        fixture.takeChangeNotifications();
        QSignalSpy switchesChanged(&store, &KivoSettingsStore::deleteOldFilesDaysChanged);

        fixture.clock.advance(std::chrono::minutes(5));
        store.setGenreSortRules({genreRule(u"Horror"_s)});
        QCOMPARE(fixture.takeChangeNotifications(), 1);
        QCOMPARE(fixture.defaults->dateValue(u"lastSettingsModified"_s), fixture.clock.now());

        store.setRadarrConnection(std::nullopt);
        store.setConflictPreferences({});
        QCOMPARE(fixture.takeChangeNotifications(), 2);

        // Plain switches and the lists without their own signal are written silently.
        store.setSkipKeywords({u"sample"_s});
        store.setDeleteOldFilesDays(12);
        store.setMovieSortPriority(defaultMovieSortPriority());
        store.setAppTheme(AppTheme::light);
        QCOMPARE(fixture.takeChangeNotifications(), 0);
        QCOMPARE(fixture.defaults->integerValue(u"deleteOldFilesDays"_s), 12);

        // The store re-reads the switches after the notification: equal values change nothing.
        switchesChanged.clear();
        QCoreApplication::processEvents();
        QCOMPARE(switchesChanged.size(), 0);
    }

    void switchesChangedBySyncAreTakenAfterTheNotification()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();

        fixture.defaults->set(u"deleteOldFilesDays"_s, qint64(45));
        fixture.defaults->set(u"trashShortDurationFiles"_s, true);
        QCOMPARE(store.deleteOldFilesDays(), 30);
        fixture.notifications.post(KivoSettingsStore::didChangeNotification());
        QTRY_COMPARE(store.deleteOldFilesDays(), 45);
        QVERIFY(store.trashShortDurationFiles());

        fixture.defaults->set(u"deleteOldFilesDays"_s, u"60"_s);
        fixture.notifications.post(KivoSettingsStore::didChangeNotification());
        QCoreApplication::processEvents();
        QCOMPARE(store.deleteOldFilesDays(), 45);
    }

    // The next local save must not send the old value back to the other machines.
    void structuredValueChangedByAnotherWriterIsReadAgain()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.setGenreSortRules({genreRule(u"Horror"_s)});
        QSignalSpy rulesChanged(&store, &KivoSettingsStore::genreSortRulesChanged);

        const QByteArray synced = json::encode(QList {genreRule(u"Drama"_s)});
        fixture.defaults->set(u"genreSortRules"_s, synced);
        QCOMPARE(store.genreSortRules().value(0).genres, QStringList {u"Drama"_s});
        QCOMPARE(rulesChanged.size(), 1);
        // Taken into memory only: what the other writer stored stays as it wrote it.
        QCOMPARE(fixture.data(u"genreSortRules"_s), synced);

        store.setGenreSortRules(store.genreSortRules() << genreRule(u"Comedy"_s));
        const auto stored = json::decode<QList<GenreSortRule>>(fixture.data(u"genreSortRules"_s));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.value(0).genres, QStringList {u"Drama"_s});

        // The lenient rules apply to what the other writer stored as well.
        fixture.defaults->set(u"skipKeywords"_s, QByteArray(R"(["extras"])"));
        QCOMPARE(store.skipKeywords(),
                 (QStringList {u"extras"_s, u"sample"_s, u"ncop"_s, u"nced"_s, u"trailer"_s}));
        QCOMPARE(fixture.data(u"skipKeywords"_s), QByteArray(R"(["extras"])"));
    }

    void defaultsBackedSettingsAnnounceEveryWriter()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        QSignalSpy themeChanged(&store, &KivoSettingsStore::appThemeChanged);
        fixture.defaults->set(u"appTheme"_s, u"Dark"_s);
        QCOMPARE(store.appTheme(), AppTheme::dark);
        store.setAppTheme(AppTheme::light);
        QCOMPARE(fixture.defaults->stringValue(u"appTheme"_s), u"Light"_s);
        QCOMPARE(themeChanged.size(), 2);
    }

    void automaticModeNeedsASavedWatchFolder()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();

        fixture.defaults->set(u"autoApplyRenames"_s, true);
        QTRY_VERIFY(!store.autoApplyRenames());
        QCOMPARE(fixture
                     .logLines(u"Automatic mode needs a watch folder and none is saved: "
                               "switched to Manual mode."_s)
                     .size(),
                 1);
        QTRY_COMPARE(fixture.userNotifications.requests().size(), 1);
        const auto notice = fixture.userNotifications.requests().constFirst();
        QCOMPARE(notice.identifier, u"automatic-needs-watch-folder"_s);
        QCOMPARE(notice.title, u"Switched to Manual Mode"_s);
        QCOMPARE(notice.body,
                 u"Automatic mode needs a watch folder, and none is set. Choose one "
                 "in Settings to turn Automatic mode back on."_s);
        QVERIFY(notice.sound);

        fixture.defaults->set(u"watcherFolderBookmarks"_s, QByteArray(R"(["Ym9va21hcms="])"));
        fixture.defaults->set(u"autoApplyRenames"_s, true);
        QCoreApplication::processEvents();
        QVERIFY(store.autoApplyRenames());
    }

    void automaticModeIsSwitchedOffAtStartWithoutWatchFolder()
    {
        SettingsStoreFixture fixture;
        fixture.defaults->set(u"autoApplyRenames"_s, true);
        fixture.defaults->set(u"watcherFolderBookmarks"_s, QByteArray("[]"));
        QVERIFY(!fixture.start().autoApplyRenames());
    }

    void settingsSyncFollowsItsSwitch()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        QCOMPARE(fixture.sync.calls, QStringList {u"start"_s});

        store.setICloudSyncEnabled(false);
        store.setICloudSyncEnabled(true);
        QCOMPARE(fixture.sync.calls,
                 (QStringList {u"start"_s, u"stop"_s, u"start"_s, u"pushAll"_s}));

        fixture.sync.calls.clear();
        store.setICloudSyncEnabled(false);
        fixture.restart();
        QCOMPARE(fixture.sync.calls, QStringList {u"stop"_s});
    }

    void notificationStatusIsAskedAtStart()
    {
        SettingsStoreFixture fixture;
        fixture.userNotifications.setAuthorizationStatus(AuthorizationStatus::denied);
        KivoSettingsStore &store = fixture.start();
        QTRY_COMPARE(store.notificationAuthStatus(), AuthorizationStatus::denied);
    }
};

QTEST_GUILESS_MAIN(TestSettingsChangeSignal)
#include "tst_settingschangesignal.moc"
