#include "backend/ServerRetry.h"

#include "backend/AuthTokenManager.h"
#include "backend/BearerTokenSource.h"
#include "backend/NetworkMonitor.h"
#include "backend/ProxyConfiguration.h"
#include "core/AppLogger.h"
#include "core/text/StrictParsing.h"
#include "platform/TestHost.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

using platform::HttpError;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

constexpr qsizetype kPreviewBytes = 200;
constexpr double kMaxJitterSeconds = 0.5;

// Bodies are cut before they are decoded, so a large answer is never logged whole. A cut inside
// a multi-byte character makes the preview invalid, which callers report as such.
std::optional<QString> utf8Preview(const QByteArray &body)
{
    return text::decodeUtf8(QByteArrayView(body).first(std::min(body.size(), kPreviewBytes)));
}

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

// Idempotent methods may be sent again after a failure whose effect on the server is unknown.
bool isRetriedByDefault(const QByteArray &method)
{
    const QByteArray upper = method.isEmpty() ? "GET"_ba : method.toUpper();
    return upper == "GET" || upper == "HEAD" || upper == "PUT" || upper == "DELETE";
}

// After a suspension: the caller gave up, or the runner went away with the program.
void throwIfAbandoned(const QPointer<ServerRetry> &self,
                      const platform::CancellationToken &cancellation)
{
    if (!self || cancellation.isCancelled())
        throw HttpError::cancelled();
}

void warn(const QString &line)
{
    AppLogger::shared().warning(line);
}

// 2^attempt seconds plus up to half a second of jitter, so clients that failed together do not
// come back together.
std::chrono::milliseconds backoff(int attempt, platform::Random &random)
{
    const double seconds = std::ldexp(1.0, attempt) + random.uniformClosed(0.0, kMaxJitterSeconds);
    // Far beyond any caller's attempt count, but keeps the conversion defined.
    const double milliseconds = std::min(seconds * 1000.0, 1e15);
    return std::chrono::milliseconds(std::llround(milliseconds));
}

} // namespace

ServerRetry &ServerRetry::shared()
{
    static ServerRetry runner(AuthTokenManager::shared(), NetworkMonitor::shared(),
                              &ProxyConfiguration::baseURL);
    return runner;
}

ServerRetry::ServerRetry(BearerTokenSource &tokens, NetworkMonitor &network,
                         BaseUrlSource backendBaseUrl, platform::Clock &clock,
                         platform::Random &random, QObject *parent)
    : QObject(parent)
    , m_tokens(tokens)
    , m_network(network)
    , m_backendBaseUrl(std::move(backendBaseUrl))
    , m_clock(clock)
    , m_random(random)
{ }

ServerRetry::ServerRetry(BearerTokenSource &tokens, NetworkMonitor &network,
                         const QUrl &backendBaseUrl, platform::Clock &clock,
                         platform::Random &random, QObject *parent)
    : ServerRetry(
        tokens, network, [backendBaseUrl] { return backendBaseUrl; }, clock, random, parent)
{ }

QCoro::Task<HttpResponse> ServerRetry::perform(HttpRequest request, int maxAttempts, QString label,
                                               std::optional<bool> retryable)
{
    if (platform::isTestHost())
        throw RetryError::testHostBlocked(label);
    const bool mayRetry = retryable.value_or(isRetriedByDefault(request.method));
    // No caller passes a negative count; it is taken as no attempt at all.
    maxAttempts = std::max(maxAttempts, 0);
    if (maxAttempts == 0)
        throw RetryError::serverError(0, u"All %1 attempts exhausted"_s.arg(maxAttempts));

    const QPointer<ServerRetry> self(this);
    const platform::CancellationToken cancellation = request.cancellation;
    // Set once a renewed token's re-send failed in transit: later 401/403 answers then go to the
    // caller instead of renewing again.
    bool renewalFailed = false;
    std::exception_ptr lastError;

    for (int attempt = 0;; ++attempt) {
        if (cancellation.isCancelled())
            throw HttpError::cancelled();
        const QString tally =
            u"(attempt %1/%2)"_s.arg(QString::number(attempt + 1), QString::number(maxAttempts));

        // The token may have been renewed by someone else while this call waited.
        if (attempt > 0 && isBearerRequestToServer(request)) {
            const std::optional<QString> token = co_await m_tokens.validToken();
            throwIfAbandoned(self, cancellation);
            if (token)
                request.headers.set("Authorization", bearer(*token));
        }

        if (!m_network.isConnected()) {
            warn(u"[%1] Network unavailable — skipping request %2"_s.arg(label, tally));
            throw RetryError::networkUnavailable();
        }

        std::optional<HttpResponse> answer;
        try {
            answer = co_await platform::Http::send(request);
        } catch (const HttpError &error) {
            if (error.kind() == HttpError::Kind::cancelled)
                throw;
            // A transfer time-out lands here too: it is a failure like any other and retried.
            warn(u"[%1] Request failed %2: %3"_s.arg(label, tally, error.message()));
            if (!mayRetry)
                throw;
            lastError = std::current_exception();
        }
        throwIfAbandoned(self, cancellation);

        if (answer && !renewalFailed && shouldRenewToken(request, *answer)) {
            try {
                co_return co_await retryWithRenewedToken(request, *answer, label);
            } catch (const HttpError &error) {
                if (error.kind() == HttpError::Kind::cancelled)
                    throw;
                warn(u"[%1] Request failed %2: %3"_s.arg(label, tally, error.message()));
                renewalFailed = true;
                if (!mayRetry)
                    throw;
                lastError = std::current_exception();
            }
            throwIfAbandoned(self, cancellation);
        } else if (answer && answer->status == 429) {
            // Rate limiting is retried whatever the method: the server did not act on the request.
            warn(u"[%1] HTTP 429 rate limited %2"_s.arg(label, tally));
            if (attempt == maxAttempts - 1)
                co_return *answer;
        } else if (answer && answer->status >= 200 && answer->status <= 499) {
            co_return *answer;
        } else if (answer) {
            const QString preview = utf8Preview(answer->body).value_or(u"<binary>"_s);
            warn(u"[%1] HTTP %2 %3: %4"_s.arg(label, QString::number(answer->status), tally,
                                              preview));
            RetryError error = RetryError::serverError(answer->status, preview);
            if (!mayRetry)
                throw error;
            lastError = std::make_exception_ptr(error);
        }

        if (attempt >= maxAttempts - 1) {
            if (lastError)
                std::rethrow_exception(lastError);
            throw RetryError::serverError(0, u"All %1 attempts exhausted"_s.arg(maxAttempts));
        }
        const bool slept = co_await m_clock.sleep(backoff(attempt, m_random), cancellation);
        if (!slept)
            throw HttpError::cancelled();
        throwIfAbandoned(self, cancellation);
    }
}

QCoro::Task<HttpResponse> ServerRetry::retryWithRenewedToken(HttpRequest request,
                                                             HttpResponse response, QString label)
{
    const QPointer<ServerRetry> self(this);
    std::optional<QString> refused;
    if (request.headers.contains("Authorization"))
        refused = QString::fromUtf8(request.headers.value("Authorization"));
    const std::optional<QString> token = co_await m_tokens.renewedToken(refused);
    throwIfAbandoned(self, request.cancellation);
    if (!token)
        co_return response;

    const QString name = label.isEmpty() ? request.url.path() : label;
    warn(u"[%1] HTTP %2 — retrying with a renewed token: %3"_s.arg(
        name, QString::number(response.status), utf8Preview(response.body).value_or(QString())));
    request.headers.set("Authorization", bearer(*token));
    co_return co_await platform::Http::send(std::move(request));
}

bool ServerRetry::isBearerRequestToServer(const HttpRequest &request) const
{
    if (!request.headers.contains("Authorization")
        || !request.headers.value("Authorization").startsWith("Bearer "))
        return false;
    const QString host = request.url.host();
    const QString backendHost = m_backendBaseUrl().host();
    if (host.isEmpty() || backendHost.isEmpty())
        return false;
    return host.compare(backendHost, Qt::CaseInsensitive) == 0;
}

bool ServerRetry::shouldRenewToken(const HttpRequest &request, const HttpResponse &response) const
{
    if (!isBearerRequestToServer(request))
        return false;
    return response.status == 401
        || (response.status == 403
            && response.headers.value("X-Kivo-Error-Code") == "stale_household_claim");
}

bool ServerRetry::isCancellation(const std::exception &error)
{
    const auto *httpError = dynamic_cast<const HttpError *>(&error);
    return httpError && httpError->kind() == HttpError::Kind::cancelled;
}

bool ServerRetry::isCancellation(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isCancellation(e);
    } catch (...) {
        return false;
    }
}

ServerRetry::RetryError::RetryError(Kind kind, const QString &description)
    : BackendError(description)
    , m_kind(kind)
{ }

ServerRetry::RetryError ServerRetry::RetryError::serverError(int statusCode, const QString &body)
{
    RetryError error(Kind::serverError,
                     u"Server error (HTTP %1): %2"_s.arg(QString::number(statusCode), body));
    error.m_statusCode = statusCode;
    error.m_body = body;
    return error;
}

ServerRetry::RetryError ServerRetry::RetryError::testHostBlocked(const QString &label)
{
    const QString shown = label.isEmpty() ? u"unlabelled request"_s : label;
    RetryError error(Kind::testHostBlocked,
                     u"Request refused: this is a test host, not the app (%1)"_s.arg(shown));
    error.m_label = label;
    return error;
}

ServerRetry::RetryError ServerRetry::RetryError::networkUnavailable()
{
    return RetryError(Kind::networkUnavailable, u"Network unavailable — request skipped"_s);
}

} // namespace kivora
