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
#include <QTextBoundaryFinder>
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

// Whether a cool-down ending at `until` still runs; one that has ended is forgotten.
bool isRunning(std::optional<std::chrono::nanoseconds> &until, std::chrono::nanoseconds now)
{
    if (until && now >= *until)
        until.reset();
    return until.has_value();
}

bool isUsableJobId(const QString &jobId)
{
    return !jobId.isEmpty() && jobId != u"." && jobId != u"..";
}

QString lastCharacters(const QByteArray &data, qsizetype count, const QString &ifNotText)
{
    const std::optional<QString> text = text::decodeUtf8(data);
    return text ? text->right(count) : ifNotText;
}

// Sends `request`; an answer that refuses its bearer token is sent once more with a renewed one.
QCoro::Task<platform::HttpResponse> sendRenewingOnce(platform::HttpRequest request,
                                                     QPointer<ServerRetry> retry)
{
    platform::HttpResponse response = co_await platform::Http::send(request);
    if (retry && retry->shouldRenewToken(request, response))
        response = co_await retry->retryWithRenewedToken(request, response, {});
    co_return response;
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
    // The id becomes a path segment of every later request: one that cannot name a job in a
    // path makes the answer unusable.
    if (!isUsableJobId(out.jobId))
        throw value.dataCorrupted(u"jobId", u"Not a usable job id"_s);
}

constexpr auto jsonRawValues(OpenAIClient::JobStatus)
{
    using S = OpenAIClient::JobStatus;
    return std::array {
        json::RawValue {S::queued, u"queued"}, json::RawValue {S::running, u"running"},
        json::RawValue {S::succeeded, u"succeeded"}, json::RawValue {S::failed, u"failed"},
        json::RawValue {S::canceled, u"canceled"}};
}

void fromJson(const json::Value &value, OpenAIClient::Message &out)
{
    out.role = value.get<QString>(u"role");
    out.content = value.getIfPresent<QString>(u"content");
}

void fromJson(const json::Value &value, OpenAIClient::Choice &out)
{
    out.message = value.getIfPresent<OpenAIClient::Message>(u"message");
    out.finishReason = value.getIfPresent<QString>(u"finishReason");
}

void fromJson(const json::Value &value, OpenAIClient::ChatResponse &out)
{
    out.choices = value.getIfPresent<QList<OpenAIClient::Choice>>(u"choices");
}

void fromJson(const json::Value &value, OpenAIClient::OpenAIErrorDetail &out)
{
    out.message = value.getIfPresent<QString>(u"message");
}

void fromJson(const json::Value &value, OpenAIClient::OpenAIErrorPayload &out)
{
    out.error = value.getIfPresent<OpenAIClient::OpenAIErrorDetail>(u"error");
}

void fromJson(const json::Value &value, OpenAIClient::ResponseJsonUnion &out)
{
    // Each reading on its own: a part of the wrong shape spoils only its own reading.
    try {
        out.chat = value.as<OpenAIClient::ChatResponse>();
    } catch (const json::DecodingError &) {
        out.chat.reset();
    }
    try {
        out.error = value.as<OpenAIClient::OpenAIErrorPayload>();
    } catch (const json::DecodingError &) {
        out.error.reset();
    }
}

void fromJson(const json::Value &value, OpenAIClient::JobStatusResponse &out)
{
    out.jobId = value.get<QString>(u"jobId");
    out.status = value.get<OpenAIClient::JobStatus>(u"status");
    out.errorMessage = value.getIfPresent<QString>(u"errorMessage");
    out.responseJson = value.getIfPresent<OpenAIClient::ResponseJsonUnion>(u"responseJson");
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
    return isRunning(m_circuitBreakerOpenUntil, m_deps.clock.monotonicNow());
}

bool OpenAIClient::isAuthRejected()
{
    return isRunning(m_authRejectedUntil, m_deps.clock.monotonicNow());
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

    const QPointer<ServerRetry> retry(&m_deps.retry);
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        std::chrono::milliseconds wait {0};
        try {
            const platform::HttpResponse response = co_await sendRenewingOnce(request, retry);
            if (!self || cancellation.isCancelled())
                throw platform::HttpError::cancelled();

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

QUrl OpenAIClient::jobUrl(const QString &jobId, QStringView action) const
{
    if (!isUsableJobId(jobId))
        throw OpenAIError::jobNotFound();
    // One segment whatever the id holds: a "/" or "?" from the server must not steer the request.
    QString path = u"v1/renamer/jobs/"_s + QString::fromLatin1(QUrl::toPercentEncoding(jobId));
    if (!action.isEmpty())
        path += u'/' + action.toString();
    return backendEndpoint(m_baseUrl, path);
}

std::chrono::milliseconds OpenAIClient::jittered(std::chrono::milliseconds interval)
{
    const double factor = m_deps.random.uniformClosed(0.8, 1.2);
    return std::chrono::milliseconds(std::llround(double(interval.count()) * factor));
}

QCoro::Task<platform::HttpRequest> OpenAIClient::makeJobRequest(QUrl url)
{
    BearerTokenSource &tokens = m_deps.tokens;
    const QByteArray userAgent = "KivoAI/" + m_appVersion.toUtf8();

    platform::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.totalTimeout = pollTimeout;
    const std::optional<QString> token = co_await tokens.validToken();
    if (token)
        request.headers.set("Authorization", "Bearer " + token->toUtf8());
    request.headers.set("Accept", "application/json");
    request.headers.set("User-Agent", userAgent);
    co_return request;
}

QCoro::Task<OpenAIClient::JobStatusResponse>
OpenAIClient::fetchJobStatus(QString jobId, platform::CancellationToken cancellation)
{
    const QPointer<OpenAIClient> self(this);
    platform::HttpRequest request = co_await makeJobRequest(jobUrl(jobId));
    if (!self || cancellation.isCancelled())
        throw platform::HttpError::cancelled();
    request.cancellation = cancellation;

    const QPointer<ServerRetry> retry(&m_deps.retry);
    const platform::HttpResponse response = co_await sendRenewingOnce(request, retry);
    if (!self || cancellation.isCancelled())
        throw platform::HttpError::cancelled();

    if (response.status == 404)
        throw OpenAIError::jobNotFound();
    if (!response.isSuccess()) {
        AppLogger::shared().error(u"Job poll failed with HTTP %1. Body: %2"_s.arg(
            QString::number(response.status),
            text::decodeUtf8(response.body).value_or(QString()).left(300)));
        throw OpenAIError::requestFailed(u"HTTP %1"_s.arg(response.status), response.status);
    }
    try {
        co_return json::decode<JobStatusResponse>(
            response.body, {.keys = json::KeyDecoding::convertFromSnakeCase});
    } catch (const json::DecodingError &error) {
        AppLogger::shared().error(
            u"Failed to decode JobStatusResponse for job %1. Raw (last 500): ...%2. Error: %3"_s
                .arg(jobId, lastCharacters(response.body, 500, u"non-UTF8"_s),
                     QString::fromUtf8(error.what())));
        throw;
    }
}

QCoro::Task<OpenAIClient::JobStatusResponse>
OpenAIClient::pollUntilDone(QString jobId, platform::CancellationToken cancellation)
{
    const QPointer<OpenAIClient> self(this);
    platform::Clock &clock = m_deps.clock;
    const auto started = clock.monotonicNow();
    const auto limitPassed = [&clock, started] {
        return clock.monotonicNow() - started >= pollLimit;
    };
    std::chrono::milliseconds interval = firstPollInterval;
    int failures = 0;

    if (limitPassed())
        throw OpenAIError::jobTimedOut();
    while (true) {
        const bool slept = co_await clock.sleep(jittered(interval), cancellation);
        if (!self || !slept || cancellation.isCancelled())
            throw platform::HttpError::cancelled();

        std::exception_ptr failure;
        std::optional<JobStatusResponse> status;
        try {
            status = co_await fetchJobStatus(jobId, cancellation);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            throw platform::HttpError::cancelled();

        if (status) {
            switch (status->status) {
            case JobStatus::succeeded:
                co_return *status;
            case JobStatus::failed:
            case JobStatus::canceled: {
                QStringList parts;
                if (status->errorMessage)
                    parts.append(*status->errorMessage);
                if (status->responseJson && status->responseJson->error
                    && status->responseJson->error->error
                    && status->responseJson->error->error->message)
                    parts.append(*status->responseJson->error->error->message);
                QString reason = parts.join(u": "_s);
                if (reason.isEmpty())
                    reason = u"Job failed with no error message."_s;
                throw OpenAIError::jobFailed(reason);
            }
            case JobStatus::queued:
            case JobStatus::running:
                if (limitPassed())
                    throw OpenAIError::jobTimedOut();
                failures = 0;
                break;
            }
        } else {
            if (!OpenAIError::isTransientError(failure) || failures >= toleratedPollFailures)
                std::rethrow_exception(failure);
            AppLogger::shared().warning(
                u"Job poll failed (%1/%2), the job may still be running, polling again"_s.arg(
                    QString::number(failures + 1), QString::number(toleratedPollFailures + 1)));
            if (limitPassed())
                throw OpenAIError::jobTimedOut();
            ++failures;
        }
        interval =
            std::min(longestPollInterval,
                     std::chrono::milliseconds(std::llround(double(interval.count()) * 1.5)));
    }
}

QCoro::Task<OpenAIClient::JobStatusResponse>
OpenAIClient::pollJob(QString jobId, platform::CancellationToken cancellation)
{
    const QPointer<OpenAIClient> self(this);
    std::exception_ptr failure;
    try {
        co_return co_await pollUntilDone(jobId, cancellation);
    } catch (...) {
        failure = std::current_exception();
    }

    bool abandoned = ServerRetry::isCancellation(failure) || OpenAIError::isTransientError(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const OpenAIError &error) {
        abandoned = abandoned || error.kind() == OpenAIError::Kind::jobTimedOut;
    } catch (...) { }
    if (abandoned && self)
        co_await cancelJob(jobId);
    std::rethrow_exception(failure);
}

QCoro::Task<> OpenAIClient::cancelJob(QString jobId)
{
    QUrl url;
    try {
        url = jobUrl(jobId, u"cancel");
    } catch (const OpenAIError &) {
        co_return;
    }
    // Everything the request needs is taken now: the client may go away while it is sent.
    const QPointer<ServerRetry> retry(&m_deps.retry);
    platform::HttpRequest request = co_await makeJobRequest(url);
    request.method = "POST";
    request.totalTimeout = cancelTimeout;
    try {
        co_await sendRenewingOnce(request, retry);
    } catch (...) {
        // Nothing to do about a cancel that failed: the backend ends the job on its own.
    }
}

void OpenAIClient::logDecodingFailure(const std::exception &error, const QByteArray &data,
                                      const QString &typeName)
{
    AppLogger::shared().error(
        u"Failed to decode %1. Raw JSON (last 200 chars): ...%2. Error: %3"_s.arg(
            typeName, lastCharacters(data, 200, u"Invalid UTF-8 data"_s),
            QString::fromUtf8(error.what())));
}

QCoro::Task<OpenAIClient::UseCaseAnswer>
OpenAIClient::runUseCase(QString templateName, QMap<QString, OpenAIPromptRequest::Value> variables,
                         AIUseCaseKind kind, platform::CancellationToken cancellation)
{
    // An open breaker or a running cool-down refuses before a slot, a token or a connection.
    if (isCircuitOpen())
        throw OpenAIError::proxyBusy();
    if (isAuthRejected())
        throw OpenAIError::authRejected();

    const QPointer<OpenAIClient> self(this);
    const bool admitted = co_await m_semaphore.wait(cancellation);
    if (!self || !admitted)
        throw platform::HttpError::cancelled();

    const QString kindText = aiUseCaseHeaderValue(kind);
    std::exception_ptr failure;
    UseCaseAnswer answer;
    try {
        OpenAIPromptRequest request;
        request.templateName = templateName;
        request.variables = variables;
        const JobSubmitResponse submitted = co_await submitJob(request, kind, cancellation);
        if (!self)
            throw platform::HttpError::cancelled();
        const JobStatusResponse status = co_await pollJob(submitted.jobId, cancellation);
        if (!self)
            throw platform::HttpError::cancelled();

        if (!status.responseJson) {
            AppLogger::shared().warning(
                u"Job %1 succeeded but response_json was nil (proxy may have freed it). Treating "
                u"as transient failure for use case '%2'."_s.arg(status.jobId, kindText));
            throw json::DecodingError(json::DecodingError::Kind::dataCorrupted, {},
                                      u"Job succeeded but response_json was nil — proxy freed "
                                      u"the response before client polled it."_s);
        }
        const ResponseJsonUnion &union_ = *status.responseJson;
        if (!union_.chat) {
            if (union_.error && union_.error->error && union_.error->error->message)
                throw OpenAIError::jobFailed(u"Upstream error: "_s + *union_.error->error->message);
            AppLogger::shared().error(
                u"OpenAI response for use case '%1': responseJson present: true, chat: false, "
                u"error: %2"_s.arg(kindText, union_.error ? u"true"_s : u"false"_s));
            throw json::DecodingError(
                json::DecodingError::Kind::dataCorrupted, {},
                u"Job succeeded but the 'response_json' was in an unexpected format for use case "
                u"'%1'."_s.arg(kindText));
        }
        const std::optional<QList<Choice>> &choices = union_.chat->choices;
        const Choice *first = choices && !choices->isEmpty() ? &choices->first() : nullptr;
        if (!first || !first->message || !first->message->content
            || first->message->content->isEmpty()) {
            AppLogger::shared().error(u"[AI.3] AI response missing expected content"_s);
            throw json::DecodingError(
                json::DecodingError::Kind::valueNotFound, {},
                u"OpenAI response was missing the expected content for use case '%1'."_s.arg(
                    kindText));
        }
        answer = UseCaseAnswer {*first->message->content, first->finishReason};
    } catch (...) {
        failure = std::current_exception();
    }

    if (!self)
        throw platform::HttpError::cancelled();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const OpenAIError &error) {
            if (OpenAIError::isServiceUnavailable(error))
                recordProxyFailure();
        } catch (...) { }
        m_semaphore.signal();
        std::rethrow_exception(failure);
    }
    recordProxySuccess();
    m_semaphore.signal();
    co_return answer;
}

namespace {

bool isDecodingError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const json::DecodingError &) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isLengthFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OpenAIError &e) {
        return e.kind() == OpenAIError::Kind::jobFailed && e.message().contains(u"length");
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<QList<AINormalizationResult>>
OpenAIClient::classifyAndNormalize(QStringList fileNames, platform::CancellationToken cancellation)
{
    if (fileNames.isEmpty())
        co_return QList<AINormalizationResult>();

    const QPointer<OpenAIClient> self(this);
    std::exception_ptr failure;
    try {
        co_return co_await requestNormalizationBatch(fileNames, cancellation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        std::rethrow_exception(failure);
    if (isLengthFailure(failure))
        AppLogger::shared().warning(u"[AI.5] Combined AI response incomplete, retrying"_s);
    else if (isDecodingError(failure))
        AppLogger::shared().warning(u"[AI.5] Combined AI decode error, retrying"_s);
    else
        std::rethrow_exception(failure);
    co_return co_await splitAndRetry(fileNames, cancellation);
}

QCoro::Task<QList<AINormalizationResult>>
OpenAIClient::requestNormalizationBatch(QStringList fileNames,
                                        platform::CancellationToken cancellation)
{
    QMap<QString, OpenAIPromptRequest::Value> variables;
    variables.insert(u"filenames"_s, OpenAIPromptRequest::Texts {fileNames});
    const UseCaseAnswer answer = co_await runUseCase(u"classify_normalize"_s, variables,
                                                     AIUseCaseKind::normalize, cancellation);
    if (answer.finishReason == u"length"_s)
        throw OpenAIError::jobFailed(u"Model output truncated (finish_reason=length)."_s);
    // A QString always converts to UTF-8, so the conversion failure of the answer text
    // cannot happen here.
    const QByteArray data = answer.content.toUtf8();
    try {
        co_return json::decode<AINormalizationBatchResponse>(
            data, {.keys = json::KeyDecoding::convertFromSnakeCase})
            .results;
    } catch (const json::DecodingError &error) {
        logDecodingFailure(error, data, u"AINormalizationBatchResponse"_s);
        throw;
    }
}

QCoro::Task<QList<AINormalizationResult>>
OpenAIClient::splitAndRetry(QStringList fileNames, platform::CancellationToken cancellation)
{
    if (fileNames.size() >= 2) {
        const qsizetype half = fileNames.size() / 2;
        // One half after the other: a batch never holds more than one job slot.
        QList<AINormalizationResult> results =
            co_await classifyAndNormalize(fileNames.mid(0, half), cancellation);
        const QList<AINormalizationResult> rest =
            co_await classifyAndNormalize(fileNames.mid(half), cancellation);
        results.append(rest);
        co_return results;
    }

    AppLogger::shared().warning(u"[AI.6] Single-file AI processing failed, retrying"_s);
    std::exception_ptr failure;
    try {
        co_return co_await requestNormalizationBatch(fileNames, cancellation);
    } catch (...) {
        failure = std::current_exception();
    }
    AppLogger::shared().error(u"[AI.7] AI retry exhausted"_s);
    std::rethrow_exception(OpenAIError::errorAfterRetry(failure, fileNames.first()));
}

namespace {

struct ParsedInfoWire
{
    AICleanupResult info;
};

struct TieBreakerResponse
{
    qint64 selectedIndex = 0;
    QString confidence;
};

void fromJson(const json::Value &value, ParsedInfoWire &out)
{
    AICleanupResult &info = out.info;
    info.title = value.get<QString>(u"title");
    info.year = value.getIfPresent<QString>(u"year");
    info.type = value.get<QString>(u"type");
    info.season = value.getIfPresent<QString>(u"season");
    info.episode = value.getIfPresent<QString>(u"episode");
    info.episodeTitle = value.getIfPresent<QString>(u"episodeTitle");
    info.isSpecial = value.get<bool>(u"isSpecial");
    info.resolution = value.getIfPresent<QString>(u"resolution");
}

void fromJson(const json::Value &value, TieBreakerResponse &out)
{
    out.selectedIndex = value.get<qint64>(u"selectedIndex");
    out.confidence = value.get<QString>(u"confidence");
}

qsizetype perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString trimmed(QString text, bool quotes)
{
    const auto strip = [quotes](QChar c) {
        return c.isSpace() || (quotes && c == u'"');
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The title the model gave: the "title" of a JSON object, else the whole answer unquoted.
QString extractedTitle(const QString &content)
{
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8());
    const QJsonValue title = document.object().value(u"title"_s);
    if (document.isObject() && title.isString())
        return trimmed(title.toString(), false);
    return trimmed(content, true);
}

bool isUsableTitle(const QString &candidate, qsizetype limit)
{
    return !candidate.isEmpty() && perceivedLength(candidate) <= limit;
}

} // namespace

QCoro::Task<std::pair<OpenAIClient::OpenAIParsedInfo, QString>>
OpenAIClient::parseFilename(QString fileName, platform::CancellationToken cancellation)
{
    QMap<QString, OpenAIPromptRequest::Value> variables;
    variables.insert(u"filename"_s, fileName);
    const UseCaseAnswer answer =
        co_await runUseCase(u"legacy_parse"_s, variables, AIUseCaseKind::edge, cancellation);
    const QByteArray data = answer.content.toUtf8();
    try {
        const auto wire =
            json::decode<ParsedInfoWire>(data, {.keys = json::KeyDecoding::convertFromSnakeCase});
        co_return std::pair(wire.info, answer.content);
    } catch (const json::DecodingError &error) {
        logDecodingFailure(error, data, u"OpenAIParsedInfo"_s);
        throw;
    }
}

QCoro::Task<OpenAIClient::TieBreakerResult>
OpenAIClient::breakTie(QString fileName, QString parsedTitle, QStringList candidates,
                       QList<qint64> candidateIDs, platform::CancellationToken cancellation)
{
    if (candidates.size() < 2 || candidateIDs.size() != candidates.size())
        throw OpenAIError::jobFailed(u"Invalid candidates for tie-breaker"_s);

    QMap<QString, OpenAIPromptRequest::Value> variables;
    variables.insert(u"filename"_s, fileName);
    variables.insert(u"parsed_title"_s, parsedTitle);
    variables.insert(u"candidates"_s, OpenAIPromptRequest::Texts {candidates});
    variables.insert(u"candidate_ids"_s, OpenAIPromptRequest::Ints {candidateIDs});
    const UseCaseAnswer answer =
        co_await runUseCase(u"tie_breaker"_s, variables, AIUseCaseKind::edge, cancellation);
    const QByteArray data = answer.content.toUtf8();

    TieBreakerResponse response;
    try {
        response = json::decode<TieBreakerResponse>(
            data, {.keys = json::KeyDecoding::convertFromSnakeCase});
    } catch (const json::DecodingError &error) {
        logDecodingFailure(error, data, u"TieBreakerResponse"_s);
        throw;
    }
    if (response.selectedIndex < 1 || response.selectedIndex > candidates.size()) {
        const OpenAIError error = OpenAIError::decodingFailed(
            u"AI returned invalid index: "_s + QString::number(response.selectedIndex));
        logDecodingFailure(error, data, u"TieBreakerResponse"_s);
        throw error;
    }
    AppLogger::shared().info(u"[AI.1] AI match selection completed"_s);
    co_return TieBreakerResult {candidateIDs.at(response.selectedIndex - 1), response.confidence};
}

QCoro::Task<QString> OpenAIClient::enrichMovieQuery(QString query,
                                                    platform::CancellationToken cancellation)
{
    QMap<QString, OpenAIPromptRequest::Value> variables;
    variables.insert(u"query"_s, query);
    const UseCaseAnswer answer =
        co_await runUseCase(u"movie_enrichment"_s, variables, AIUseCaseKind::edge, cancellation);
    const QString candidate = extractedTitle(answer.content);
    if (!isUsableTitle(candidate, enrichedTitleLimit)) {
        AppLogger::shared().warning(u"[AI.8] AI enrichment result invalid, using original"_s);
        co_return query;
    }
    AppLogger::shared().info(u"[AI.9] AI enrichment applied"_s);
    co_return candidate;
}

OpenAIPromptRequest OpenAIClient::titleCorrection(const QString &query, const QString &fileName,
                                                  const QString &mediaType)
{
    OpenAIPromptRequest request;
    request.templateName = u"title_correction"_s;
    request.variables.insert(u"query"_s, query);
    request.variables.insert(u"filename"_s, fileName);
    request.variables.insert(u"media_type"_s, mediaType);
    return request;
}

QCoro::Task<QString> OpenAIClient::correctTitle(QString query, QString fileName, QString mediaType,
                                                platform::CancellationToken cancellation)
{
    const OpenAIPromptRequest request = titleCorrection(query, fileName, mediaType);
    const UseCaseAnswer answer = co_await runUseCase(request.templateName, request.variables,
                                                     AIUseCaseKind::edge, cancellation);
    const QString candidate = extractedTitle(answer.content);
    if (!isUsableTitle(candidate, correctedTitleLimit)) {
        AppLogger::shared().warning(u"[AI.10] AI correction result invalid, using original"_s);
        co_return query;
    }
    AppLogger::shared().info(u"[AI.11] AI correction applied"_s);
    co_return candidate;
}

QCoro::Task<QString> OpenAIClient::expandAcronym(QString title, QString fileName,
                                                 platform::CancellationToken cancellation)
{
    QMap<QString, OpenAIPromptRequest::Value> variables;
    variables.insert(u"title"_s, title);
    variables.insert(u"filename"_s, fileName);
    const UseCaseAnswer answer =
        co_await runUseCase(u"acronym_expansion"_s, variables, AIUseCaseKind::edge, cancellation);
    const QString candidate = extractedTitle(answer.content);
    if (!isUsableTitle(candidate, correctedTitleLimit)) {
        AppLogger::shared().warning(u"[AI.12] AI expansion result invalid, using original"_s);
        co_return title;
    }
    if (candidate.toLower() != title.toLower())
        AppLogger::shared().debug(u"[AI.2] AI acronym expansion applied"_s);
    co_return candidate;
}

QCoro::Task<QString> OpenAIClient::dailyHighlightsSummary(QList<HighlightEntry> entries,
                                                          std::optional<QString> genre,
                                                          qint64 totalCount, QString serverName,
                                                          platform::CancellationToken cancellation)
{
    QStringList movies;
    QStringList series;
    for (const HighlightEntry &entry : entries) {
        QStringList &list = entry.mediaType.toLower().contains(u"movie") ? movies : series;
        if (list.size() < highlightNamesPerKind)
            list.append(entry.renamedFileName);
    }
    QMap<QString, OpenAIPromptRequest::Value> variables;
    variables.insert(u"movies"_s, OpenAIPromptRequest::Texts {movies});
    variables.insert(u"series"_s, OpenAIPromptRequest::Texts {series});
    variables.insert(u"genre"_s, OpenAIPromptRequest::OptionalText {genre});
    variables.insert(u"others_count"_s,
                     OpenAIPromptRequest::Count {std::max<qint64>(0, totalCount - entries.size())});
    variables.insert(u"server_name"_s, serverName);
    const UseCaseAnswer answer = co_await runUseCase(u"daily_highlight"_s, variables,
                                                     AIUseCaseKind::highlight, cancellation);

    const QJsonDocument document = QJsonDocument::fromJson(answer.content.toUtf8());
    const QString summary = trimmed(document.object().value(u"summary"_s).toString(), false);
    if (summary.isEmpty())
        throw OpenAIError::decodingFailed(u"Could not extract summary from AI response: "_s
                                          + answer.content.left(200));
    co_return summary;
}

} // namespace kivora
