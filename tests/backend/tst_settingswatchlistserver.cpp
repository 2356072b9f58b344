// The settings store's request list synced through the real backend client to the fake backend.

#include "backend/BackendDataClient.h"
#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "backend/WatchlistServerClient.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeBackend.h"
#include "support/ScriptedTokenSource.h"
#include "support/SettingsStoreFixture.h"

#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

WatchlistItem request(const QString &title, int serial, std::optional<QString> requester)
{
    WatchlistItem item;
    item.id = QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(serial, 12, 10, QChar(u'0')));
    item.tmdbId = 100 + serial;
    item.title = title;
    item.addedByUserId = std::move(requester);
    item.dateAdded = QDateTime::fromSecsSinceEpoch(1690000000 + serial, Qt::UTC);
    item.dateStatusChanged = item.dateAdded;
    return item;
}

QString itemPath(const WatchlistItem &item)
{
    return u"/v1/watchlist/"_s + item.id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

class TestSettingsWatchlistServer : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    // "Reset all settings" empties the list and deletes this member's own requests on the
    // backend; every other member's, and those of no known member, stay where they are.
    void resetDeletesOnlyOwnRequests()
    {
        FakeBackend backend;
        NetworkMonitor network(std::make_unique<platform::ManualNetworkPathSource>());
        ScriptedTokenSource tokens;
        tokens.token = backend.issueToken();
        SettingsStoreFixture fixture;
        ServerRetry retry(tokens, network, backend.baseUrl(), fixture.clock);
        const QUrl base = backend.baseUrl();
        WatchlistServerClient client(
            BackendDataClient([base] { return base; }, tokens, retry),
            [] { return u"member-me"_s; }, fixture.clock);
        fixture.watchlistServer = &client;
        backend.onData("DELETE", u"/v1/watchlist/*"_s, {FakeAnswer(204)});

        KivoSettingsStore &store = fixture.start();
        const WatchlistItem mine = request(u"Mine"_s, 1, u"member-me"_s);
        const WatchlistItem theirs = request(u"Theirs"_s, 2, u"member-other"_s);
        const WatchlistItem alsoMine = request(u"Also mine"_s, 3, u"member-me"_s);
        const WatchlistItem unknown = request(u"Unknown"_s, 4, std::nullopt);
        store.setSuppressCloudKitSync(true);
        store.setWatchlistItems({mine, theirs, alsoMine, unknown});
        store.setSuppressCloudKitSync(false);

        store.resetAllSettings();
        QVERIFY(store.watchlistItems().isEmpty());

        QTRY_VERIFY(!store.isWatchlistSyncPending());
        QStringList deleted;
        for (const RecordedRequest &sent : backend.requests("DELETE", u"/v1/watchlist/*"_s))
            deleted << sent.path;
        QCOMPARE(deleted, (QStringList {itemPath(mine), itemPath(alsoMine)}));
        QCOMPARE(backend.requests().size(), 2);
        QVERIFY(store.watchlistItems().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsWatchlistServer)
#include "tst_settingswatchlistserver.moc"
