#include "backend/OpenAIError.h"

#include "backend/ServerRetry.h"
#include "core/Json.h"
#include "platform/Http.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// A status a server may answer differently on the next try.
bool isRetryableStatus(int status)
{
    return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

bool isOutageReason(const QString &lowered)
{
    for (const auto word :
         {u"502", u"503", u"504", u"bad gateway", u"service unavailable", u"gateway timeout"}) {
        if (lowered.contains(word))
            return true;
    }
    return false;
}

QJsonValue toJsonValue(const OpenAIPromptRequest::Value &value)
{
    return std::visit(
        [](const auto &v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, OpenAIPromptRequest::OptionalText>) {
                return v.value ? QJsonValue(*v.value) : QJsonValue(QJsonValue::Null);
            } else if constexpr (std::is_same_v<T, OpenAIPromptRequest::Texts>) {
                return QJsonArray::fromStringList(v.values);
            } else if constexpr (std::is_same_v<T, OpenAIPromptRequest::Ints>) {
                QJsonArray array;
                for (const qint64 n : v.values)
                    array.append(n);
                return array;
            } else {
                return v.value;
            }
        },
        value);
}

} // namespace

QString aiUseCaseHeaderValue(AIUseCaseKind kind)
{
    switch (kind) {
    case AIUseCaseKind::normalize:
        return u"normalize"_s;
    case AIUseCaseKind::edge:
        return u"edge"_s;
    case AIUseCaseKind::highlight:
        return u"highlight"_s;
    }
    return u"edge"_s;
}

QJsonObject OpenAIPromptRequest::toJson() const
{
    QJsonObject vars;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        vars.insert(it.key(), toJsonValue(it.value()));
    return QJsonObject {{u"template"_s, templateName}, {u"variables"_s, vars}};
}

OpenAIError::OpenAIError(Kind kind, QString message, std::optional<int> status)
    : BackendError(describe(kind, message))
    , m_kind(kind)
    , m_message(std::move(message))
    , m_status(status)
{ }

QString OpenAIError::describe(Kind kind, const QString &message)
{
    switch (kind) {
    case Kind::requestFailed:
        return u"Renaming service temporarily unavailable — will retry every 60 seconds"_s;
    case Kind::decodingFailed:
        if (message.contains(u"Re-Match") || message.contains(u"Manual Match"))
            return message;
        return u"Unexpected response from renaming service — try Re-Match or Manual Match"_s;
    case Kind::dailyLimitReached:
        return u"You've hit the daily processing limit — it resets at midnight UTC. Queued files "
               u"will process automatically."_s;
    case Kind::jobFailed: {
        const QString lowered = message.toLower();
        if (isOutageReason(lowered))
            return u"Renaming service temporarily unavailable"_s;
        if (lowered.contains(u"upstream error"))
            return u"AI processing error — please retry"_s;
        if (lowered.contains(u"length") || lowered.contains(u"truncated"))
            return u"Response was too large — try fewer files at once"_s;
        return u"Processing failed — please retry"_s;
    }
    case Kind::authRejected:
        return u"Renaming service is refusing requests for now — it will recover by itself"_s;
    case Kind::proxyBusy:
        return u"Renaming service is busy — will retry every 60 seconds"_s;
    case Kind::rateLimitExceeded:
        return u"Too many requests — please wait a moment"_s;
    case Kind::tooManyActiveJobs:
        return u"Processing queue is full — waiting for space"_s;
    case Kind::jobNotFound:
        return u"Processing request expired — please try again"_s;
    case Kind::jobTimedOut:
        return u"Request timed out — the service may be under heavy load"_s;
    }
    return u"Processing failed — please retry"_s;
}

OpenAIError OpenAIError::requestFailed(const QString &message, std::optional<int> status)
{
    return OpenAIError(Kind::requestFailed, message, status);
}

OpenAIError OpenAIError::decodingFailed(const QString &message)
{
    return OpenAIError(Kind::decodingFailed, message, std::nullopt);
}

OpenAIError OpenAIError::dailyLimitReached(const QString &message)
{
    return OpenAIError(Kind::dailyLimitReached, message, std::nullopt);
}

OpenAIError OpenAIError::jobFailed(const QString &reason)
{
    return OpenAIError(Kind::jobFailed, reason, std::nullopt);
}

OpenAIError OpenAIError::authRejected()
{
    return OpenAIError(Kind::authRejected, {}, std::nullopt);
}

OpenAIError OpenAIError::proxyBusy()
{
    return OpenAIError(Kind::proxyBusy, {}, std::nullopt);
}

OpenAIError OpenAIError::rateLimitExceeded()
{
    return OpenAIError(Kind::rateLimitExceeded, {}, std::nullopt);
}

OpenAIError OpenAIError::tooManyActiveJobs()
{
    return OpenAIError(Kind::tooManyActiveJobs, {}, std::nullopt);
}

OpenAIError OpenAIError::jobNotFound()
{
    return OpenAIError(Kind::jobNotFound, {}, std::nullopt);
}

OpenAIError OpenAIError::jobTimedOut()
{
    return OpenAIError(Kind::jobTimedOut, {}, std::nullopt);
}

bool OpenAIError::isTransientError(const std::exception_ptr &error)
{
    if (!error || ServerRetry::isCancellation(error))
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const platform::HttpError &) {
        return true; // not a cancellation: tested above
    } catch (const json::DecodingError &) {
        return true;
    } catch (const OpenAIError &e) {
        return e.kind() == Kind::requestFailed && (!e.status() || isRetryableStatus(*e.status()));
    } catch (...) {
        return false;
    }
}

bool OpenAIError::isServiceUnavailable(const OpenAIError &error)
{
    switch (error.kind()) {
    case Kind::requestFailed:
        return !error.status() || isRetryableStatus(*error.status());
    case Kind::proxyBusy:
    case Kind::jobTimedOut:
        return true;
    case Kind::jobFailed:
        return isOutageReason(error.message().toLower());
    default:
        return false;
    }
}

std::exception_ptr OpenAIError::errorAfterRetry(const std::exception_ptr &error,
                                                const std::optional<QString> &fileName)
{
    bool unusable = false;
    try {
        std::rethrow_exception(error);
    } catch (const json::DecodingError &) {
        unusable = true;
    } catch (const OpenAIError &e) {
        unusable = e.kind() == Kind::decodingFailed
            || (e.kind() == Kind::jobFailed && e.message().contains(u"length"));
    } catch (...) { }
    if (!unusable)
        return error;
    const QString name = fileName.value_or(u"this file"_s);
    return std::make_exception_ptr(decodingFailed(
        u"AI could not process '%1' after retry. Use 'Re-Match' or 'Manual Match' to rename it."_s
            .arg(name)));
}

} // namespace kivora
