#include "backend/ActiveMediaServerClient.h"
#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

using Failure = ActiveMediaServerClient::Failure;

namespace {

const QString kPath = u"/v1/household/media-server"_s;

QJsonObject wire(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestActiveMediaServerClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ServerRetry> retry;
    std::unique_ptr<ActiveMediaServerClient> client;

private slots:
    void init()
    {
        backend = std::make_unique<FakeBackend>();
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<ScriptedTokenSource>();
        tokens->token = backend->issueToken();
        clock = std::make_unique<platform::ManualClock>();
        retry = std::make_unique<ServerRetry>(*tokens, *network, backend->baseUrl(), *clock);
        const QUrl base = backend->baseUrl();
        client =
            std::make_unique<ActiveMediaServerClient>([base] { return base; }, *tokens, *retry);
    }

    void cleanup()
    {
        client.reset();
        retry.reset();
    }

    // The first token was refused: one renewal, one re-send with the new token, and its answer
    // is the result.
    void fetchRenewsARefusedTokenOnce()
    {
        const QString refused = *tokens->token;
        backend->revokeToken(refused);
        tokens->renewed = backend->issueToken();
        backend->onData("GET", kPath,
                        {FakeAnswer::json(200, QJsonObject {{u"active"_s, wire(R"({"kind":"plex",
                            "server_id":"m1","server_name":"Den"})")}})});

        QCOMPARE(runTask(client->fetch()), ActiveMediaServer::plex({u"m1"_s, u"Den"_s}));

        const auto sent = backend->requests("GET", kPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].headers.value("Authorization"), "Bearer " + refused.toUtf8());
        QCOMPARE(sent[1].headers.value("Authorization"), "Bearer " + tokens->renewed->toUtf8());
        QCOMPARE(tokens->refusedAuthorizations,
                 (QList<std::optional<QString>> {u"Bearer "_s + refused}));
    }

    void putSendsTheBareObjectAndKeepsTheAnswer()
    {
        const QString refused = *tokens->token;
        backend->markStaleHouseholdClaim(refused);
        tokens->renewed = backend->issueToken();
        // The backend may fill in what the sender left out; its answer is what counts.
        const QJsonObject stored {{u"kind"_s, u"jellyfin"_s},
                                  {u"server_id"_s, u"jf-1"_s},
                                  {u"server_name"_s, u"Den"_s},
                                  {u"base_url"_s, u"http://jellyfin.local:8096/"_s},
                                  {u"remote_url"_s, u""_s}};
        backend->onData("PUT", kPath, {FakeAnswer::json(200, QJsonObject {{u"active"_s, stored}})});
        const ActiveMediaServer sentValue = ActiveMediaServer::jellyfin(
            {u"jf-1"_s, std::nullopt, QUrl(u"http://jellyfin.local:8096/"_s), std::nullopt});

        QCOMPARE(runTask(client->put(sentValue)), ActiveMediaServer::fromWire(stored));

        const auto sent = backend->requests("PUT", kPath);
        QCOMPARE(sent.size(), 2);
        for (const RecordedRequest &request : sent) {
            QCOMPARE(request.headers.value("Content-Type"), "application/json");
            QCOMPARE(request.json().object(), sentValue.wireObject());
        }
        QCOMPARE(sent[1].headers.value("Authorization"), "Bearer " + tokens->renewed->toUtf8());
    }

    // A token refused again after the renewal is not renewed a second time.
    void secondRefusalIsAFailure()
    {
        backend->revokeToken(*tokens->token);
        tokens->renewed = u"also-refused"_s;
        backend->onData("GET", kPath);
        try {
            runTask(client->fetch());
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QCOMPARE(failure.kind(), Failure::Kind::http);
            QCOMPARE(failure.status(), 401);
        }
        QCOMPARE(backend->requests("GET", kPath).size(), 2);
        QCOMPARE(tokens->refusedAuthorizations.size(), 1);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");

        QTest::newRow("error with detail")
            << 404 << QByteArray(R"({"detail":"no household"})")
            << u"The server answered 404 for the media server setting: no household"_s;
        QTest::newRow("error without body")
            << 500 << QByteArray() << u"The server answered 500 for the media server setting: "_s;
        QTest::newRow("error with a body that is not JSON")
            << 502 << QByteArray("<html>bad gateway</html>")
            << u"The server answered 502 for the media server setting: "_s;
        QTest::newRow("success without active")
            << 200 << QByteArray(R"({"kind":"plex"})")
            << u"The server's media server setting could not be read"_s;
        QTest::newRow("success whose active is not an object")
            << 200 << QByteArray(R"({"active":"plex"})")
            << u"The server's media server setting could not be read"_s;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        backend->onData("GET", kPath, {FakeAnswer(status, body)});
        try {
            runTask(client->fetch());
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QCOMPARE(failure.userMessage(), description);
        }
        QCOMPARE(backend->requests("GET", kPath).size(), 1);
    }

    void unreadableValueIsAWireError()
    {
        const QJsonObject unreadable {
            {u"kind"_s, u"jellyfin"_s}, {u"server_id"_s, u"jf"_s}, {u"base_url"_s, u"ftp://nas"_s}};
        backend->onData("GET", kPath,
                        {FakeAnswer::json(200, QJsonObject {{u"active"_s, unreadable}})});
        QVERIFY_THROWS_EXCEPTION(ActiveMediaServer::WireError, runTask(client->fetch()));
    }
};

QTEST_GUILESS_MAIN(TestActiveMediaServerClient)
#include "tst_activemediaserverclient.moc"
