#include "backend/BackendDataClient.h"

#include "backend/AuthTokenManager.h"
#include "backend/BackendUrl.h"
#include "backend/BearerTokenSource.h"
#include "backend/ProxyConfiguration.h"

#include <QJsonDocument>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

BackendDataClient::BackendDataClient()
    : BackendDataClient(&ProxyConfiguration::baseURL, AuthTokenManager::shared(),
                        ServerRetry::shared())
{ }

BackendDataClient::BackendDataClient(ServerRetry::BaseUrlSource baseUrl, BearerTokenSource &tokens,
                                     ServerRetry &retry)
    : m_baseUrl(std::move(baseUrl))
    , m_tokens(tokens)
    , m_retry(retry)
{ }

QCoro::Task<platform::HttpRequest>
BackendDataClient::makeRequest(QString path, QByteArray method,
                               platform::CancellationToken cancellation) const
{
    platform::HttpRequest request;
    request.method = method;
    request.url = backendEndpoint(m_baseUrl(), path);
    request.timeout = requestTimeout;
    request.totalTimeout = resourceTimeout;
    request.cancellation = std::move(cancellation);
    request.headers.set("Content-Type", "application/json");
    co_return co_await authorize(std::move(request));
}

std::optional<QUrl> BackendDataClient::makeURL(const QString &path,
                                               const QueryItems &queryItems) const
{
    const QUrl base = m_baseUrl();
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
        return std::nullopt;
    QUrl url = backendEndpoint(base, path);
    if (!queryItems.isEmpty()) {
        QUrlQuery query;
        query.setQueryItems(queryItems);
        url.setQuery(query);
    }
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<platform::HttpRequest>
BackendDataClient::makeQueryRequest(QUrl url, platform::CancellationToken cancellation) const
{
    platform::HttpRequest request;
    request.url = std::move(url);
    request.timeout = requestTimeout;
    request.totalTimeout = resourceTimeout;
    request.cancellation = std::move(cancellation);
    co_return co_await authorize(std::move(request));
}

QCoro::Task<platform::HttpRequest> BackendDataClient::authorize(platform::HttpRequest request) const
{
    const std::optional<QString> token = co_await m_tokens.validToken();
    if (request.cancellation.isCancelled())
        throw platform::HttpError::cancelled();
    // The runner knows a backend request that may need a renewed token by exactly this form.
    if (token)
        request.headers.set("Authorization", "Bearer " + token->toUtf8());
    co_return request;
}

void BackendDataClient::setJsonBody(platform::HttpRequest &request, const QJsonObject &body)
{
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QCoro::Task<platform::HttpResponse> BackendDataClient::send(platform::HttpRequest request,
                                                            QString label,
                                                            std::optional<bool> retryable) const
{
    return m_retry.perform(std::move(request), maxAttempts, std::move(label), retryable);
}

QString BackendDataClient::joinedUserIds(const QStringList &userIds)
{
    return userIds.join(u',');
}

BackendDataError::BackendDataError(const Texts &texts, Kind kind, int statusCode,
                                   const QString &path)
    : BackendError(kind == Kind::serverError
                       ? texts.serverError + QString::number(statusCode) + u')'
                       : (kind == Kind::invalidURL ? texts.invalidURL : texts.invalidResponse)
                           + path)
    , m_kind(kind)
    , m_statusCode(statusCode)
    , m_path(path)
{ }

} // namespace kivora
