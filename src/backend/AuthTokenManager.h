#pragma once

#include "platform/CancellationToken.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// moc cannot parse the C++20 headers QCoro pulls in.
#ifndef Q_MOC_RUN
#include "backend/BearerTokenSource.h"
#include "backend/SharedResult.h"

#include <qcoro/qcorotask.h>
#endif

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QJsonObject;

namespace kivora {

class AppLogger;
class ClientIDManager;

namespace platform {
class Clock;
class NotificationCenter;
class SecretStore;
struct HttpRequest;
struct HttpResponse;
} // namespace platform

// Holds the bearer token with which the program calls its own backend, issued for this install
// or for the signed-in account, and decides on every request whether it can still be used.
//
// The token, its expiry, the user id it was issued for and the account's refresh token live in
// memory and, to survive a restart, in the secret store (service "com.kivora.auth"); the memory
// copy is the truth for the rest of the process. New tokens come from three backend operations:
// the device exchange ("v1/auth/token"), the account session renewal ("v1/account/refresh") and
// the token refresh ("v1/auth/refresh").
//
// Lives on the main thread and is used from there only. Its coroutines re-read the state after
// every suspension, because other callers run meanwhile. Concurrent callers that need a new token
// share one exchange; failed exchanges back off (2, 5, 15, 30, then 60 s; a "Retry-After" of the
// backend lengthens a pause up to 300 s). No call throws: failures end in no token and a log line,
// and no log line ever holds a token, a refresh token or the proxy key.
class AuthTokenManager : public QObject, public BearerTokenSource
{
    Q_OBJECT

public:
    static constexpr QStringView keychainService = u"com.kivora.auth";
    static constexpr QStringView tokenAccount = u"jwtToken";
    static constexpr QStringView expiryAccount = u"jwtExpiry";
    static constexpr QStringView subjectAccount = u"jwtSubject";
    static constexpr QStringView refreshAccount = u"accountRefreshToken";

    // A token closer than this to its expiry is renewed before use.
    static constexpr std::chrono::seconds refreshBuffer {300};
    // A token obtained after a refusal is not replaced again within this window.
    static constexpr std::chrono::seconds rejectionCooldown {30};
    // Pauses after 1, 2, 3, 4 and 5 or more failed exchanges in a row.
    static constexpr std::array<std::chrono::seconds, 5> exchangeBackoff {
        std::chrono::seconds(2), std::chrono::seconds(5), std::chrono::seconds(15),
        std::chrono::seconds(30), std::chrono::seconds(60)};
    // The longest pause a "Retry-After" can ask for.
    static constexpr std::chrono::seconds retryAfterCap {300};

    // Where the token operations go. `baseURL` is the backend's base address (paths are appended
    // to it); `proxyKey` is presented on the device exchange only.
    struct Endpoint
    {
        QUrl baseURL;
        QString proxyKey;
    };
    // Asked for at every token operation, so a changed configuration takes effect at the next one.
    using EndpointSource = std::function<Endpoint()>;

    // Collaborators; each must outlive the manager.
    struct Services
    {
        platform::SecretStore &secrets;
        ClientIDManager &identity;
        platform::Clock &clock;
        AppLogger &logger;
        platform::NotificationCenter &notifications;
    };

    // The user ids of this install's household, the current user's own among them.
    using HouseholdUserIds = std::function<QStringList()>;
    // A web authentication token of the user's cloud account for a user id, or nothing.
    using CloudTokenProvider = std::function<QCoro::Task<std::optional<QString>>(QString userID)>;

    // The process-wide manager: the configured backend, the system secret store, the shared
    // identity, the system clock and the shared logger and notification centre.
    static AuthTokenManager &shared();
    // The backend and proxy key as configured now (ProxyConfiguration).
    static Endpoint configuredEndpoint();

    AuthTokenManager(EndpointSource endpoint, Services services, QObject *parent = nullptr);
    // A backend at a fixed address with a fixed key.
    AuthTokenManager(Endpoint endpoint, Services services, QObject *parent = nullptr);
    // Requests still running are cancelled; their callers get no token.
    ~AuthTokenManager() override;

    // Hooks the household and accounts services install. Without the first, the household is the
    // current user alone; without the second, an exchange that asks for the cloud account's
    // confirmation fails (as on a machine without a cloud account).
    void setHouseholdUserIds(HouseholdUserIds provider);
    void setCloudTokenProvider(CloudTokenProvider provider);

    // --- for every backend client

    // A token valid for more than `refreshBuffer` whenever one can be had; otherwise a token in
    // its last minutes that could not be renewed, or nothing when none can be had.
    QCoro::Task<std::optional<QString>> validToken() override;

    // After the backend refused a request: `refusedAuthorization` is that request's whole
    // "Authorization" value ("Bearer <token>"). Answers a different token, or nothing when no
    // fresh one can be had (also when the refused token was itself obtained by such a renewal
    // less than `rejectionCooldown` ago).
    QCoro::Task<std::optional<QString>>
    renewedToken(std::optional<QString> refusedAuthorization) override;

    // --- for the household and accounts services

    // Drops the cached token and exchanges for a new one at once.
    QCoro::Task<std::optional<QString>> invalidateToken();
    // Forgets the token, its expiry and subject, in memory and in the secret store. The account's
    // refresh token stays.
    void clearCachedToken();
    // Adopts a token issued just now, valid for `expiresIn` seconds. Without a subject the
    // stored one stays.
    void storeToken(const QString &token, qint64 expiresIn, const std::optional<QString> &subject);
    // clearCachedToken(), and the next refusal may renew at once.
    void forgetTokenAndCooldown();
    // Takes over the session of a completed sign-in and lifts any exchange back-off.
    QCoro::Task<> adoptAccountSession(QString token, qint64 expiresIn, QString accountID,
                                      QString refreshToken);
    // Drops the account session at sign-out or account deletion.
    QCoro::Task<> forgetAccountSession();
    QCoro::Task<std::optional<QString>> currentRefreshToken();
    // Ends the account identity on this machine after the backend refused the account's session:
    // clears the account id and posts "KivoAccountSessionEnded".
    void clearAccountIdentity();

    // Fills the memory cache from the secret store on its first call; later calls return at
    // once. Every operation that needs the cache calls it.
    QCoro::Task<> loadFromKeychainIfNeeded();

    // Resolves once every secret-store write and delete handed over so far has been answered
    // (for tests and shutdown; nothing else waits for them).
    QCoro::Task<> waitForSecretWrites();

    // The seconds a "Retry-After" value asks for: a whole number, at least 1, with blanks and
    // tabs around it allowed. Nothing for anything else (an HTTP date, a fraction, 0, ...).
    static std::optional<std::chrono::seconds>
    parseRetryAfter(const std::optional<QByteArray> &value);
    // The stored form of an expiry: seconds since 1970 in the shortest plain decimal text that
    // reads back as the same number, always with a decimal point ("1735689600.0").
    static QString formatExpiry(const QDateTime &expiry);
    // Reads that form back; nothing for anything that is not a finite decimal number.
    static std::optional<QDateTime> parseExpiry(const QString &text);

signals:
    // A device exchange or token refresh answered whether this device's id has been moved into
    // an account (false when the answer does not say so). Not sent while a preview shows the
    // retired state.
    void identityRetiredReported(bool retired);

private:
    using TokenResult = std::optional<QString>;

    struct SecretOperation
    {
        QString account;
        std::optional<QByteArray> value; // nothing: delete the item
    };

    // Token operations against the backend.
    // The answer to `request`, or nothing when none came (logged as `errorLine` followed by the
    // failure) or the manager went away meanwhile.
    QCoro::Task<std::optional<platform::HttpResponse>>
    sendTokenRequest(platform::HttpRequest request, QString errorLine);
    QCoro::Task<TokenResult> exchangeToken();
    QCoro::Task<TokenResult> runTokenExchange();
    QCoro::Task<TokenResult> deviceTokenExchange();
    QCoro::Task<TokenResult> refreshAccountSession(QString refreshToken);
    QCoro::Task<TokenResult> refreshToken(QString currentToken);
    TokenResult handleDeviceExchangeAnswer(const platform::HttpResponse &response,
                                           const QString &userID);
    // Takes the token that a successful exchange or refresh answered with: stores it for
    // `subject` (none keeps the stored one) and reports whether the identity was retired.
    // Nothing when the body is not JSON (logged as `errorLine` followed by the failure) or lacks
    // the token or its lifetime (logged as `missingLine` unless that is empty).
    TokenResult adoptIssuedToken(const platform::HttpResponse &response,
                                 const std::optional<QString> &subject, const QString &errorLine,
                                 const QString &missingLine);
    void handleIdentityRetired(const QJsonObject &answer);
    QUrl endpoint(const QString &path) const;

    // Secret-store writes go through one queue, in order, so an older value never lands after a
    // newer one; nobody waits for them.
    void writeKeychainItem(const QString &account, const QString &value);
    void deleteKeychainItem(const QString &account);
    void enqueueSecretOperation(SecretOperation operation);
    QCoro::Task<> drainSecretOperations();
    void logKeychainSkipped();

    EndpointSource m_endpoint;
    Services m_services;
    HouseholdUserIds m_householdUserIds;
    CloudTokenProvider m_cloudTokenProvider;
    platform::CancellationSource m_lifetime;

    std::optional<QString> m_cachedToken;
    std::optional<QDateTime> m_cachedExpiry;
    std::optional<QString> m_cachedSubject;
    std::optional<QString> m_cachedRefreshToken;

    bool m_hasLoadedFromKeychain = false;
    std::shared_ptr<SharedResult<bool>> m_loading;
    // Set once the token (or the refresh token) was changed in memory: a load that finishes
    // later must not bring back the older stored value.
    bool m_tokenChangedSinceLoad = false;
    bool m_refreshTokenChangedSinceLoad = false;

    std::shared_ptr<SharedResult<TokenResult>> m_inFlightTokenTask;
    int m_consecutiveExchangeFailures = 0;
    // Monotonic deadlines, so a wall clock stepping back cannot stretch them.
    std::optional<std::chrono::nanoseconds> m_exchangeBlockedUntil;
    QDateTime m_exchangeBlockedUntilWall; // the same moment, for the log
    std::optional<std::chrono::seconds> m_lastExchangeRetryAfter;
    std::optional<std::chrono::nanoseconds> m_lastRejectionRenewal;

    std::deque<SecretOperation> m_secretOperations;
    bool m_drainingSecrets = false;
    std::shared_ptr<SharedResult<bool>> m_secretsIdle;
};

} // namespace kivora
