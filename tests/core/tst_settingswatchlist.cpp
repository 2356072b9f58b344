// The request list in the settings store: its file, the server sync by difference, demo mode's
// overlay and the one-time upload of a list from before server sync.

#include "platform/AppPaths.h"
#include "support/SettingsStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using namespace kivora;
using kivora::test::SettingsStoreFixture;

namespace {

WatchlistItem item(const QString &title, int serial, const QString &requester = u"me"_s)
{
    WatchlistItem item;
    item.id = QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(serial, 12, 10, QChar(u'0')));
    item.tmdbId = 100 + serial;
    item.title = title;
    item.addedByUserId = requester;
    item.dateAdded = QDateTime::fromSecsSinceEpoch(1690000000 + serial, Qt::UTC);
    item.dateStatusChanged = item.dateAdded;
    return item;
}

WatchlistItem sample(const QString &title, int serial)
{
    WatchlistItem sample = item(title, serial);
    sample.id = QUuid::fromString(u"D0000001-DE00-DE00-DE00-%1"_s.arg(serial, 12, 10, QChar(u'0')));
    return sample;
}

QString deleted(const WatchlistItem &item)
{
    return u"delete "_s + item.id.toString(QUuid::WithoutBraces);
}

QString listFile()
{
    return QDir(platform::AppPaths::applicationSupport()).filePath(u"watchlistItems.json"_s);
}

QStringList titlesOnDisk()
{
    QFile file(listFile());
    if (!file.open(QIODevice::ReadOnly))
        return {u"<no file>"_s};
    QStringList titles;
    for (const WatchlistItem &stored : json::decode<QList<WatchlistItem>>(file.readAll()))
        titles << stored.title;
    return titles;
}

void writeListFile(const QList<WatchlistItem> &items)
{
    QDir().mkpath(platform::AppPaths::applicationSupport());
    QFile file(listFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json::encode(items));
}

// Assigns `items` as the watchlist service does: nothing of it is sent.
void assignQuietly(KivoSettingsStore &store, const QList<WatchlistItem> &items)
{
    store.setSuppressCloudKitSync(true);
    store.setWatchlistItems(items);
    store.setSuppressCloudKitSync(false);
}

} // namespace

class TestSettingsWatchlist : public QObject
{
    Q_OBJECT

private slots:
    void init() { QFile::remove(listFile()); }

    // One assignment that adds one item and changes another saves the new one first; a second
    // assignment made meanwhile starts its calls only once the first batch has ended.
    void changesReachTheServerInOrder()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        platform::ManualClock gate;
        fixture.fakeWatchlistServer.gate = &gate;
        const WatchlistItem a = item(u"A"_s, 1);
        WatchlistItem b = item(u"B"_s, 2);
        assignQuietly(store, {a, b});

        b.status = WatchlistStatus::requested;
        const WatchlistItem c = item(u"C"_s, 3);
        store.setWatchlistItems({a, b, c});
        store.setWatchlistItems({a, c});
        QCOMPARE(fixture.fakeWatchlistServer.calls, QStringList {u"save C"_s});

        gate.advance(1s);
        QCOMPARE(fixture.fakeWatchlistServer.calls, (QStringList {u"save C"_s, u"save B"_s}));
        gate.advance(1s);
        gate.advance(1s);
        QCOMPARE(fixture.fakeWatchlistServer.calls,
                 (QStringList {u"save C"_s, u"save B"_s, deleted(b)}));
        QVERIFY(!store.isWatchlistSyncPending());
        QCOMPARE(fixture.logLines(u"☁️"_s).size(), 3);
        QCOMPARE(fixture.logLines(u"☁️ Synced to server: C"_s).size(), 1);
        const QString deletedLine =
            u"☁️ Deleted from server: "_s + b.id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(fixture.logLines(deletedLine).size(), 1);
    }

    // A field that item equality leaves out still makes the item changed.
    void everyFieldCountsAsAChange_data()
    {
        QTest::addColumn<WatchlistItem>("changed");
        const WatchlistItem base = item(u"A"_s, 1);
        WatchlistItem changed = base;
        changed.status = WatchlistStatus::downloading;
        QTest::newRow("status") << changed;
        changed = base;
        changed.overview = u"A new synopsis"_s;
        QTest::newRow("overview") << changed;
        changed = base;
        changed.backdropPath = u"/new.jpg"_s;
        QTest::newRow("backdrop") << changed;
        changed = base;
        changed.dateStatusChanged = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        QTest::newRow("status date") << changed;
    }
    void everyFieldCountsAsAChange()
    {
        QFETCH(WatchlistItem, changed);
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        assignQuietly(store, {item(u"A"_s, 1)});
        QSignalSpy changedSignal(&store, &KivoSettingsStore::watchlistItemsChanged);

        store.setWatchlistItems({changed});

        QCOMPARE(fixture.fakeWatchlistServer.calls, QStringList {u"save A"_s});
        QCOMPARE(changedSignal.size(), 1);
    }

    // The file is written and the change signalled, but nothing goes to the server.
    void assignmentsThatSendNothing_data()
    {
        QTest::addColumn<bool>("reorder");
        QTest::addColumn<bool>("suppress");
        QTest::newRow("the same list") << false << false;
        QTest::newRow("reordered only") << true << false;
        QTest::newRow("written by the watchlist service") << true << true;
    }
    void assignmentsThatSendNothing()
    {
        QFETCH(bool, reorder);
        QFETCH(bool, suppress);
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        const WatchlistItem a = item(u"A"_s, 1);
        const WatchlistItem b = item(u"B"_s, 2);
        assignQuietly(store, {a, b});
        fixture.takeChangeNotifications();

        store.setSuppressCloudKitSync(suppress);
        store.setWatchlistItems(reorder ? QList {b, a} : QList {a, b});
        store.setSuppressCloudKitSync(false);

        QVERIFY(fixture.fakeWatchlistServer.calls.isEmpty());
        QCOMPARE(fixture.takeChangeNotifications(), 1);
        fixture.clock.advance(150ms);
        QCOMPARE(titlesOnDisk(),
                 (reorder ? QStringList {u"B"_s, u"A"_s} : QStringList {u"A"_s, u"B"_s}));
    }

    void demoOverlayKeepsTheUsersListAndSendsOnlyRealEdits()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        const WatchlistItem mine = item(u"Mine"_s, 1);
        assignQuietly(store, {mine});
        const WatchlistItem s1 = sample(u"Sample 1"_s, 1);
        const WatchlistItem s2 = sample(u"Sample 2"_s, 2);
        auto &calls = fixture.fakeWatchlistServer.calls;

        store.applyDemoWatchlistOverlay({s1, s2});
        QCOMPARE(store.watchlistItems(), (QList {s1, s2}));
        QVERIFY(calls.isEmpty());
        fixture.clock.advance(150ms);
        QCOMPARE(titlesOnDisk(), QStringList {u"Mine"_s});

        // A real item added while the samples show lands in the user's list and on the server.
        const WatchlistItem added = item(u"Added"_s, 2);
        store.setWatchlistItems({s1, s2, added});
        QCOMPARE(calls, QStringList {u"save Added"_s});
        QCOMPARE(store.preDemoWatchlistSnapshot(), (QList {mine, added}));

        // Editing or removing a sample touches neither the server nor the user's list.
        WatchlistItem editedSample = s1;
        editedSample.title = u"Sample 1 renamed"_s;
        store.setWatchlistItems({editedSample, added});
        QCOMPARE(calls.size(), 1);
        QCOMPARE(store.preDemoWatchlistSnapshot(), (QList {mine, added}));

        store.setWatchlistItems({editedSample});
        QCOMPARE(calls, (QStringList {u"save Added"_s, deleted(added)}));
        QCOMPARE(store.preDemoWatchlistSnapshot(), QList {mine});
        fixture.clock.advance(150ms);
        QCOMPARE(titlesOnDisk(), QStringList {u"Mine"_s});

        QCOMPARE(store.takePreDemoWatchlistSnapshot(), QList {mine});
        QVERIFY(!store.preDemoWatchlistSnapshot());
    }

    void loadDropsLeftOverSamples()
    {
        writeListFile({item(u"Mine"_s, 1), sample(u"Sample"_s, 1), item(u"Also mine"_s, 2)});
        SettingsStoreFixture fixture;
        fixture.defaults->set(KivoSettingsStore::watchlistMigratedKey(), true);

        KivoSettingsStore &store = fixture.start();

        QCOMPARE(store.watchlistItems(), (QList {item(u"Mine"_s, 1), item(u"Also mine"_s, 2)}));
        fixture.clock.advance(150ms);
        QCOMPARE(titlesOnDisk(), (QStringList {u"Mine"_s, u"Also mine"_s}));
        QVERIFY(fixture.fakeWatchlistServer.calls.isEmpty());
    }

    // Runs at each start until every item was saved once, and only then never again.
    void migrationRunsUntilEveryItemIsSaved()
    {
        SettingsStoreFixture fixture;
        fixture.start();
        fixture.store.reset();
        QVERIFY(fixture.fakeWatchlistServer.calls.isEmpty()); // an empty list uploads nothing

        writeListFile({item(u"A"_s, 1), item(u"B"_s, 2), item(u"C"_s, 3)});
        fixture.fakeWatchlistServer.failingTitles = {u"B"_s};
        fixture.restart();
        QCOMPARE(fixture.fakeWatchlistServer.calls,
                 (QStringList {u"save A"_s, u"save B"_s, u"save C"_s}));
        QCOMPARE(fixture.logLines(u"☁️"_s).size(), 3);
        QCOMPARE(
            fixture
                .logLines(u"☁️ Starting one-time server migration for 3 watchlist items..."_s)
                .size(),
            1);
        QCOMPARE(fixture.logLines(u"☁️ Migration failed for B: offline"_s).size(), 1);
        QCOMPARE(fixture.logLines(u"☁️ Server migration complete: 2/3 items synced"_s).size(),
                 1);
        QVERIFY(!fixture.defaults->boolValue(KivoSettingsStore::watchlistMigratedKey()));

        // A backend handed over after start gets the upload then.
        fixture.fakeWatchlistServer.failingTitles.clear();
        fixture.fakeWatchlistServer.calls.clear();
        fixture.watchlistServer = nullptr;
        KivoSettingsStore &store = fixture.restart();
        QVERIFY(fixture.fakeWatchlistServer.calls.isEmpty());
        SettingsStoreHooks hooks = fixture.hooks();
        hooks.watchlistServer = &fixture.fakeWatchlistServer;
        store.setHooks(hooks);
        QCOMPARE(fixture.fakeWatchlistServer.calls.size(), 3);
        QCOMPARE(fixture.defaults->boolValue(KivoSettingsStore::watchlistMigratedKey()), true);

        fixture.fakeWatchlistServer.calls.clear();
        fixture.watchlistServer = &fixture.fakeWatchlistServer;
        fixture.restart();
        QVERIFY(fixture.fakeWatchlistServer.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsWatchlist)
#include "tst_settingswatchlist.moc"
