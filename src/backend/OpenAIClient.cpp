#include "backend/OpenAIClient.h"

#include "backend/AnalyticsManager.h"
#include "backend/AuthTokenManager.h"
#include "backend/BackendUrl.h"
#include "backend/BearerTokenSource.h"
#include "backend/ServerRetry.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/text/StrictParsing.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/Random.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

namespace {

constexpr auto kSubmitPath = u"v1/renamer/openai/chat_async";

bool isRetryableStatus(int status)
{
    return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

// Errors a repeat cannot mend: they end the submission at once.
bool endsSubmissionAtOnce(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OpenAIError &e) {
        switch (e.kind()) {
        case OpenAIError::Kind::authRejected:
        case OpenAIError::Kind::dailyLimitReached:
            return true;
        case OpenAIError::Kind::requestFailed:
            return e.status() && !isRetryableStatus(*e.status());
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

} // namespace

// Found by argument-dependent lookup, so it lives in the type's namespace.
void fromJson(const json::Value &value, OpenAIClient::JobSubmitResponse &out)
{
    out.jobId = value.get<QString>(u"jobId");
    out.status = value.get<QString>(u"status");
}

OpenAIClient::OpenAIClient(QUrl baseUrl, QString clientID, QString appVersion,
                           Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_clientID(std::move(clientID))
    , m_appVersion(std::move(appVersion))
    , m_deps(std::move(dependencies))
{ }

OpenAIClient::OpenAIClient(QUrl baseUrl, QString clientID, QString appVersion, QObject *parent)
    : OpenAIClient(std::move(baseUrl), std::move(clientID), std::move(appVersion),
                   Dependencies {AuthTokenManager::shared(), ServerRetry::shared(),
                                 [] { return AnalyticsManager::shared().isEnabled(); },
                                 platform::Clock::system(), platform::Random::shared()},
                   parent)
{ }

bool OpenAIClient::isCircuitOpen()
{
    if (!m_circuitBreakerOpenUntil)
        return false;
    if (m_deps.clock.monotonicNow() >= *m_circuitBreakerOpenUntil) {
        m_circuitBreakerOpenUntil.reset();
        return false;
    }
    return true;
}

bool OpenAIClient::isAuthRejected()
{
    if (!m_authRejectedUntil)
        return false;
    if (m_deps.clock.monotonicNow() >= *m_authRejectedUntil) {
        m_authRejectedUntil.reset();
        return false;
    }
    return true;
}

void OpenAIClient::recordProxySuccess()
{
    m_consecutiveProxyFailures = 0;
    m_circuitBreakerOpenUntil.reset();
    m_authRejectedUntil.reset();
}

void OpenAIClient::recordProxyFailure()
{
    const int count = ++m_consecutiveProxyFailures;
    if (count < breakerThreshold)
        return;
    // Doubling from 30 s; past a count of 9 the shift would only be capped anyway.
    const int doublings = std::min(count - breakerThreshold, 4);
    const std::chrono::seconds cooldown =
        std::min<std::chrono::seconds>(breakerMaxCooldown, breakerBaseCooldown * (1 << doublings));
    m_circuitBreakerOpenUntil = m_deps.clock.monotonicNow() + cooldown;
    AppLogger::shared().warning(u"[AI.4] Service temporarily unavailable"_s);
}

std::chrono::milliseconds OpenAIClient::backoff(int attempt)
{
    const double base = std::min(5.0, 0.5 * std::pow(2.0, attempt - 1));
    const double seconds = base * m_deps.random.uniformClosed(1.0, 1.2);
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

QCoro::Task<OpenAIClient::JobSubmitResponse>
OpenAIClient::submitJob(OpenAIPromptRequest prompt, AIUseCaseKind kind,
                        platform::CancellationToken cancellation)
{
    const QPointer<OpenAIClient> self(this);

    platform::HttpRequest request;
    request.method = "POST";
    request.url = backendEndpoint(m_baseUrl, kSubmitPath);
    request.totalTimeout = submitTimeout;
    request.cancellation = cancellation;

    const std::optional<QString> token = co_await m_deps.tokens.validToken();
    if (!self || cancellation.isCancelled())
        throw platform::HttpError::cancelled();
    if (token)
        request.headers.set("Authorization", "Bearer " + token->toUtf8());
    request.headers.set("X-Kivo-Client-Id", m_clientID.toUtf8());
    request.headers.set("X-Kivo-Use-Case", aiUseCaseHeaderValue(kind).toUtf8());
    request.headers.set("X-Kivo-Analytics", m_deps.analyticsEnabled() ? "on" : "off");
    request.headers.set("Content-Type", "application/json");
    request.headers.set("Accept", "application/json");
    request.headers.set("User-Agent", "KivoAI/" + m_appVersion.toUtf8());
    request.body = QJsonDocument(prompt.toJson()).toJson(QJsonDocument::Compact);
    // One key for every attempt: the backend runs a repeated submission only once.
    request.headers.set("Idempotency-Key",
                        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8());

    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        std::chrono::milliseconds wait {0};
        try {
            platform::HttpResponse response = co_await platform::Http::send(request);
            if (!self || cancellation.isCancelled())
                throw platform::HttpError::cancelled();
            if (m_deps.retry.shouldRenewToken(request, response)) {
                response = co_await m_deps.retry.retryWithRenewedToken(request, response, {});
                if (!self || cancellation.isCancelled())
                    throw platform::HttpError::cancelled();
            }

            const int status = response.status;
            const QString body = text::decodeUtf8(response.body).value_or(QString());
            AppLogger &log = AppLogger::shared();
            if (status == 429 && body.contains(u"Daily job limit reached")) {
                throw OpenAIError::dailyLimitReached(body);
            } else if (status == 429 && body.contains(u"Too many active jobs")) {
                if (attempt >= submitAttempts)
                    throw OpenAIError::tooManyActiveJobs();
                log.warning(u"[AI.13] Job queue full, waiting"_s);
                wait = std::chrono::seconds(attempt);
            } else if (status == 429) {
                if (attempt >= submitAttempts)
                    throw OpenAIError::rateLimitExceeded();
                wait = backoff(attempt);
                log.warning(u"[AI.14] Rate limited, waiting"_s);
            } else if (status == 403) {
                log.error(u"[AI.15] AI service access denied, cooldown active"_s);
                m_authRejectedUntil = m_deps.clock.monotonicNow() + authRejectedCooldown;
                throw OpenAIError::authRejected();
            } else if (status == 502 || status == 503) {
                if (attempt >= submitAttempts)
                    throw OpenAIError::proxyBusy();
                wait = backoff(attempt);
                log.warning(u"[AI.16] Service unavailable, retrying"_s);
            } else if (status < 200 || status > 299) {
                log.error(u"Job submission failed with HTTP %1. Body: %2"_s.arg(
                    QString::number(status), body.left(300)));
                throw OpenAIError::requestFailed(u"HTTP %1"_s.arg(status), status);
            } else {
                co_return json::decode<JobSubmitResponse>(
                    response.body, {.keys = json::KeyDecoding::convertFromSnakeCase});
            }
        } catch (...) {
            failure = std::current_exception();
        }

        if (failure) {
            if (!self || ServerRetry::isCancellation(failure))
                throw platform::HttpError::cancelled();
            if (endsSubmissionAtOnce(failure))
                std::rethrow_exception(failure);
            AppLogger::shared().warning(u"[AI.17] Job submission attempt failed"_s);
            if (attempt >= submitAttempts)
                std::rethrow_exception(failure);
            wait = backoff(attempt);
        }

        const bool slept = co_await m_deps.clock.sleep(wait, cancellation);
        if (!self || !slept || cancellation.isCancelled())
            throw platform::HttpError::cancelled();
    }
}

} // namespace kivora
