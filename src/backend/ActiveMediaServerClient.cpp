#include "backend/ActiveMediaServerClient.h"

#include "backend/AuthTokenManager.h"
#include "backend/BackendUrl.h"
#include "backend/ProxyConfiguration.h"
#include "platform/Http.h"

#include <QJsonDocument>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr auto kPath = u"v1/household/media-server";
const QString kLabel = u"household/media-server"_s;

} // namespace

ActiveMediaServerClient::ActiveMediaServerClient()
    : ActiveMediaServerClient(&ProxyConfiguration::baseURL, AuthTokenManager::shared(),
                              ServerRetry::shared())
{ }

ActiveMediaServerClient::ActiveMediaServerClient(ServerRetry::BaseUrlSource backendBaseUrl,
                                                 BearerTokenSource &tokens, ServerRetry &retry)
    : m_backendBaseUrl(backendBaseUrl)
    , m_frame(std::move(backendBaseUrl), tokens, retry)
    , m_retry(retry)
{ }

QCoro::Task<ActiveMediaServer>
ActiveMediaServerClient::fetch(platform::CancellationToken cancellation) const
{
    co_return co_await send("GET", {}, std::move(cancellation));
}

QCoro::Task<ActiveMediaServer>
ActiveMediaServerClient::put(ActiveMediaServer value,
                             platform::CancellationToken cancellation) const
{
    const QByteArray body = QJsonDocument(value.wireObject()).toJson(QJsonDocument::Compact);
    co_return co_await send("PUT", body, std::move(cancellation));
}

QCoro::Task<ActiveMediaServer>
ActiveMediaServerClient::send(QByteArray method, QByteArray body,
                              platform::CancellationToken cancellation) const
{
    // Everything the request needs is taken now: the client may go away while it waits.
    const QPointer<ServerRetry> retry(&m_retry);
    const BackendDataClient frame = m_frame;

    platform::HttpRequest request;
    request.method = method;
    request.url = backendEndpoint(m_backendBaseUrl(), kPath);
    request.totalTimeout = requestTimeout;
    request.cancellation = cancellation;
    if (method == "PUT") {
        request.headers.set("Content-Type", "application/json");
        request.body = body;
    }

    request = co_await frame.authorize(std::move(request));

    platform::HttpResponse response = co_await platform::Http::send(request);
    if (!retry || cancellation.isCancelled())
        throw platform::HttpError::cancelled();
    if (retry->shouldRenewToken(request, response)) {
        response = co_await retry->retryWithRenewedToken(request, response, kLabel);
        if (cancellation.isCancelled())
            throw platform::HttpError::cancelled();
    }

    QJsonObject object;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        object = document.object();

    if (!response.isSuccess())
        throw Failure::http(response.status, object.value(u"detail"_s).toString());
    const QJsonValue active = object.value(u"active"_s);
    if (!active.isObject())
        throw Failure::invalidResponse();
    co_return ActiveMediaServer::fromWire(active.toObject());
}

ActiveMediaServerClient::Failure::Failure(Kind kind, const QString &description)
    : BackendError(description)
    , m_kind(kind)
{ }

ActiveMediaServerClient::Failure ActiveMediaServerClient::Failure::http(int status,
                                                                        const QString &detail)
{
    Failure failure(Kind::http,
                    u"The server answered %1 for the media server setting: %2"_s.arg(
                        QString::number(status), detail));
    failure.m_status = status;
    failure.m_detail = detail;
    return failure;
}

ActiveMediaServerClient::Failure ActiveMediaServerClient::Failure::invalidResponse()
{
    return Failure(Kind::invalidResponse, u"The server's media server setting could not be read"_s);
}

} // namespace kivora
