#include "platform/Http.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kivora::platform;
using namespace kivora::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

HttpResponse post(const QUrl &url, const QJsonObject &body, const HttpHeaders &headers = {})
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = headers;
    request.headers.set("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return runTask(Http::send(request));
}

HttpResponse get(const QUrl &url, const QString &token = {})
{
    HttpRequest request;
    request.url = url;
    if (!token.isEmpty())
        request.headers.set("Authorization", "Bearer " + token.toUtf8());
    return runTask(Http::send(request));
}

QJsonObject json(const HttpResponse &response)
{
    return QJsonDocument::fromJson(response.body).object();
}

const QJsonObject device {{u"user_id"_s, u"device-1"_s}, {u"household_ids"_s, QJsonArray {}}};

} // namespace

// The fake's own rules: tests of the backend clients rely on them.
class TestFakeBackend : public QObject
{
    Q_OBJECT

private slots:
    void exchangeIssuesTokensTheDataRoutesAccept()
    {
        FakeBackend backend;
        backend.setTokenLifetime(600s);
        backend.setProxyKey("key");
        backend.onData("GET", u"/v1/items"_s, {{200, "[]"}});

        QCOMPARE(post(backend.url(u"/v1/auth/token"_s), device).status, 401);
        const HttpResponse issued =
            post(backend.url(u"/v1/auth/token"_s), device, {{"X-Kivo-Proxy-Key", "key"}});
        QCOMPARE(issued.status, 200);
        const QString token = json(issued).value(u"token"_s).toString();
        QCOMPARE(json(issued).value(u"expires_in"_s).toInteger(), 600);
        QCOMPARE(backend.subjectOf(token), u"device-1"_s);

        QCOMPARE(get(backend.url(u"/v1/items"_s), token).status, 200);
        QCOMPARE(get(backend.url(u"/v1/items"_s)).status, 401);
        backend.markStaleHouseholdClaim(token);
        const HttpResponse stale = get(backend.url(u"/v1/items"_s), token);
        QCOMPARE(stale.status, 403);
        QCOMPARE(stale.headers.value("X-Kivo-Error-Code"), "stale_household_claim"_ba);
        backend.revokeToken(token);
        QCOMPARE(get(backend.url(u"/v1/items"_s), token).status, 401);
    }

    void cloudSignInIsAskedForOnce()
    {
        FakeBackend backend;
        backend.requireCloudSignIn(true);
        backend.setIdentityRetired(true);

        const HttpResponse asked = post(backend.url(u"/v1/auth/token"_s), device);
        QCOMPARE(asked.status, 401);
        QVERIFY(asked.body.contains("account_sign_in_required"));
        QJsonObject repeat = device;
        repeat.insert(u"cloudkit_web_auth_token"_s, u"cloud"_s);
        const HttpResponse issued = post(backend.url(u"/v1/auth/token"_s), repeat);
        QCOMPARE(issued.status, 200);
        QCOMPARE(json(issued).value(u"identity_retired"_s), QJsonValue(true));
    }

    void accountSessionsRotateTheirRefreshToken()
    {
        FakeBackend backend;
        const QString first = backend.startAccountSession(u"acct-1"_s);

        const HttpResponse renewed =
            post(backend.url(u"/v1/account/refresh"_s), {{u"refresh_token"_s, first}});
        QCOMPARE(renewed.status, 200);
        const QJsonObject answer = json(renewed);
        QCOMPARE(answer.value(u"account_id"_s).toString(), u"acct-1"_s);
        QCOMPARE(answer.value(u"refresh_token"_s).toString(), backend.refreshTokenOf(u"acct-1"_s));
        QVERIFY(backend.acceptsToken(answer.value(u"token"_s).toString()));

        QCOMPARE(post(backend.url(u"/v1/account/refresh"_s), {{u"refresh_token"_s, first}}).status,
                 401);
        backend.endAccountSession(u"acct-1"_s);
        QCOMPARE(post(backend.url(u"/v1/account/refresh"_s),
                      {{u"refresh_token"_s, backend.refreshTokenOf(u"acct-1"_s)}})
                     .status,
                 401);
    }

    void tokenRefreshNeedsAnAcceptedToken()
    {
        FakeBackend backend;
        const QString token = backend.issueToken(u"device-1"_s);
        HttpHeaders bearer {{"Authorization", "Bearer " + token.toUtf8()}};

        const HttpResponse refreshed = post(backend.url(u"/v1/auth/refresh"_s), {}, bearer);
        QCOMPARE(refreshed.status, 200);
        QCOMPARE(backend.subjectOf(json(refreshed).value(u"token"_s).toString()), u"device-1"_s);
        QCOMPARE(post(backend.url(u"/v1/auth/refresh"_s), {}).status, 401);
    }

    void queuedAnswersComeFirst()
    {
        FakeBackend backend;
        backend.queueAnswers(u"/v1/auth/token"_s, {FakeBackend::refusal(429, "120", "slow down")});
        backend.queueAnswers(u"/v1/unrouted"_s, {503});

        const HttpResponse limited = post(backend.url(u"/v1/auth/token"_s), device);
        QCOMPARE(limited.status, 429);
        QCOMPARE(limited.headers.value("Retry-After"), "120"_ba);
        QCOMPARE(limited.body, "slow down"_ba);
        QCOMPARE(post(backend.url(u"/v1/auth/token"_s), device).status, 200);

        QCOMPARE(get(backend.url(u"/v1/unrouted"_s)).status, 503);
        QCOMPARE(get(backend.url(u"/v1/unrouted"_s)).status, 404);
        QCOMPARE(get(backend.url(u"/health"_s)).status, 200);
        QCOMPARE(backend.requests("GET"_ba, u"/v1/**"_s).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFakeBackend)
#include "tst_fakebackend.moc"
