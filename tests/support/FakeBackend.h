#pragma once

#include "support/FakeHttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace kivora::test {

// The program's own backend on loopback, as its clients see it: it issues bearer tokens through
// the token exchange, the account session renewal and the token refresh; refuses unknown, revoked
// and stale tokens on the data routes; answers the health check; and records every request.
//
//     FakeBackend backend;
//     backend.setTokenLifetime(600s);
//     const QString token = backend.issueToken(u"device-1"_s); // as if exchanged
//     backend.onData("GET", u"/v1/watchlist"_s, {FakeAnswer::json(200, QJsonArray{})});
//     backend.queueAnswers(u"/v1/watchlist"_s, {FakeBackend::refusal(503, "120")});
//     client.setBaseUrl(backend.baseUrl());
//
// Endpoints (all under baseUrl()):
// - POST /v1/auth/token: {"user_id", "household_ids"[, "cloudkit_web_auth_token"]} gives
//   {"token", "expires_in"[, "identity_retired": true]}. A proxy key, when set, must come as
//   "X-Kivo-Proxy-Key" (else 401). With requireCloudSignIn(), a body without
//   "cloudkit_web_auth_token" gets 401 {"error": "account_sign_in_required"}.
// - POST /v1/account/refresh: {"refresh_token"} of a session from startAccountSession() gives
//   {"token", "expires_in", "refresh_token" (a new one; the old one stops working), "account_id"};
//   any other refresh token gets 401.
// - POST /v1/auth/refresh: an accepted bearer token gives {"token", "expires_in"
//   [, "identity_retired": true]}; anything else gets 401.
// - GET /health: 200 {"status": "ok"} unless setHealth() says otherwise.
// - POST /v1/analytics/batch and /v1/analytics/report-filenames: "X-Kivo-Signature" must be
//   HMAC-SHA256 keyed with setAnalyticsSigningKey()'s key over the body bytes followed by the
//   "X-Kivo-Timestamp" digits, in lower-case hex (else 401 {"detail": "invalid signature"});
//   then 200 {"status": "ok"}.
// - data routes declared with onData(): the bearer token is checked first.
// Answers queued with queueAnswers() for a path come before any of this (routes a test declares
// on server() itself answer as they are told).
class FakeBackend
{
public:
    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend &) = delete;
    FakeBackend &operator=(const FakeBackend &) = delete;

    FakeHttpServer &server() { return m_server; }
    // "http://127.0.0.1:<port>": no path and no trailing slash, as a configured base address.
    [[nodiscard]] QUrl baseUrl() const;
    // `path` ("/v1/items") on the backend.
    [[nodiscard]] QUrl url(const QString &path) const { return m_server.url(path); }

    // --- tokens

    // "expires_in" of every token issued from now on; 3600 s unless set.
    void setTokenLifetime(std::chrono::seconds lifetime);
    // The token exchange then requires this "X-Kivo-Proxy-Key".
    void setProxyKey(const QByteArray &key);
    // Every token answer then carries "identity_retired": true.
    void setIdentityRetired(bool retired);
    // The token exchange then asks for the cloud sign-in token (see above).
    void requireCloudSignIn(bool required);

    // A token the data routes accept, issued for `subject` as if by an exchange.
    QString issueToken(const QString &subject = QStringLiteral("device"));
    // Requests with `token` get 401 from now on, as after its expiry.
    void revokeToken(const QString &token);
    // Requests with `token` get 403 with "X-Kivo-Error-Code: stale_household_claim" from now on.
    void markStaleHouseholdClaim(const QString &token);
    [[nodiscard]] bool acceptsToken(const QString &token) const;
    // Every token issued so far, oldest first; and the subject one was issued for.
    [[nodiscard]] QStringList issuedTokens() const { return m_issued; }
    [[nodiscard]] QString subjectOf(const QString &token) const { return m_subjects.value(token); }

    // Opens an account session for `accountId`; returns the refresh token that renews it.
    QString startAccountSession(const QString &accountId);
    // The refresh token the session of `accountId` now answers to (it changes on each renewal).
    [[nodiscard]] QString refreshTokenOf(const QString &accountId) const;
    // The next renewal with any refresh token of `accountId` gets 401, as the server ends it.
    void endAccountSession(const QString &accountId);

    // --- health

    void setHealth(const FakeAnswer &answer) { m_health = answer; }

    // --- analytics

    void setAnalyticsSigningKey(const QByteArray &key) { m_analyticsKey = key; }
    // What a correctly signed upload of `body` at `timestamp` carries as its signature.
    static QByteArray analyticsSignature(const QByteArray &key, const QByteArray &body,
                                         const QByteArray &timestamp);

    // --- data routes and scripted answers

    // A route of a backend data client. A request without an accepted bearer token gets 401
    // (403 with the stale-claim code for a marked token); the others get `answers` one after the
    // other, the last one repeating. The route's delay() and hits() work as usual.
    FakeHttpServer::Route &onData(const QByteArray &method, const QString &pattern,
                                  const QList<FakeAnswer> &answers = {FakeAnswer {200}});

    // The next requests to `path` (any method) get `answers`, one each, before the fake's own
    // behaviour resumes: refusals, server errors, answers delayed past a client's time-out.
    void queueAnswers(const QString &path, const QList<FakeAnswer> &answers);
    // A refusal such as 429 or 503, with "Retry-After" when `retryAfter` is given (seconds or an
    // HTTP date, sent as written) and a plain-text body.
    static FakeAnswer refusal(int status, const QByteArray &retryAfter = {},
                              const QByteArray &body = {});
    // `answer` sent only after `delay`, for time-out tests.
    static FakeAnswer stalled(std::chrono::milliseconds delay, FakeAnswer answer = FakeAnswer {});

    // --- what was received

    [[nodiscard]] const QList<RecordedRequest> &requests() const { return m_server.requests(); }
    [[nodiscard]] QList<RecordedRequest> requests(const QByteArray &method,
                                                  const QString &pattern) const
    {
        return m_server.requests(method, pattern);
    }

private:
    struct AccountSession
    {
        QString refreshToken;
        bool ended = false;
    };

    std::optional<FakeAnswer> takeQueued(const QString &path);
    // 401 or 403 for a request whose bearer token is not accepted; none for an accepted one.
    std::optional<FakeAnswer> refuseBearer(const RecordedRequest &request) const;
    QJsonObject tokenAnswer(const QString &subject);
    FakeAnswer exchange(const RecordedRequest &request);
    FakeAnswer renewAccount(const RecordedRequest &request);
    FakeAnswer refreshToken(const RecordedRequest &request);
    FakeAnswer analyticsUpload(const RecordedRequest &request);

    FakeHttpServer m_server;
    std::chrono::seconds m_tokenLifetime {3600};
    QByteArray m_proxyKey;
    bool m_identityRetired = false;
    bool m_cloudSignInRequired = false;
    int m_serial = 0;
    QStringList m_issued;
    QHash<QString, QString> m_subjects;
    QSet<QString> m_revoked;
    QSet<QString> m_stale;
    QHash<QString, AccountSession> m_sessions; // by account id
    FakeAnswer m_health;
    QByteArray m_analyticsKey;
    QHash<QString, QList<FakeAnswer>> m_queued; // by path
};

} // namespace kivora::test
