#pragma once

#include "backend/BackendError.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <variant>

namespace kivora {

// Which family of AI questions a job belongs to; the backend meters and routes them by it.
enum class AIUseCaseKind { normalize, edge, highlight };

// The text of a kind, as sent in the "X-Kivo-Use-Case" header and written in log texts.
QString aiUseCaseHeaderValue(AIUseCaseKind kind);

// The body of every AI job submission: the name of a prompt template that lives on the backend
// and the values to fill it with. The prompts themselves never leave the backend.
struct OpenAIPromptRequest
{
    struct OptionalText
    {
        std::optional<QString> value;
        bool operator==(const OptionalText &) const = default;
    };
    struct Texts
    {
        QStringList values;
        bool operator==(const Texts &) const = default;
    };
    struct Ints
    {
        QList<qint64> values;
        bool operator==(const Ints &) const = default;
    };
    struct Count
    {
        qint64 value = 0;
        bool operator==(const Count &) const = default;
    };
    // One template variable: a string, a string or null, an array of strings, an array of
    // integers, or an integer.
    using Value = std::variant<QString, OptionalText, Texts, Ints, Count>;

    QString templateName;
    QMap<QString, Value> variables;

    bool operator==(const OpenAIPromptRequest &) const = default;

    // {"template": ..., "variables": {...}}
    [[nodiscard]] QJsonObject toJson() const;
};

// Every way an AI job can fail, with the sentence the rename views show for it.
class OpenAIError : public BackendError
{
public:
    enum class Kind {
        requestFailed, // message(), status(): none when no HTTP answer came
        decodingFailed, // message()
        dailyLimitReached, // message(): the backend's answer
        jobFailed, // message(): the reason
        authRejected,
        proxyBusy,
        rateLimitExceeded,
        tooManyActiveJobs,
        jobNotFound,
        jobTimedOut,
    };

    static OpenAIError requestFailed(const QString &message, std::optional<int> status);
    static OpenAIError decodingFailed(const QString &message);
    static OpenAIError dailyLimitReached(const QString &message);
    static OpenAIError jobFailed(const QString &reason);
    static OpenAIError authRejected();
    static OpenAIError proxyBusy();
    static OpenAIError rateLimitExceeded();
    static OpenAIError tooManyActiveJobs();
    static OpenAIError jobNotFound();
    static OpenAIError jobTimedOut();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] std::optional<int> status() const { return m_status; }
    // The user text (the same as userMessage()).
    [[nodiscard]] const QString &errorDescription() const { return userMessage(); }

    // Whether a failed status poll may be repeated: a transfer failure other than a
    // cancellation, an unreadable answer, or a request failure that a server may get over.
    [[nodiscard]] static bool isTransientError(const std::exception_ptr &error);
    // Whether the failure means the AI service is down or overloaded, as opposed to a refusal
    // or a fault of this one request.
    [[nodiscard]] static bool isServiceUnavailable(const OpenAIError &error);
    // The error to report for a file whose answer stayed unusable after its last retry: an
    // unreadable or truncated answer becomes a hint to match the file by hand.
    [[nodiscard]] static std::exception_ptr errorAfterRetry(const std::exception_ptr &error,
                                                            const std::optional<QString> &fileName);

private:
    OpenAIError(Kind kind, QString message, std::optional<int> status);
    static QString describe(Kind kind, const QString &message);

    Kind m_kind;
    QString m_message;
    std::optional<int> m_status;
};

} // namespace kivora
