#include "backend/ProxyClient.h"

#include "backend/BackendUrl.h"
#include "backend/ProxyConfiguration.h"
#include "core/AppLogger.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

using platform::HttpError;

QString HealthCheck::userMessage() const
{
    switch (kind) {
    case Kind::ok:
        return {};
    case Kind::offline:
        return u"This Mac is offline. Check your internet connection."_s;
    case Kind::timedOut:
        return u"The server took too long to answer."_s;
    case Kind::unreachable:
        return u"Couldn't reach the server. Check your network or VPN."_s;
    case Kind::unhealthy:
        return u"The server is up but reported a problem."_s;
    case Kind::serverStatus:
        return u"The server answered with an error (HTTP %1)."_s.arg(status);
    }
    return {};
}

QString HealthCheck::description() const
{
    switch (kind) {
    case Kind::ok:
        return u"ok"_s;
    case Kind::offline:
        return u"offline"_s;
    case Kind::timedOut:
        return u"timedOut"_s;
    case Kind::unreachable:
        return u"unreachable"_s;
    case Kind::unhealthy:
        return u"unhealthy"_s;
    case Kind::serverStatus:
        return u"serverStatus(%1)"_s.arg(status);
    }
    return {};
}

void fromJson(const json::Value &value, HealthResponse &out)
{
    out.status = value.get<QString>(u"status");
    out.version = value.getIfPresent<QString>(u"version");
    out.database = value.getIfPresent<QString>(u"database");
    out.dbWriteQueueDepth = value.getIfPresent<qint64>(u"dbWriteQueueDepth");
    out.tpmLimit = value.getIfPresent<qint64>(u"tpmLimit");
    out.tpmTarget = value.getIfPresent<qint64>(u"tpmTarget");
    out.openaiMaxInFlight = value.getIfPresent<qint64>(u"openaiMaxInFlight");
    out.jobWorkers = value.getIfPresent<qint64>(u"jobWorkers");
    out.queueSize = value.getIfPresent<qint64>(u"queueSize");
    out.queueMaxsize = value.getIfPresent<qint64>(u"queueMaxsize");
    out.dailyJobLimit = value.getIfPresent<qint64>(u"dailyJobLimit");
    out.consumerPolicy = value.getIfPresent<HealthResponse::ConsumerPolicy>(u"consumerPolicy");
}

void fromJson(const json::Value &value, HealthResponse::ConsumerPolicy &out)
{
    out.forceJsonMode = value.getIfPresent<bool>(u"forceJsonMode");
    out.defaultUseCase = value.getIfPresent<QString>(u"defaultUseCase");
    out.models = value.getIfPresent<HealthResponse::Models>(u"models");
    out.maxTokens = value.getIfPresent<HealthResponse::MaxTokens>(u"maxTokens");
}

void fromJson(const json::Value &value, HealthResponse::Models &out)
{
    out.classify = value.getIfPresent<QString>(u"classify");
    out.normalize = value.getIfPresent<QString>(u"normalize");
    out.edge = value.getIfPresent<QString>(u"edge");
}

void fromJson(const json::Value &value, HealthResponse::MaxTokens &out)
{
    out.classify = value.getIfPresent<qint64>(u"classify");
    out.normalize = value.getIfPresent<qint64>(u"normalize");
    out.edge = value.getIfPresent<qint64>(u"edge");
}

ProxyClient::ProxyClient()
    : ProxyClient(ProxyConfiguration::baseURL(), &NetworkMonitor::shared())
{ }

ProxyClient::ProxyClient(const QUrl &backendBaseUrl, NetworkMonitor *network,
                         std::chrono::milliseconds timeout)
    : m_healthUrl(backendEndpoint(backendBaseUrl, u"health"))
    , m_network(network)
    , m_timeout(timeout)
{ }

QCoro::Task<HealthCheck> ProxyClient::checkHealth() const
{
    platform::HttpRequest request;
    request.url = m_healthUrl;
    // The check's time-out bounds the whole exchange, so a server that trickles its answer is
    // told apart as slow within about that time.
    request.totalTimeout = m_timeout;
    const QPointer<NetworkMonitor> network = m_network;

    std::optional<platform::HttpResponse> response;
    std::optional<HttpError> failure;
    try {
        response = co_await platform::Http::send(std::move(request));
    } catch (const HttpError &error) {
        failure = error;
    }

    if (failure) {
        AppLogger::shared().warning(u"Service health check failed: %1"_s.arg(failure->message()));
        co_return classifyHealth(*failure, !network || network->isConnected());
    }
    const HealthCheck result = classifyHealth(*response);
    if (result.kind != HealthCheck::Kind::ok)
        AppLogger::shared().warning(u"Service health check failed: %1"_s.arg(result.description()));
    co_return result;
}

HealthCheck ProxyClient::classifyHealth(const platform::HttpResponse &response)
{
    if (response.status != 200)
        return HealthCheck::serverStatus(response.status);
    try {
        const auto health = json::decode<HealthResponse>(
            response.body, {.keys = json::KeyDecoding::convertFromSnakeCase});
        return {health.status == u"ok"_s ? HealthCheck::Kind::ok : HealthCheck::Kind::unhealthy};
    } catch (const json::DecodingError &) {
        // The server answered, so it is up; what it said cannot be read.
        return {HealthCheck::Kind::unhealthy};
    }
}

HealthCheck ProxyClient::classifyHealth(const HttpError &error, bool machineOnline)
{
    if (error.kind() == HttpError::Kind::timedOut)
        return {HealthCheck::Kind::timedOut};
    // Qt on Linux rarely names a missing network as such (a lost route shows up as a refused or
    // unresolvable connection), so the network monitor's verdict counts as well.
    switch (error.networkError()) {
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return {HealthCheck::Kind::offline};
    default:
        break;
    }
    if (!machineOnline && error.kind() == HttpError::Kind::transport)
        return {HealthCheck::Kind::offline};
    return {HealthCheck::Kind::unreachable};
}

} // namespace kivora
