#include "backend/ActiveMediaServerStore.h"
#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "platform/UserDefaults.h"
#include "support/FakeBackend.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/TempFolder.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(ActiveMediaServer)

namespace {

const QString kKey = u"activeMediaServer"_s;
const QString kPath = u"/v1/household/media-server"_s;

ActiveMediaServer jellyfin()
{
    return ActiveMediaServer::jellyfin(
        {u"jf-1"_s, u"Den"_s, QUrl(u"http://jellyfin.local:8096/"_s), std::nullopt});
}

} // namespace

class TestActiveMediaServerStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ServerRetry> retry;

    ActiveMediaServerClient client() const
    {
        const QUrl base = backend->baseUrl();
        return ActiveMediaServerClient([base] { return base; }, *tokens, *retry);
    }

    void answer(const QByteArray &method, const FakeAnswer &reply)
    {
        backend->onData(method, kPath, {reply});
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempFolder>();
        defaults = std::make_unique<platform::UserDefaults>(folder->filePath(u"defaults.json"_s));
        backend = std::make_unique<FakeBackend>();
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<ScriptedTokenSource>();
        tokens->token = backend->issueToken();
        clock = std::make_unique<platform::ManualClock>();
        retry = std::make_unique<ServerRetry>(*tokens, *network, backend->baseUrl(), *clock);
    }

    void cleanup()
    {
        retry.reset();
        defaults.reset();
    }

    void startsFromTheKeptCopy_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ActiveMediaServer>("expected");
        QTest::newRow("nothing kept") << QVariant() << ActiveMediaServer::plex();
        QTest::newRow("kept value")
            << QVariant(jellyfin().wireObject().toVariantMap()) << jellyfin();
        QTest::newRow("not a dictionary") << QVariant(u"jellyfin"_s) << ActiveMediaServer::plex();
        QVariantMap lostScheme = jellyfin().wireObject().toVariantMap();
        lostScheme.insert(u"base_url"_s, u"jellyfin.local:8096"_s);
        QTest::newRow("no longer reads") << QVariant(lostScheme) << ActiveMediaServer::plex();
        QTest::newRow("empty dictionary") << QVariant(QVariantMap()) << ActiveMediaServer::plex();
    }
    void startsFromTheKeptCopy()
    {
        QFETCH(QVariant, stored);
        QFETCH(ActiveMediaServer, expected);
        defaults->set(kKey, stored);
        const ActiveMediaServerStore store(*defaults, kKey);
        QCOMPARE(store.current(), expected);
    }

    void updateKeepsWritesAndAnnouncesRealChanges()
    {
        ActiveMediaServerStore store(*defaults, kKey);
        QSignalSpy spy(&store, &ActiveMediaServerStore::changed);

        QCOMPARE(store.update(ActiveMediaServer::plex()), std::nullopt);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!defaults->contains(kKey));

        QCOMPARE(store.update(jellyfin()), ActiveMediaServer::plex());
        QCOMPARE(store.current(), jellyfin());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][0].value<ActiveMediaServer>(), ActiveMediaServer::plex());
        QCOMPARE(spy[0][1].value<ActiveMediaServer>(), jellyfin());
        QCOMPARE(defaults->dictionaryValue(kKey), jellyfin().wireObject().toVariantMap());

        QCOMPARE(store.update(jellyfin()), std::nullopt);
        QCOMPARE(spy.count(), 1);
        // What was written is what the next start reads.
        QCOMPARE(ActiveMediaServerStore(*defaults, kKey).current(), jellyfin());
    }

    void refreshKeepsWhatTheServerSays()
    {
        ActiveMediaServerStore store(*defaults, kKey);
        answer("GET", FakeAnswer::json(200, QJsonObject {{u"active"_s, jellyfin().wireObject()}}));
        const LogWatch log;

        const auto first = runTask(store.refreshFromServer(client(), u"launch"_s));
        QCOMPARE(first.value, jellyfin());
        QVERIFY(!first.error);
        QCOMPARE(store.current(), jellyfin());
        QCOMPARE(log.lines(),
                 QStringList {u"[INFO] Active media server is now Jellyfin (was Plex), read from "
                              u"the server on launch"_s});

        QSignalSpy spy(&store, &ActiveMediaServerStore::changed);
        QCOMPARE(runTask(store.refreshFromServer(client(), u"periodic check"_s)).value, jellyfin());
        QCOMPARE(spy.count(), 0);
    }

    void failedRefreshKeepsTheValue()
    {
        defaults->set(kKey, jellyfin().wireObject().toVariantMap());
        ActiveMediaServerStore store(*defaults, kKey);
        answer("GET", FakeAnswer(500));
        const LogWatch log;

        const auto refresh = runTask(store.refreshFromServer(client(), u"periodic check"_s));
        QVERIFY(refresh.error);
        QCOMPARE(refresh.value, std::nullopt);
        QCOMPARE(store.current(), jellyfin());
        QCOMPARE(log.lines(),
                 QStringList {u"[WARNING] Could not read the active media server on periodic "
                              u"check: The server answered 500 for the media server setting: . "
                              u"Keeping Jellyfin"_s});
    }

    void switchKeepsTheAnsweredValue()
    {
        ActiveMediaServerStore store(*defaults, kKey);
        const ActiveMediaServer answered = ActiveMediaServer::plex({u"m1"_s, u"Den"_s});
        answer("PUT", FakeAnswer::json(200, QJsonObject {{u"active"_s, answered.wireObject()}}));
        QCOMPARE(runTask(store.switchServer(ActiveMediaServer::plex({u"m1"_s, {}}), client())),
                 answered);
        QCOMPARE(store.current(), answered);

        answer("PUT", FakeAnswer(409, R"({"detail":"busy"})"));
        QVERIFY_THROWS_EXCEPTION(ActiveMediaServerClient::Failure,
                                 runTask(store.switchServer(jellyfin(), client())));
        QCOMPARE(store.current(), answered);
    }
};

QTEST_GUILESS_MAIN(TestActiveMediaServerStore)
#include "tst_activemediaserverstore.moc"
