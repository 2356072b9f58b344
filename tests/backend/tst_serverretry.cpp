#include "TokenFixture.h"
#include "backend/NetworkMonitor.h"
#include "backend/ProxyConfiguration.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/Random.h"
#include "platform/TestHost.h"
#include "platform/UserDefaults.h"
#include "support/FakeBackend.h"
#include "support/LogWatch.h"
#include "support/RefusingPort.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/TaskProbe.h"
#include "support/TempFolder.h"

#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

using platform::HttpError;
using platform::HttpRequest;
using platform::HttpResponse;
using RetryError = ServerRetry::RetryError;

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

HttpRequest request(const QByteArray &method, const QUrl &url, const QByteArray &token = {})
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    if (!token.isEmpty())
        request.headers.set("Authorization", "Bearer " + token);
    return request;
}

} // namespace

class TestServerRetry : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    platform::ManualNetworkPathSource *path = nullptr;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::Random> random;
    std::unique_ptr<ServerRetry> retry;

    // Lets every back-off wait run out until the probe is done.
    template<class T>
    void finish(const Probe<T> &probe)
    {
        while (QTest::qWaitFor([&] { return probe.done || clock->pendingSleepers() > 0; })
               && !probe.done)
            clock->advance(3s);
    }

    // Runs `request` through the runner to its end, every back-off wait let run out.
    std::shared_ptr<Probe<HttpResponse>> run(HttpRequest request, int maxAttempts = 3,
                                             std::optional<bool> retryable = std::nullopt,
                                             const QString &label = u"items"_s)
    {
        auto probe = start(retry->perform(std::move(request), maxAttempts, label, retryable));
        finish(*probe);
        return probe;
    }

    // A request to the fake backend's "/v1/items".
    HttpRequest items(const QByteArray &method = "GET", const QByteArray &token = {}) const
    {
        return request(method, backend->url(u"/v1/items"_s), token);
    }

    void goOffline()
    {
        path->report({.satisfied = false});
        QTRY_VERIFY(!network->isConnected());
    }

private slots:
    // Joins Qt's network thread, so the transfers these tests abort are freed before the process
    // ends and the leak checker looks.
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void init()
    {
        platform::clearTestHostOverride();
        backend = std::make_unique<FakeBackend>();
        auto source = std::make_unique<platform::ManualNetworkPathSource>();
        path = source.get();
        network = std::make_unique<NetworkMonitor>(std::move(source));
        tokens = std::make_unique<ScriptedTokenSource>();
        clock = std::make_unique<platform::ManualClock>();
        random = std::make_unique<platform::Random>(42);
        retry =
            std::make_unique<ServerRetry>(*tokens, *network, backend->baseUrl(), *clock, *random);
    }

    void cleanup()
    {
        retry.reset();
        platform::clearTestHostOverride();
    }

    void postAnswered503IsThrownAfterOneAttempt()
    {
        backend->server()
            .on("POST", u"/v1/history"_s)
            .reply(FakeBackend::refusal(503, {}, "maintenance"));
        const LogWatch log;

        const auto probe =
            run(request("POST", backend->url(u"/v1/history"_s)), 3, {}, u"rename-history"_s);

        const auto error = errorOf<RetryError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), RetryError::Kind::serverError);
        QCOMPARE(error->statusCode(), 503);
        QCOMPARE(error->body(), u"maintenance"_s);
        QCOMPARE(error->errorDescription(), u"Server error (HTTP 503): maintenance"_s);
        QCOMPARE(backend->requests().size(), 1);
        QCOMPARE(clock->pendingSleepers(), 0);
        QCOMPARE(log.lines(),
                 QStringList {u"[WARNING] [rename-history] HTTP 503 (attempt 1/3): maintenance"_s});
    }

    void getAnswered503IsTriedThreeTimesWithGrowingWaits()
    {
        backend->server().on("GET", u"/v1/items"_s).reply(FakeBackend::refusal(503, {}, "busy"));
        const LogWatch log;
        const auto sent = [this] {
            return backend->requests().size();
        };

        const auto probe = start(retry->perform(items(), 3, u"items"_s));
        QTRY_COMPARE(clock->pendingSleepers(), 1);
        QCOMPARE(sent(), 1);

        // First wait: between 1 and 1.5 s. advance() wakes every sleeper that is due before it
        // returns, so one still pending has not been let go.
        clock->advance(999ms);
        QCOMPARE(clock->pendingSleepers(), 1);
        QCOMPARE(sent(), 1);
        clock->advance(501ms);
        QTRY_COMPARE(sent(), 2);
        QTRY_COMPARE(clock->pendingSleepers(), 1);

        // Second wait: between 2 and 2.5 s.
        clock->advance(1999ms);
        QCOMPARE(clock->pendingSleepers(), 1);
        QCOMPARE(sent(), 2);
        clock->advance(501ms);
        QTRY_VERIFY(probe->done);

        QCOMPARE(sent(), 3);
        QCOMPARE(clock->pendingSleepers(), 0);
        const auto error = errorOf<RetryError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->errorDescription(), u"Server error (HTTP 503): busy"_s);
        QCOMPARE(log.lines(),
                 (QStringList {u"[WARNING] [items] HTTP 503 (attempt 1/3): busy"_s,
                               u"[WARNING] [items] HTTP 503 (attempt 2/3): busy"_s,
                               u"[WARNING] [items] HTTP 503 (attempt 3/3): busy"_s}));
    }

    void retryPermission_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<std::optional<bool>>("retryable");
        QTest::addColumn<int>("attempts");

        QTest::newRow("GET") << "GET"_ba << std::optional<bool> {} << 2;
        QTest::newRow("lower-case get") << "get"_ba << std::optional<bool> {} << 2;
        QTest::newRow("HEAD") << "HEAD"_ba << std::optional<bool> {} << 2;
        QTest::newRow("PUT") << "PUT"_ba << std::optional<bool> {} << 2;
        QTest::newRow("lower-case delete") << "delete"_ba << std::optional<bool> {} << 2;
        QTest::newRow("POST") << "POST"_ba << std::optional<bool> {} << 1;
        QTest::newRow("PATCH") << "PATCH"_ba << std::optional<bool> {} << 1;
        QTest::newRow("POST forced retryable") << "POST"_ba << std::optional<bool> {true} << 2;
        QTest::newRow("GET forced not retryable") << "GET"_ba << std::optional<bool> {false} << 1;
    }

    // A transport failure is retried only with the permission, which the method decides unless
    // the caller does.
    void retryPermission()
    {
        QFETCH(QByteArray, method);
        QFETCH(std::optional<bool>, retryable);
        QFETCH(int, attempts);
        // Every request there fails in transit at once.
        const RefusingPort nowhere;
        const LogWatch log;

        const auto probe = run(request(method, nowhere.url(u"/v1/items"_s)), 2, retryable);

        const auto error = errorOf<HttpError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpError::Kind::transport);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), attempts);
        for (int i = 0; i < attempts; ++i) {
            const QString prefix =
                u"[WARNING] [items] Request failed (attempt %1/2): "_s.arg(i + 1);
            QVERIFY2(lines.at(i).startsWith(prefix), qPrintable(lines.at(i)));
        }
    }

    void timeOutIsRetriedLikeAnyTransportFailure()
    {
        backend->server()
            .on("GET", u"/v1/items"_s)
            .replySequence({FakeBackend::stalled(5s), {200, "[]"}});
        HttpRequest slow = items();
        slow.timeout = 200ms;
        const LogWatch log;

        const auto probe = run(slow);

        QVERIFY(probe->value);
        QCOMPARE(probe->value->status, 200);
        QCOMPARE(backend->requests().size(), 2);
        QCOMPARE(log.lines(),
                 QStringList {u"[WARNING] [items] Request failed (attempt 1/3): The request timed "
                              u"out after 200 ms without progress"_s});
    }

    void rateLimitIsRetriedWhateverTheMethod()
    {
        backend->server().on("POST", u"/v1/pipeline"_s).replySequence({429, 429, {200, "done"}});
        const LogWatch log;

        const auto probe =
            run(request("POST", backend->url(u"/v1/pipeline"_s)), 3, {}, u"pipeline"_s);

        QVERIFY(probe->value);
        QCOMPARE(probe->value->body, "done"_ba);
        QCOMPARE(log.lines(),
                 (QStringList {u"[WARNING] [pipeline] HTTP 429 rate limited (attempt 1/3)"_s,
                               u"[WARNING] [pipeline] HTTP 429 rate limited (attempt 2/3)"_s}));
    }

    void lastAnswersAreReturned_data()
    {
        QTest::addColumn<int>("maxAttempts");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sent");

        // A 429 on the last attempt is the caller's answer, not an error.
        QTest::newRow("429 three times") << 3 << 429 << 3;
        QTest::newRow("429 with one attempt") << 1 << 429 << 1;
        // Client errors are answers as well.
        QTest::newRow("404") << 3 << 404 << 1;
        QTest::newRow("403 without the stale-claim code") << 3 << 403 << 1;
    }

    void lastAnswersAreReturned()
    {
        QFETCH(int, maxAttempts);
        QFETCH(int, status);
        QFETCH(int, sent);
        backend->server().on("GET", u"/v1/items"_s).reply(status);

        const auto probe = run(items("GET", "tok"), maxAttempts);

        QVERIFY(probe->value);
        QCOMPARE(probe->value->status, status);
        QCOMPARE(backend->requests().size(), sent);
        QVERIFY(tokens->refusedAuthorizations.isEmpty());
    }

    void serverErrorWithOneAttemptIsThrownWithoutWaiting()
    {
        backend->server().on("GET", u"/v1/items"_s).reply(500);

        const auto probe = run(items(), 1);

        const auto error = errorOf<RetryError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 500);
        QCOMPARE(clock->pendingSleepers(), 0);
    }

    void preview_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("preview");

        QTest::newRow("short text") << "down"_ba << u"down"_s;
        QTest::newRow("300 bytes cut to 200") << QByteArray(300, 'x') << QString(200, u'x');
        // The cut falls between the two bytes of "é".
        QTest::newRow("cut inside a character")
            << QByteArray(199, 'x') + "\xc3\xa9" << u"<binary>"_s;
        QTest::newRow("not text") << "\xff\xfe\x00"_ba << u"<binary>"_s;
        // The server's text goes into the log line as it came, placeholders and all.
        QTest::newRow("percent signs") << "50%2 done, %1 left"_ba << u"50%2 done, %1 left"_s;
    }

    void preview()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, preview);
        backend->server().on("POST", u"/v1/items"_s).reply(500, body);
        const LogWatch log;

        const auto probe = run(items("POST"));

        const auto error = errorOf<RetryError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->body(), preview);
        QCOMPARE(log.lines(),
                 QStringList {u"[WARNING] [items] HTTP 500 (attempt 1/3): "_s + preview});
    }

    void testHostRefusesEveryRequest_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("maxAttempts");
        QTest::addColumn<QString>("text");

        QTest::newRow("labelled") << u"watchlist"_s << 3
                                  << u"Request refused: this is a test host, not the app "
                                     u"(watchlist)"_s;
        QTest::newRow("unlabelled") << QString() << 3
                                    << u"Request refused: this is a test host, not the app "
                                       u"(unlabelled request)"_s;
        QTest::newRow("no attempts") << u"heartbeat"_s << 0
                                     << u"Request refused: this is a test host, not the app "
                                        u"(heartbeat)"_s;
    }

    void testHostRefusesEveryRequest()
    {
        QFETCH(QString, label);
        QFETCH(int, maxAttempts);
        QFETCH(QString, text);
        platform::setTestHostOverride(true);
        const LogWatch log;

        const auto probe = run(items(), maxAttempts, {}, label);

        const auto error = errorOf<RetryError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), RetryError::Kind::testHostBlocked);
        QCOMPARE(error->label(), label);
        QCOMPARE(error->errorDescription(), text);
        QVERIFY(backend->requests().isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void noAttemptsAtAll()
    {
        const auto probe = run(items(), 0);

        const auto error = errorOf<RetryError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->errorDescription(), u"Server error (HTTP 0): All 0 attempts exhausted"_s);
        QVERIFY(backend->requests().isEmpty());
    }

    void offlineSkipsTheRequest()
    {
        goOffline();
        const LogWatch log;

        const auto probe = run(items());

        const auto error = errorOf<RetryError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), RetryError::Kind::networkUnavailable);
        QCOMPARE(error->errorDescription(), u"Network unavailable — request skipped"_s);
        QVERIFY(backend->requests().isEmpty());
        QCOMPARE(log.lines(),
                 QStringList {u"[WARNING] [items] Network unavailable — skipping request (attempt "
                              u"1/3)"_s});
    }

    void goingOfflineDuringTheWaitEndsTheCall()
    {
        backend->server().on("GET", u"/v1/items"_s).reply(503);

        const auto probe = start(retry->perform(items(), 3, u"items"_s));
        QTRY_COMPARE(clock->pendingSleepers(), 1);
        goOffline();
        clock->advance(2s);
        QTRY_VERIFY(probe->done);

        const auto error = errorOf<RetryError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), RetryError::Kind::networkUnavailable);
        QCOMPARE(backend->requests().size(), 1);
    }

    void cancellingDuringTheWaitEndsQuietly()
    {
        backend->server().on("GET", u"/v1/items"_s).reply(503);
        platform::CancellationSource cancel;
        HttpRequest cancellable = items();
        cancellable.cancellation = cancel.token();

        const auto probe = start(retry->perform(cancellable, 3, u"items"_s));
        QTRY_COMPARE(clock->pendingSleepers(), 1);
        const LogWatch log;
        cancel.cancel();
        QTRY_VERIFY(probe->done);

        QVERIFY(ServerRetry::isCancellation(probe->error));
        QCOMPARE(backend->requests().size(), 1);
        QVERIFY(log.lines().isEmpty());
    }

    void laterAttemptsTakeTheCurrentToken()
    {
        const QString fresh = backend->issueToken();
        backend->queueAnswers(u"/v1/items"_s, {503});
        backend->onData("GET", u"/v1/items"_s);
        tokens->token = fresh;

        const auto probe = run(items("GET", "old"));

        QVERIFY(probe->value);
        QCOMPARE(probe->value->status, 200);
        const auto sent = backend->requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).headers.value("Authorization"), "Bearer old"_ba);
        QCOMPARE(sent.at(1).headers.value("Authorization"), "Bearer " + fresh.toUtf8());
        QCOMPARE(tokens->validTokenCalls, 1);
    }

    void refusedTokenIsRenewedOnce_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("renewalAccepted");
        QTest::addColumn<int>("status");

        QTest::newRow("401, renewed token accepted") << false << true << 200;
        QTest::newRow("403 stale claim, renewed token accepted") << true << true << 200;
        // The re-sent request's answer is the result, whatever it is: no second renewal.
        QTest::newRow("401, renewed token refused too") << false << false << 401;
    }

    void refusedTokenIsRenewedOnce()
    {
        QFETCH(bool, stale);
        QFETCH(bool, renewalAccepted);
        QFETCH(int, status);
        const QString refused = backend->issueToken();
        if (stale)
            backend->markStaleHouseholdClaim(refused);
        else
            backend->revokeToken(refused);
        tokens->renewed = renewalAccepted ? backend->issueToken() : u"unknown"_s;
        backend->onData("GET", u"/v1/items"_s);
        const LogWatch log;

        const auto probe = run(items("GET", refused.toUtf8()));

        QVERIFY(probe->value);
        QCOMPARE(probe->value->status, status);
        QCOMPARE(tokens->refusedAuthorizations,
                 (QList<std::optional<QString>> {u"Bearer "_s + refused}));
        const auto sent = backend->requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).headers.value("Authorization"), "Bearer " + tokens->renewed->toUtf8());
        const QString code = stale ? u"stale_household_claim"_s : u"invalid_token"_s;
        QCOMPARE(
            log.lines(),
            QStringList {u"[WARNING] [items] HTTP %1 — retrying with a renewed token: "
                         u"{\"error\":\"%2\"}"_s.arg(QString::number(stale ? 403 : 401), code)});
    }

    void refusalWithoutANewTokenIsTheAnswer()
    {
        const QString refused = backend->issueToken();
        backend->revokeToken(refused);
        backend->onData("GET", u"/v1/items"_s);
        const LogWatch log;

        const auto probe = run(items("GET", refused.toUtf8()));

        QVERIFY(probe->value);
        QCOMPARE(probe->value->status, 401);
        QCOMPARE(tokens->refusedAuthorizations.size(), 1);
        QCOMPARE(backend->requests().size(), 1);
        QVERIFY(log.lines().isEmpty());
    }

    // A renewal whose re-send fails in transit is not tried again: a later refusal is returned.
    void renewalIsTriedOnlyOncePerCall()
    {
        backend->queueAnswers(u"/v1/items"_s, {401, FakeBackend::stalled(5s), 401});
        tokens->renewed = u"renewed"_s;
        HttpRequest refused = items("GET", "old");
        refused.timeout = 200ms;

        const auto probe = run(refused);

        QVERIFY(probe->value);
        QCOMPARE(probe->value->status, 401);
        QCOMPARE(tokens->refusedAuthorizations.size(), 1);
        const auto sent = backend->requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(2).headers.value("Authorization"), "Bearer renewed"_ba);
    }

    // The runner and the account token manager together: the refused token is exchanged for a
    // new one, which the re-sent request carries.
    void renewsThroughTheTokenManager()
    {
        TokenFixture f;
        f.serveDeviceTokens();
        f.server.on("GET", u"/v1/items"_s).handle([](const RecordedRequest &request) {
            return FakeAnswer {request.headers.value("Authorization") == "Bearer device-2" ? 200
                                                                                           : 401};
        });
        ServerRetry runner(*f.tokens, *network, f.server.url(), f.clock, *random);
        const std::optional<QString> token = f.validToken();
        QCOMPARE(token, u"device-1"_s);

        const auto probe = start(runner.perform(
            request("GET", f.server.url(u"/v1/items"_s), token->toUtf8()), 3, u"items"_s));
        QTRY_VERIFY(probe->done);

        QVERIFY(probe->value);
        QCOMPARE(probe->value->status, 200);
        QCOMPARE(f.requestsTo(kDeviceTokenPath), 2);
        QCOMPARE(f.linesContaining(u"Server refused the token — renewed"_s), 1);
    }

    void requestsToOtherHostsAreNeverRenewed()
    {
        backend->server().on("GET", u"/v1/items"_s).reply(401);
        // The same server under another name is another host as far as tokens go.
        QUrl elsewhere = backend->url(u"/v1/items"_s);
        elsewhere.setHost(u"localhost"_s);
        tokens->renewed = u"renewed"_s;

        const auto probe = run(request("GET", elsewhere, "tok"));

        QVERIFY(probe->value);
        QCOMPARE(probe->value->status, 401);
        QVERIFY(tokens->refusedAuthorizations.isEmpty());
    }

    void bearerRequestToServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<bool>("expected");

        QTest::newRow("backend") << u"https://api.kivora.test/v1/x"_s << "Bearer t"_ba << true;
        QTest::newRow("host in capitals")
            << u"https://API.Kivora.TEST/v1/x"_s << "Bearer t"_ba << true;
        QTest::newRow("other scheme and port")
            << u"http://api.kivora.test:8080/x"_s << "Bearer t"_ba << true;
        QTest::newRow("lower-case bearer")
            << u"https://api.kivora.test/v1/x"_s << "bearer t"_ba << false;
        QTest::newRow("no space") << u"https://api.kivora.test/v1/x"_s << "Bearert"_ba << false;
        QTest::newRow("no authorization")
            << u"https://api.kivora.test/v1/x"_s << QByteArray() << false;
        QTest::newRow("other host") << u"https://tmdb.example/3/movie"_s << "Bearer t"_ba << false;
    }

    void bearerRequestToServer()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, authorization);
        QFETCH(bool, expected);
        const ServerRetry runner(*tokens, *network, QUrl(u"https://api.kivora.test"_s), *clock,
                                 *random);
        HttpRequest candidate = request("GET", QUrl(url));
        if (!authorization.isNull())
            candidate.headers.set("Authorization", authorization);

        QCOMPARE(runner.isBearerRequestToServer(candidate), expected);
        HttpResponse refusal;
        refusal.status = 401;
        QCOMPARE(runner.shouldRenewToken(candidate, refusal), expected);
    }

    // The process-wide runner asks for the configured backend whenever it looks at a request.
    void sharedRunnerFollowsTheConfiguredBackend()
    {
        TempFolder folder;
        platform::UserDefaults defaults(folder.filePath(u"defaults.json"_s));
        const auto configure = [&defaults](const QString &address) {
            defaults.set(ProxyConfiguration::baseURLKey.toString(), address);
            ProxyConfiguration::reload(&defaults);
        };
        const HttpRequest toOld = request("GET", QUrl(u"https://old.kivora.test/v1/x"_s), "t");
        const HttpRequest toNew = request("GET", QUrl(u"https://new.kivora.test/v1/x"_s), "t");

        configure(u"https://old.kivora.test"_s);
        QVERIFY(ServerRetry::shared().isBearerRequestToServer(toOld));
        configure(u"https://new.kivora.test"_s);
        QVERIFY(ServerRetry::shared().isBearerRequestToServer(toNew));
        QVERIFY(!ServerRetry::shared().isBearerRequestToServer(toOld));
    }

    void renewalNeedsTheExactStaleClaimCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("renew");

        QTest::newRow("401") << 401 << QByteArray() << true;
        QTest::newRow("403 stale claim") << 403 << "stale_household_claim"_ba << true;
        QTest::newRow("403 without code") << 403 << QByteArray() << false;
        QTest::newRow("403 other code") << 403 << "not_a_member"_ba << false;
        QTest::newRow("403 code in capitals") << 403 << "STALE_HOUSEHOLD_CLAIM"_ba << false;
        QTest::newRow("404") << 404 << QByteArray() << false;
    }

    void renewalNeedsTheExactStaleClaimCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, code);
        QFETCH(bool, renew);
        HttpResponse response;
        response.status = status;
        if (!code.isNull())
            response.headers.set("x-kivo-error-code", code);

        QCOMPARE(retry->shouldRenewToken(request("GET", backend->url(u"/x"_s), "t"), response),
                 renew);
    }
};

QTEST_GUILESS_MAIN(TestServerRetry)
#include "tst_serverretry.moc"
