#pragma once

#include "backend/BackendError.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/Random.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace kivora {

class BearerTokenSource;
class NetworkMonitor;

// The one way the backend data clients send a request to the program's own backend: a bounded
// number of attempts with doubling back-off and jitter, one renewal of a refused bearer token, an
// immediate refusal inside a test host and an immediate skip while the machine is offline. It
// also holds the small tests that clients with a request loop of their own use (is this a bearer
// request to the backend, does this answer ask for a new token, renew and re-send once, is this
// error a cancellation).
//
// Lives on the main thread. It keeps no state between calls; every collaborator must outlive it.
class ServerRetry : public QObject
{
    Q_OBJECT

public:
    class RetryError;

    // The process-wide runner: the shared token manager and network monitor, the configured
    // backend, the system clock.
    static ServerRetry &shared();

    // The backend's base address, asked for whenever a request is looked at, so a changed
    // configuration takes effect at once.
    using BaseUrlSource = std::function<QUrl()>;

    // The base address's host tells which requests go to the backend (only those get bearer
    // tokens refreshed and renewed).
    ServerRetry(BearerTokenSource &tokens, NetworkMonitor &network, BaseUrlSource backendBaseUrl,
                platform::Clock &clock = platform::Clock::system(),
                platform::Random &random = platform::Random::shared(), QObject *parent = nullptr);
    // A backend at a fixed address.
    ServerRetry(BearerTokenSource &tokens, NetworkMonitor &network, const QUrl &backendBaseUrl,
                platform::Clock &clock = platform::Clock::system(),
                platform::Random &random = platform::Random::shared(), QObject *parent = nullptr);

    // Sends `request`, trying up to `maxAttempts` times (the data clients pass 3), and returns the
    // first answer with a status from 200 to 499 (a 429 only on the last attempt). `label` names
    // the feature in the log lines. `retryable` forces whether transport failures and 5xx answers
    // are retried; left empty, GET, HEAD, PUT and DELETE are retried and other methods are not.
    // Throws RetryError, platform::HttpError (a transport failure, or cancelled when the request's
    // cancellation token fires, also during a back-off wait).
    QCoro::Task<platform::HttpResponse> perform(platform::HttpRequest request, int maxAttempts,
                                                QString label,
                                                std::optional<bool> retryable = std::nullopt);

    // After the backend refused `request` with `response`: asks for a renewed token and re-sends
    // the request once with it, returning the re-sent request's answer whatever its status, or
    // `response` unchanged when no new token can be had. A failed re-send throws.
    QCoro::Task<platform::HttpResponse> retryWithRenewedToken(platform::HttpRequest request,
                                                              platform::HttpResponse response,
                                                              QString label);

    // The request carries "Authorization: Bearer ..." (exact case) and goes to the backend's host
    // (compared without regard to case; scheme, port and path play no part).
    [[nodiscard]] bool isBearerRequestToServer(const platform::HttpRequest &request) const;
    // A bearer request to the backend answered 401, or 403 with "X-Kivo-Error-Code:
    // stale_household_claim".
    [[nodiscard]] bool shouldRenewToken(const platform::HttpRequest &request,
                                        const platform::HttpResponse &response) const;
    // Whether `error` means the caller gave the work up, which is never reported as a failure.
    [[nodiscard]] static bool isCancellation(const std::exception &error);
    [[nodiscard]] static bool isCancellation(const std::exception_ptr &error);

private:
    BearerTokenSource &m_tokens;
    NetworkMonitor &m_network;
    BaseUrlSource m_backendBaseUrl;
    platform::Clock &m_clock;
    platform::Random &m_random;
};

class ServerRetry::RetryError : public BackendError
{
public:
    enum class Kind {
        serverError, // statusCode() and body(): the answer that ended the call
        testHostBlocked, // label(): a test host sends nothing
        networkUnavailable, // the machine was offline
    };

    // "Server error (HTTP <statusCode>): <body>"
    static RetryError serverError(int statusCode, const QString &body);
    // "Request refused: this is a test host, not the app (<label>)"
    static RetryError testHostBlocked(const QString &label);
    // "Network unavailable — request skipped"
    static RetryError networkUnavailable();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int statusCode() const { return m_statusCode; }
    [[nodiscard]] const QString &body() const { return m_body; }
    [[nodiscard]] const QString &label() const { return m_label; }
    // The user-facing text (the same as userMessage()).
    [[nodiscard]] const QString &errorDescription() const { return userMessage(); }

private:
    RetryError(Kind kind, const QString &description);

    Kind m_kind;
    int m_statusCode = 0;
    QString m_body;
    QString m_label;
};

} // namespace kivora
