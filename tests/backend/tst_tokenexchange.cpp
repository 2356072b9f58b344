// Getting tokens from the backend: the one shared exchange, its back-off and "Retry-After", the
// cloud-account confirmation, the account session renewal and the identity-retired signal.

#include "TokenFixture.h"
#include "backend/ProxyConfiguration.h"
#include "platform/TestHost.h"
#include "support/FakeBackend.h"

#include <QJsonArray>

#include <vector>

using namespace kivora;
using namespace kivora::test;

namespace {

QCoro::Task<QList<std::optional<QString>>> validTokensTogether(AuthTokenManager *tokens, int count)
{
    std::vector<QCoro::Task<std::optional<QString>>> calls;
    for (int i = 0; i < count; ++i)
        calls.push_back(tokens->validToken());
    QList<std::optional<QString>> results;
    for (auto &call : calls) {
        const std::optional<QString> result = co_await std::move(call);
        results.append(result);
    }
    co_return results;
}

// A renewed account session: "account-2" with the refresh token "refresh-2", plus `extra`.
FakeAnswer accountAnswer(const QJsonObject &extra)
{
    QJsonObject answer = extra;
    answer.insert(u"refresh_token"_s, u"refresh-2"_s);
    return tokenAnswer(u"account-2"_s, 3600, answer);
}

// Signs an account in: its token is already past its expiry, so the next validToken() renews the
// account session.
void signInWithExpiredToken(TokenFixture &f)
{
    f.identity.setAccountID(u"acct-1"_s);
    runTask(f.tokens->adoptAccountSession(u"account-token"_s, 60, u"acct-1"_s, u"refresh-1"_s));
    f.clock.advance(61s);
}

} // namespace

class TestTokenExchange : public QObject
{
    Q_OBJECT

private slots:
    void deviceExchangeRequest()
    {
        TokenFixture f;
        f.serveDeviceTokens();
        f.tokens->setHouseholdUserIds([&f] {
            return QStringList {f.identity.userID(), u"owner"_s};
        });
        QCOMPARE(f.validToken(), u"device-1"_s);

        const RecordedRequest request = f.server.requests().at(0);
        QCOMPARE(request.path, kDeviceTokenPath);
        QCOMPARE(request.headers.value("X-Kivo-Proxy-Key"), "test-proxy-key");
        QCOMPARE(request.headers.value("Content-Type"), "application/json");
        QVERIFY(!request.headers.contains("Authorization"));
        const QJsonObject body = request.json().object();
        QCOMPARE(body.keys(), (QStringList {u"household_ids"_s, u"user_id"_s}));
        QCOMPARE(body[u"user_id"_s].toString(), f.identity.deviceID());
        QCOMPARE(body[u"household_ids"_s].toArray(),
                 (QJsonArray {f.identity.deviceID(), u"owner"_s}));
        QCOMPARE(f.linesContaining(u"JWT token obtained from server"_s), 1);
        // Neither the token nor the proxy key reaches the log.
        QVERIFY(!f.log().join(u'\n').contains(u"device-1"_s));
        QVERIFY(!f.log().join(u'\n').contains(u"test-proxy-key"_s));
    }

    // The endpoint is asked for at every exchange: a backend or proxy key configured meanwhile is
    // what the next exchange uses.
    void changedEndpointReachesTheNextExchange()
    {
        TokenFixture f;
        f.serveDeviceTokens();
        FakeHttpServer moved;
        moved.on("POST", kDeviceTokenPath).reply(tokenAnswer(u"moved-1"_s, 3600));
        AuthTokenManager::Endpoint endpoint {f.server.url(), u"key-1"_s};
        AuthTokenManager tokens(AuthTokenManager::EndpointSource([&endpoint] { return endpoint; }),
                                {f.secrets, f.identity, f.clock, f.logger, f.notifications});
        QCOMPARE(runTask(tokens.validToken()), u"device-1"_s);

        endpoint = {moved.url(), u"key-2"_s};
        QCOMPARE(runTask(tokens.invalidateToken()), u"moved-1"_s);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 1);
        QCOMPARE(moved.requests().size(), 1);
        QCOMPARE(moved.requests().constFirst().headers.value("X-Kivo-Proxy-Key"), "key-2"_ba);
    }

    // The process-wide manager takes its endpoint from the configuration at each exchange.
    void sharedManagerFollowsTheConfiguration()
    {
        TempFolder folder;
        platform::UserDefaults defaults(folder.filePath(u"defaults.json"_s));
        platform::MemorySecretStore secrets;
        const auto configure = [&](const FakeBackend &backend, const QByteArray &key) {
            defaults.set(ProxyConfiguration::baseURLKey.toString(), backend.baseUrl().toString());
            ProxyConfiguration::reload(&defaults);
            runTask(secrets.save(ProxyConfiguration::keyOverrideService.toString(),
                                 ProxyConfiguration::proxyKeyAccount.toString(), key));
            runTask(ProxyConfiguration::loadKeyOverrides(&defaults, &secrets));
        };
        // Keeps the shared manager away from the system's secret store.
        const auto exchange = [] {
            platform::setTestHostOverride(true);
            const std::optional<QString> token =
                runTask(AuthTokenManager::shared().invalidateToken());
            platform::clearTestHostOverride();
            return token;
        };
        FakeBackend first;
        FakeBackend second;

        configure(first, "key-1");
        QVERIFY(exchange());
        configure(second, "key-2");
        QVERIFY(exchange());

        const auto sentTo = [](const FakeBackend &backend) {
            QList<QByteArray> keys;
            for (const RecordedRequest &request : backend.requests("POST", kDeviceTokenPath))
                keys.append(request.headers.value("X-Kivo-Proxy-Key"));
            return keys;
        };
        QCOMPARE(sentTo(first), QList<QByteArray> {"key-1"_ba});
        QCOMPARE(sentTo(second), QList<QByteArray> {"key-2"_ba});
    }

    void concurrentCallersShareOneExchange()
    {
        TokenFixture f;
        f.serveDeviceTokens();
        f.server.on("POST", kDeviceTokenPath).delay(100ms);
        const QList<std::optional<QString>> results =
            runTask(validTokensTogether(f.tokens.get(), 10));
        QCOMPARE(results, QList<std::optional<QString>>(10, u"device-1"_s));
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 1);
    }

    // Failed exchanges in a row pause further ones for 2, 5, 15, 30 and then 60 s; during a pause
    // nothing is sent and no token comes back.
    void backoffGrowsWithEachFailure()
    {
        TokenFixture f;
        f.server.on("POST", kDeviceTokenPath).reply(500);
        const std::chrono::seconds pauses[] = {2s, 5s, 15s, 30s, 60s, 60s};
        qsizetype sent = 0;
        for (const std::chrono::seconds pause : pauses) {
            QCOMPARE(f.validToken(), std::nullopt);
            QCOMPARE(f.requestsTo(kDeviceTokenPath), ++sent);
            f.clock.advance(pause - 1ms);
            QCOMPARE(f.validToken(), std::nullopt);
            QCOMPARE(f.requestsTo(kDeviceTokenPath), sent);
            f.clock.advance(1ms);
        }
        f.serveDeviceTokens();
        QCOMPARE(f.validToken(), u"device-1"_s);
        // A success starts the count again.
        f.server.on("POST", kDeviceTokenPath).reply(500);
        f.clock.advance(3600s);
        QCOMPARE(f.validToken(), std::nullopt);
        f.clock.advance(2s);
        QCOMPARE(f.validToken(), std::nullopt);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), sent + 3);
    }

    void retryAfterLengthensThePause_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("expectedPauseSeconds");

        QTest::newRow("120 on the first failure") << QByteArray("120") << 120;
        QTest::newRow("900 is capped at 300") << QByteArray("900") << 300;
        QTest::newRow("shorter than the table's pause") << QByteArray("1") << 2;
        QTest::newRow("0 keeps the table's pause") << QByteArray("0") << 2;
        QTest::newRow("negative keeps the table's pause") << QByteArray("-30") << 2;
        QTest::newRow("HTTP date keeps the table's pause")
            << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << 2;
    }

    void retryAfterLengthensThePause()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, expectedPauseSeconds);

        TokenFixture f;
        f.server.on("POST", kDeviceTokenPath)
            .replySequence({FakeAnswer(429, "slow down", {{"Retry-After", retryAfter}}),
                            FakeAnswer(200, "<html>")});
        QCOMPARE(f.validToken(), std::nullopt);
        f.clock.advance(std::chrono::seconds(expectedPauseSeconds) - 1ms);
        QCOMPARE(f.validToken(), std::nullopt);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 1);
        f.clock.advance(1ms);
        QCOMPARE(f.validToken(), std::nullopt);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 2);

        // The next failure (an answer that is not JSON) has no "Retry-After" of its own: the
        // earlier one is forgotten and the table's second pause, 5 s, applies.
        f.clock.advance(5s - 1ms);
        QCOMPARE(f.validToken(), std::nullopt);
        f.clock.advance(1ms);
        QCOMPARE(f.validToken(), std::nullopt);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 3);
    }

    void parseRetryAfter_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected"); // 0: none

        QTest::newRow("plain") << QByteArray("120") << 120;
        QTest::newRow("blanks and tabs around") << QByteArray(" \t45\t ") << 45;
        QTest::newRow("plus sign") << QByteArray("+7") << 7;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-1") << 0;
        QTest::newRow("fraction") << QByteArray("1.5") << 0;
        QTest::newRow("trailing text") << QByteArray("10s") << 0;
        QTest::newRow("two signs") << QByteArray("+-3") << 0;
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("blanks only") << QByteArray("  ") << 0;
        QTest::newRow("overflow") << QByteArray("99999999999999999999999") << 0;
    }

    void parseRetryAfter()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        const auto parsed = AuthTokenManager::parseRetryAfter(value);
        QCOMPARE(parsed.has_value(), expected > 0);
        if (parsed)
            QCOMPARE(parsed->count(), expected);
        QCOMPARE(AuthTokenManager::parseRetryAfter(std::nullopt), std::nullopt);
    }

    // A 401 saying "account_sign_in_required" is sent once more with the cloud account's token,
    // when one can be had; the repeat's answer is final.
    void cloudConfirmationIsAskedOnce_data()
    {
        QTest::addColumn<bool>("cloudTokenAvailable");
        QTest::addColumn<int>("repeatStatus");
        QTest::addColumn<int>("expectedRequests");
        QTest::addColumn<bool>("expectToken");

        QTest::newRow("confirmed on the repeat") << true << 200 << 2 << true;
        QTest::newRow("refused again: no third try") << true << 401 << 2 << false;
        QTest::newRow("no cloud token: no repeat") << false << 200 << 1 << false;
    }

    void cloudConfirmationIsAskedOnce()
    {
        QFETCH(bool, cloudTokenAvailable);
        QFETCH(int, repeatStatus);
        QFETCH(int, expectedRequests);
        QFETCH(bool, expectToken);

        TokenFixture f;
        const FakeAnswer refusal(401, R"({"error":"account_sign_in_required"})");
        f.server.on("POST", kDeviceTokenPath)
            .replySequence(
                {refusal, repeatStatus == 200 ? tokenAnswer(u"confirmed"_s, 3600) : refusal});
        QStringList askedFor;
        f.tokens->setCloudTokenProvider([&askedFor, cloudTokenAvailable](
                                            QString userID) -> QCoro::Task<std::optional<QString>> {
            askedFor.append(userID);
            if (!cloudTokenAvailable)
                co_return std::nullopt;
            co_return u"cloud-web-token"_s;
        });

        QCOMPARE(f.validToken().has_value(), expectToken);
        const QList<RecordedRequest> requests = f.server.requests("POST", kDeviceTokenPath);
        QCOMPARE(requests.size(), expectedRequests);
        QCOMPARE(askedFor, QStringList {f.identity.deviceID()});
        QVERIFY(!requests.at(0).json().object().contains(u"cloudkit_web_auth_token"_s));
        if (expectedRequests == 2) {
            QCOMPARE(requests.at(1).json()[u"cloudkit_web_auth_token"_s].toString(),
                     u"cloud-web-token"_s);
            QCOMPARE(requests.at(1).headers.value("X-Kivo-Proxy-Key"), "test-proxy-key");
        }
        if (!expectToken)
            QCOMPARE(f.linesContaining(u"Token exchange failed (HTTP 401)"_s), 1);
    }

    void unusableAnswersGiveNoToken_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedLine"); // empty: no line at all

        QTest::newRow("not JSON") << QByteArray("<html>") << u"Token exchange error: "_s;
        QTest::newRow("array") << QByteArray("[]") << QString();
        QTest::newRow("no expires_in") << QByteArray(R"({"token":"t"})") << QString();
        QTest::newRow("expires_in as text")
            << QByteArray(R"({"token":"t","expires_in":"3600"})") << QString();
        QTest::newRow("token as number")
            << QByteArray(R"({"token":7,"expires_in":3600})") << QString();
    }

    void unusableAnswersGiveNoToken()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedLine);
        TokenFixture f;
        f.server.on("POST", kDeviceTokenPath).reply(200, body);
        QCOMPARE(f.validToken(), std::nullopt);
        QCOMPARE(f.secrets.itemCount(), 0);
        if (!expectedLine.isEmpty())
            QCOMPARE(f.linesContaining(expectedLine), 1);
        // It counts as a failure: the next exchange waits.
        QCOMPARE(f.validToken(), std::nullopt);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 1);
    }

    void accountSessionIsRenewed()
    {
        TokenFixture f;
        f.serveDeviceTokens();
        f.server.on("POST", kAccountRefreshPath)
            .reply(accountAnswer({{u"account_id"_s, u"acct-1"_s}}));
        signInWithExpiredToken(f);

        QCOMPARE(f.validToken(), u"account-2"_s);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 0);
        const RecordedRequest request = f.server.requests().at(0);
        QCOMPARE(request.json().object(), (QJsonObject {{u"refresh_token"_s, u"refresh-1"_s}}));
        QVERIFY(!request.headers.contains("X-Kivo-Proxy-Key"));
        QVERIFY(!request.headers.contains("Authorization"));
        QCOMPARE(runTask(f.tokens->currentRefreshToken()), u"refresh-2"_s);
        QCOMPARE(f.stored(AuthTokenManager::refreshAccount), u"refresh-2"_s);
        QCOMPARE(f.stored(AuthTokenManager::subjectAccount), u"acct-1"_s);
    }

    void refusedAccountSessionSignsOut()
    {
        TokenFixture f;
        f.serveDeviceTokens();
        f.server.on("POST", kAccountRefreshPath).reply(401);
        signInWithExpiredToken(f);

        QCOMPARE(f.validToken(), std::nullopt);
        QCOMPARE(f.identity.accountID(), std::nullopt);
        QVERIFY(!f.defaults.contains(ClientIDManager::accountIDKey.toString()));
        QCOMPARE(f.sessionEndedPosts(), QStringList {u"KivoAccountSessionEnded"_s});
        QCOMPARE(runTask(f.tokens->currentRefreshToken()), std::nullopt);
        QCOMPARE(f.stored(AuthTokenManager::refreshAccount), std::nullopt);
        QCOMPARE(f.linesContaining(
                     u"Account session refused by the server — signing out on this device"_s),
                 1);

        // The failure's pause still holds; after it the install exchanges as a device.
        QCOMPARE(f.validToken(), std::nullopt);
        f.clock.advance(2s);
        QCOMPARE(f.validToken(), u"device-1"_s);
        QCOMPARE(f.requestsTo(kAccountRefreshPath), 1);
    }

    void incompleteAccountAnswerKeepsTheSession()
    {
        TokenFixture f;
        f.server.on("POST", kAccountRefreshPath).reply(accountAnswer({})); // no "account_id"
        signInWithExpiredToken(f);

        QCOMPARE(f.validToken(), std::nullopt);
        QCOMPARE(f.linesContaining(u"Account token renewal failed (HTTP 200)"_s), 1);
        QCOMPARE(runTask(f.tokens->currentRefreshToken()), u"refresh-1"_s);
        QCOMPARE(f.identity.accountID(), u"acct-1"_s);
        QVERIFY(f.sessionEndedPosts().isEmpty());
    }

    void adoptingASessionLiftsTheBackoff()
    {
        TokenFixture f;
        f.server.on("POST", kDeviceTokenPath).reply(503);
        QCOMPARE(f.validToken(), std::nullopt);
        f.identity.setAccountID(u"acct-1"_s);
        runTask(f.tokens->adoptAccountSession(u"account-1"_s, 60, u"acct-1"_s, u"refresh-1"_s));
        f.server.on("POST", kAccountRefreshPath)
            .reply(accountAnswer({{u"account_id"_s, u"acct-1"_s}}));
        // Within the old pause, and in the token's last minutes: renewed at once.
        f.clock.advance(1s);
        QCOMPARE(f.validToken(), u"account-2"_s);
    }

    // Each device exchange or refresh answer says whether this device's id moved into an
    // account; an answer without the key lowers the flag again.
    void identityRetiredFollowsEachAnswer()
    {
        TokenFixture f;
        f.server.on("POST", kDeviceTokenPath)
            .reply(tokenAnswer(u"device-1"_s, 600, {{u"identity_retired"_s, true}}));
        f.server.on("POST", kTokenRefreshPath)
            .replySequence({tokenAnswer(u"refreshed-1"_s, 600),
                            tokenAnswer(u"refreshed-2"_s, 600, {{u"identity_retired"_s, 1}})});
        QSignalSpy reported(f.tokens.get(), &AuthTokenManager::identityRetiredReported);

        QCOMPARE(f.validToken(), u"device-1"_s);
        f.clock.advance(300s);
        QCOMPARE(f.validToken(), u"refreshed-1"_s);
        f.clock.advance(300s);
        QCOMPARE(f.validToken(), u"refreshed-2"_s);

        QCOMPARE(reported.size(), 3);
        QCOMPARE(reported.at(0).at(0).toBool(), true);
        QCOMPARE(reported.at(1).at(0).toBool(), false);
        QCOMPARE(reported.at(2).at(0).toBool(), false); // only the boolean true counts
        QCOMPARE(f.linesContaining(
                     u"This device's id was moved into an account: sign in to see the household"_s),
                 1);
        // A refresh keeps the subject the token was issued for.
        QCOMPARE(f.stored(AuthTokenManager::subjectAccount), f.identity.deviceID());
    }
};

QTEST_GUILESS_MAIN(TestTokenExchange)
#include "tst_tokenexchange.moc"
