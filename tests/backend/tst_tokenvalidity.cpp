// Whether a cached token is used, renewed or exchanged; renewal after a refusal; the account
// sign-in state; and the secret-store copy that carries the token over a restart.

#include "TokenFixture.h"
#include "platform/TestHost.h"

#include <QJsonDocument>

using namespace kivora;
using namespace kivora::test;

namespace {

// A secret store whose service is not running: every call fails.
class UnavailableSecretStore final : public platform::SecretStore
{
public:
    QCoro::Task<ReadResult> read(QString, QString) override
    {
        co_return ReadResult {Status::unavailable, u"no secret service"_s, {}};
    }
    QCoro::Task<Result> add(QString, QString, QByteArray) override { co_return unavailable(); }
    QCoro::Task<Result> update(QString, QString, QByteArray) override { co_return unavailable(); }
    QCoro::Task<Result> remove(QString, QString) override { co_return unavailable(); }

private:
    static Result unavailable() { return {Status::unavailable, u"no secret service"_s}; }
};

} // namespace

class TestTokenValidity : public QObject
{
    Q_OBJECT

private slots:
    void init() { platform::clearTestHostOverride(); }
    void cleanup() { platform::clearTestHostOverride(); }

    // Time left on the cached token decides between using it, refreshing it and exchanging anew.
    void validityMargin_data()
    {
        QTest::addColumn<qint64>("leftMs");
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<QString>("expectedPath"); // empty: no request at all
        QTest::addColumn<QString>("expectedToken");

        QTest::newRow("300.001 s left: used as is")
            << 300'001LL << 200 << QString() << u"device-1"_s;
        QTest::newRow("exactly 300 s left: refreshed")
            << 300'000LL << 200 << kTokenRefreshPath << u"refreshed"_s;
        QTest::newRow("refresh refused: the current token is used on")
            << 120'000LL << 500 << kTokenRefreshPath << u"device-1"_s;
        QTest::newRow("expiry equals now: exchanged")
            << 0LL << 200 << kDeviceTokenPath << u"device-2"_s;
    }

    void validityMargin()
    {
        QFETCH(qint64, leftMs);
        QFETCH(int, refreshStatus);
        QFETCH(QString, expectedPath);
        QFETCH(QString, expectedToken);

        TokenFixture f;
        f.serveDeviceTokens(3600);
        f.server.on("POST", kTokenRefreshPath)
            .reply(refreshStatus == 200 ? tokenAnswer(u"refreshed"_s, 3600)
                                        : FakeAnswer(refreshStatus));
        QCOMPARE(f.validToken(), u"device-1"_s);
        f.server.clearRequests();

        f.clock.advance(std::chrono::milliseconds(3'600'000 - leftMs));
        QCOMPARE(f.validToken(), expectedToken);

        const QList<RecordedRequest> requests = f.server.requests();
        QCOMPARE(requests.size(), expectedPath.isEmpty() ? 0 : 1);
        if (!expectedPath.isEmpty()) {
            QCOMPARE(requests.at(0).path, expectedPath);
            if (expectedPath == kTokenRefreshPath)
                QCOMPARE(requests.at(0).headers.value("Authorization"), "Bearer device-1");
        }
    }

    void expiredTokenWithFailedExchangeGivesNothing()
    {
        TokenFixture f;
        f.server.on("POST", kDeviceTokenPath).replySequence({tokenAnswer(u"short"_s, 60), 503});
        QCOMPARE(f.validToken(), u"short"_s);
        f.clock.advance(60s);
        QCOMPARE(f.validToken(), std::nullopt);
    }

    void tokenSurvivesRestart()
    {
        TokenFixture f;
        f.serveDeviceTokens(3600);
        QCOMPARE(f.validToken(), u"device-1"_s);
        // The expiry is kept as seconds since 1970 in plain decimal: 2025-01-01T01:00:00Z.
        QCOMPARE(f.stored(AuthTokenManager::expiryAccount), u"1735693200.0"_s);
        QCOMPARE(f.stored(AuthTokenManager::subjectAccount), f.identity.deviceID());

        f.tokens = f.makeManager(f.secrets);
        f.clock.advance(1000s);
        QCOMPARE(f.validToken(), u"device-1"_s);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 1);
    }

    void storedExpiryForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expectedMs"); // -1: not readable

        QTest::newRow("whole seconds") << u"1735693200.0"_s << 1735693200000LL;
        QTest::newRow("fraction") << u"1735693200.25"_s << 1735693200250LL;
        QTest::newRow("no decimal point") << u"1735693200"_s << 1735693200000LL;
        QTest::newRow("trailing text") << u"1735693200.0s"_s << -1LL;
        QTest::newRow("leading blank") << u" 1735693200.0"_s << -1LL;
        QTest::newRow("infinity") << u"inf"_s << -1LL;
        QTest::newRow("not a number") << u"nan"_s << -1LL;
        QTest::newRow("empty") << QString() << -1LL;
    }

    void storedExpiryForms()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expectedMs);
        const std::optional<QDateTime> parsed = AuthTokenManager::parseExpiry(text);
        QCOMPARE(parsed.has_value(), expectedMs >= 0);
        if (parsed) {
            QCOMPARE(parsed->toMSecsSinceEpoch(), expectedMs);
            QCOMPARE(AuthTokenManager::parseExpiry(AuthTokenManager::formatExpiry(*parsed)),
                     parsed);
        }
    }

    void unreadableStoredExpiryMeansExchange()
    {
        TokenFixture f;
        f.serveDeviceTokens(3600);
        const QString service = AuthTokenManager::keychainService.toString();
        runTask(f.secrets.add(service, u"jwtToken"_s, "stored"));
        runTask(f.secrets.add(service, u"jwtSubject"_s, f.identity.deviceID().toUtf8()));
        runTask(f.secrets.add(service, u"jwtExpiry"_s, "soon"));
        QCOMPARE(f.validToken(), u"device-1"_s);
    }

    void failedSecretWriteKeepsTokenInMemory()
    {
        TokenFixture f;
        UnavailableSecretStore unavailable;
        f.tokens = f.makeManager(unavailable);
        f.serveDeviceTokens(3600);
        QCOMPARE(f.validToken(), u"device-1"_s);
        QCOMPARE(f.validToken(), u"device-1"_s);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 1);
        runTask(f.tokens->waitForSecretWrites());
        QCOMPARE(f.linesContaining(
                     u"Keychain write failed for jwtToken (OSStatus: -25291) — token cached in "
                     u"memory only"_s),
                 1);
    }

    void testHostTouchesNoSecret()
    {
        platform::setTestHostOverride(true);
        TokenFixture f;
        f.serveDeviceTokens(3600);
        QCOMPARE(f.validToken(), u"device-1"_s);
        runTask(f.tokens->forgetAccountSession());
        QCOMPARE(f.secrets.itemCount(), 0);
        QCOMPARE(f.linesContaining(u"[AuthTokenManager] Keychain skipped — test host"_s), 1);
    }

    void newIdentityReauthenticates()
    {
        TokenFixture f;
        f.serveDeviceTokens(3600);
        QCOMPARE(f.validToken(), u"device-1"_s);
        f.identity.setCloudIdentityLookup([]() -> QCoro::Task<ClientIDManager::CloudLookup> {
            co_return ClientIDManager::CloudLookup {ClientIDManager::CloudLookup::Outcome::found,
                                                    u"_cloud-record"_s};
        });
        runTask(f.identity.resolveICloudIdentity());

        QCOMPARE(f.validToken(), u"device-2"_s);
        QCOMPARE(f.validToken(), u"device-2"_s);
        const QList<RecordedRequest> exchanges = f.server.requests("POST", kDeviceTokenPath);
        QCOMPARE(exchanges.size(), 2);
        QCOMPARE(exchanges.at(1).json()[u"user_id"_s].toString(), u"_cloud-record"_s);
        QCOMPARE(f.linesContaining(
                     u"Cached token does not match the current identity — re-authenticating"_s),
                 1);
    }

    // An account id without its refresh token signs out; a refresh token without an account id
    // is dropped quietly. Either way the install goes on as a device.
    void incompleteSignInIsRepaired_data()
    {
        QTest::addColumn<bool>("accountIdLeft");
        QTest::newRow("account id without refresh token") << true;
        QTest::newRow("refresh token without account id") << false;
    }

    void incompleteSignInIsRepaired()
    {
        QFETCH(bool, accountIdLeft);
        TokenFixture f;
        f.serveDeviceTokens(3600);
        if (accountIdLeft) {
            f.identity.setAccountID(u"acct-1"_s);
        } else {
            runTask(f.tokens->adoptAccountSession(u"account-token"_s, 3600, u"acct-1"_s,
                                                  u"refresh-1"_s));
        }

        QCOMPARE(f.validToken(), u"device-1"_s);
        QCOMPARE(f.identity.accountID(), std::nullopt);
        QVERIFY(!f.defaults.contains(ClientIDManager::accountIDKey.toString()));
        QCOMPARE(runTask(f.tokens->currentRefreshToken()), std::nullopt);
        QCOMPARE(f.stored(AuthTokenManager::refreshAccount), std::nullopt);
        QCOMPARE(f.sessionEndedPosts(),
                 accountIdLeft ? QStringList {u"KivoAccountSessionEnded"_s} : QStringList {});
        QCOMPARE(
            f.linesContaining(u"Account sign-in state was incomplete — continuing signed out"_s),
            1);
        QCOMPARE(f.requestsTo(kAccountRefreshPath), 0);
    }

    void renewalAfterRefusal()
    {
        TokenFixture f;
        f.serveDeviceTokens(3600);
        QCOMPARE(f.validToken(), u"device-1"_s);

        // A refusal of a token that was already replaced is answered with the current one.
        QCOMPARE(runTask(f.tokens->renewedToken(u"Bearer older"_s)), u"device-1"_s);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 1);

        QCOMPARE(runTask(f.tokens->renewedToken(u"Bearer device-1"_s)), u"device-2"_s);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 2);
        QCOMPARE(f.linesContaining(u"Server refused the token — renewed"_s), 1);

        // The fresh token refused 10 s later: not renewed again within the cool-down ...
        f.clock.advance(10s);
        QCOMPARE(runTask(f.tokens->renewedToken(u"Bearer device-2"_s)), std::nullopt);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 2);
        // ... while the refused old one still meets the current token, not the cool-down.
        QCOMPARE(runTask(f.tokens->renewedToken(u"Bearer device-1"_s)), u"device-2"_s);

        // From 30 s after the renewal began, a refusal renews again.
        f.clock.advance(20s);
        QCOMPARE(runTask(f.tokens->renewedToken(u"Bearer device-2"_s)), u"device-3"_s);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 3);
    }

    void forgetTokenAndCooldownAllowsImmediateRenewal()
    {
        TokenFixture f;
        f.serveDeviceTokens(3600);
        QCOMPARE(f.validToken(), u"device-1"_s);
        QCOMPARE(runTask(f.tokens->renewedToken(u"Bearer device-1"_s)), u"device-2"_s);
        f.tokens->forgetTokenAndCooldown();
        QCOMPARE(f.stored(AuthTokenManager::tokenAccount), std::nullopt);
        QCOMPARE(runTask(f.tokens->renewedToken(u"Bearer device-2"_s)), u"device-3"_s);
    }
};

QTEST_GUILESS_MAIN(TestTokenValidity)
#include "tst_tokenvalidity.moc"
