#pragma once

#include "backend/NetworkMonitor.h"
#include "core/Json.h"
#include "platform/Http.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kivora {

// The outcome of a backend health check, with the sentence shown to the user.
struct HealthCheck
{
    enum class Kind {
        ok, // 200 with {"status": "ok"}
        offline, // the machine has no usable connection
        timedOut, // no answer within the time-out
        unreachable, // any other transport failure
        unhealthy, // 200, but the body is unreadable or its status is not "ok"
        serverStatus, // any status other than 200: see status
    };
    Kind kind = Kind::ok;
    int status = 0; // the HTTP status, for serverStatus only

    static HealthCheck serverStatus(int status) { return {Kind::serverStatus, status}; }

    // Empty for Ok.
    [[nodiscard]] QString userMessage() const;
    // The case as the log names it: "unhealthy", "serverStatus(503)".
    [[nodiscard]] QString description() const;

    bool operator==(const HealthCheck &) const = default;
};

// The backend's answer to a health check. Only `status` decides the outcome, but every field
// must have its type: a wrongly typed one makes the body unreadable.
struct HealthResponse
{
    struct Models
    {
        std::optional<QString> classify;
        std::optional<QString> normalize;
        std::optional<QString> edge;
        bool operator==(const Models &) const = default;
    };
    struct MaxTokens
    {
        std::optional<qint64> classify;
        std::optional<qint64> normalize;
        std::optional<qint64> edge;
        bool operator==(const MaxTokens &) const = default;
    };
    struct ConsumerPolicy
    {
        std::optional<bool> forceJsonMode;
        std::optional<QString> defaultUseCase;
        std::optional<Models> models;
        std::optional<MaxTokens> maxTokens;
        bool operator==(const ConsumerPolicy &) const = default;
    };

    QString status;
    std::optional<QString> version;
    std::optional<QString> database;
    std::optional<qint64> dbWriteQueueDepth;
    std::optional<qint64> tpmLimit;
    std::optional<qint64> tpmTarget;
    std::optional<qint64> openaiMaxInFlight;
    std::optional<qint64> jobWorkers;
    std::optional<qint64> queueSize;
    std::optional<qint64> queueMaxsize;
    std::optional<qint64> dailyJobLimit;
    std::optional<ConsumerPolicy> consumerPolicy;

    bool operator==(const HealthResponse &) const = default;
};

void fromJson(const json::Value &value, HealthResponse &out);
void fromJson(const json::Value &value, HealthResponse::ConsumerPolicy &out);
void fromJson(const json::Value &value, HealthResponse::Models &out);
void fromJson(const json::Value &value, HealthResponse::MaxTokens &out);

// Asks the program's own backend whether it is up: one GET of "health", without a token or
// any identity. Keeps no state; overlapping checks are independent requests.
class ProxyClient
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout {5000};

    // The configured backend, with the shared network monitor.
    ProxyClient();
    // `network`, when given, tells a transport failure while the machine is offline apart from an
    // unreachable server. `timeout` bounds the whole check.
    explicit ProxyClient(const QUrl &backendBaseUrl, NetworkMonitor *network = nullptr,
                         std::chrono::milliseconds timeout = defaultTimeout);

    // Never throws. Logs every outcome other than Ok.
    QCoro::Task<HealthCheck> checkHealth() const;

    // The whole decision, without a network: for an answer, and for a request that got none.
    // `machineOnline` false makes every transport failure Offline.
    static HealthCheck classifyHealth(const platform::HttpResponse &response);
    static HealthCheck classifyHealth(const platform::HttpError &error, bool machineOnline = true);

private:
    QUrl m_healthUrl;
    QPointer<NetworkMonitor> m_network;
    std::chrono::milliseconds m_timeout;
};

} // namespace kivora
