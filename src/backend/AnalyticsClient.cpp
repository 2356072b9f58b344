#include "backend/AnalyticsClient.h"

#include "backend/AuthTokenManager.h"
#include "backend/BackendUrl.h"
#include "backend/BearerTokenSource.h"
#include "backend/ProxyConfiguration.h"
#include "platform/Http.h"

#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const json::DecodeOptions kDecoding {.keys = json::KeyDecoding::convertFromSnakeCase};

} // namespace

AnalyticsClient::AnalyticsClient()
    : AnalyticsClient(ProxyConfiguration::baseURL(), AuthTokenManager::shared())
{ }

AnalyticsClient::AnalyticsClient(const QUrl &backendBaseUrl, BearerTokenSource &tokens,
                                 std::chrono::milliseconds timeout)
    : m_baseUrl(backendBaseUrl)
    , m_tokens(tokens)
    , m_timeout(timeout)
{ }

QCoro::Task<QByteArray> AnalyticsClient::fetch(QUrl url) const
{
    // These endpoints report on every client's use of the backend, so they are never asked
    // anonymously: without a token there is nothing to send.
    const std::optional<QString> token = co_await m_tokens.validToken();
    if (!token)
        throw AnalyticsError::requestFailed();

    platform::HttpRequest request;
    request.url = std::move(url);
    // However steadily the answer comes, the whole request ends within its time-out.
    request.totalTimeout = m_timeout;
    request.headers.set("Authorization", "Bearer " + token->toUtf8());
    const platform::HttpResponse response = co_await platform::Http::send(std::move(request));
    if (response.status != 200)
        throw AnalyticsError::requestFailed();
    co_return response.body;
}

template<class T>
QCoro::Task<T> AnalyticsClient::fetchDecoded(QString path) const
{
    const QByteArray body = co_await fetch(backendEndpoint(m_baseUrl, path));
    co_return json::decode<T>(body, kDecoding);
}

QCoro::Task<AnalyticsClient::OverviewStats> AnalyticsClient::fetchOverview() const
{
    return fetchDecoded<OverviewStats>(u"/api/analytics/overview"_s);
}

QCoro::Task<AnalyticsClient::RequestsChart> AnalyticsClient::fetchRequestsChart() const
{
    return fetchDecoded<RequestsChart>(u"/api/analytics/requests-chart"_s);
}

QCoro::Task<AnalyticsClient::TokensChart> AnalyticsClient::fetchTokensChart() const
{
    return fetchDecoded<TokensChart>(u"/api/analytics/tokens-chart"_s);
}

QCoro::Task<QList<AnalyticsClient::TopClient>> AnalyticsClient::fetchTopClients() const
{
    return fetchDecoded<QList<TopClient>>(u"/api/analytics/top-clients"_s);
}

QCoro::Task<QList<AnalyticsClient::RecentJob>> AnalyticsClient::fetchRecentJobs() const
{
    return fetchDecoded<QList<RecentJob>>(u"/api/analytics/recent-jobs"_s);
}

QCoro::Task<QList<AnalyticsClient::FileMatch>>
AnalyticsClient::fetchFileMatches(int limit, std::optional<QString> status,
                                  std::optional<QString> clientId,
                                  std::optional<QString> search) const
{
    QUrl url = backendEndpoint(m_baseUrl, u"/api/analytics/file-matches");
    if (!url.isValid())
        throw AnalyticsError::invalidUrl();
    QUrlQuery query;
    query.addQueryItem(u"limit"_s, QString::number(limit));
    if (status)
        query.addQueryItem(u"status"_s, *status);
    if (clientId)
        query.addQueryItem(u"client_id"_s, *clientId);
    if (search)
        query.addQueryItem(u"search"_s, *search);
    url.setQuery(query);
    if (!url.isValid())
        throw AnalyticsError::invalidUrl();

    const QByteArray body = co_await fetch(std::move(url));
    co_return json::decode<QList<FileMatch>>(body, kDecoding);
}

QCoro::Task<AnalyticsClient::FileMatchStats> AnalyticsClient::fetchFileMatchStats() const
{
    return fetchDecoded<FileMatchStats>(u"/api/analytics/file-match-stats"_s);
}

AnalyticsClient::AnalyticsError::AnalyticsError(Kind kind, const QString &description)
    : BackendError(description)
    , m_kind(kind)
{ }

AnalyticsClient::AnalyticsError AnalyticsClient::AnalyticsError::requestFailed()
{
    return AnalyticsError(Kind::requestFailed, u"Analytics request failed"_s);
}

AnalyticsClient::AnalyticsError AnalyticsClient::AnalyticsError::invalidUrl()
{
    return AnalyticsError(Kind::invalidURL, u"Invalid URL for analytics request"_s);
}

void fromJson(const json::Value &value, AnalyticsClient::OverviewStats &out)
{
    out.totalRequests = value.get<qint64>(u"totalRequests");
    out.totalJobs = value.get<qint64>(u"totalJobs");
    out.totalTokens = value.get<qint64>(u"totalTokens");
    out.successRate = value.get<double>(u"successRate");
    out.avgResponseTime = value.get<qint64>(u"avgResponseTime");
    out.activeClients = value.get<qint64>(u"activeClients");
    out.dbWriteQueueDepth = value.get<qint64>(u"dbWriteQueueDepth");
}

void fromJson(const json::Value &value, AnalyticsClient::Chart &out)
{
    out.labels = value.get<QStringList>(u"labels");
    out.data = value.get<QList<qint64>>(u"data");
}

void fromJson(const json::Value &value, AnalyticsClient::TopClient &out)
{
    out.clientId = value.get<QString>(u"clientId");
    out.totalRequests = value.get<qint64>(u"totalRequests");
    out.totalJobs = value.get<qint64>(u"totalJobs");
    out.totalTokens = value.get<qint64>(u"totalTokens");
    out.successRate = value.get<double>(u"successRate");
}

void fromJson(const json::Value &value, AnalyticsClient::RecentJob &out)
{
    out.id = value.get<QString>(u"id");
    out.clientId = value.get<QString>(u"clientId");
    out.useCase = value.get<QString>(u"useCase");
    out.status = value.get<QString>(u"status");
    out.estTokens = value.get<qint64>(u"estTokens");
    out.actualTotalTokens = value.getIfPresent<qint64>(u"actualTotalTokens");
    out.totalTimeMs = value.getIfPresent<double>(u"totalTimeMs");
}

void fromJson(const json::Value &value, AnalyticsClient::FileMatch &out)
{
    out.timestamp = value.get<double>(u"timestamp");
    out.jobId = value.get<QString>(u"jobId");
    out.clientId = value.get<QString>(u"clientId");
    out.useCase = value.get<QString>(u"useCase");
    out.originalFilename = value.get<QString>(u"originalFilename");
    out.category = value.getIfPresent<QString>(u"category");
    out.canonicalTitle = value.getIfPresent<QString>(u"canonicalTitle");
    out.year = value.getIfPresent<QString>(u"year");
    out.season = value.getIfPresent<qint64>(u"season");
    out.episodeStart = value.getIfPresent<qint64>(u"episodeStart");
    out.episodeEnd = value.getIfPresent<qint64>(u"episodeEnd");
    out.episodeTitle = value.getIfPresent<QString>(u"episodeTitle");
    out.confidence = value.getIfPresent<QString>(u"confidence");
    out.matchStatus = value.get<QString>(u"matchStatus");
    out.suggestedFilename = value.getIfPresent<QString>(u"suggestedFilename");
    out.errorMessage = value.getIfPresent<QString>(u"errorMessage");
}

void fromJson(const json::Value &value, AnalyticsClient::FileMatchStats &out)
{
    using Stats = AnalyticsClient::FileMatchStats;
    out.totalFiles = value.get<qint64>(u"totalFiles");
    out.matched = value.get<qint64>(u"matched");
    out.classified = value.get<qint64>(u"classified");
    out.unmatched = value.get<qint64>(u"unmatched");
    out.errors = value.get<qint64>(u"errors");
    out.lowConfidence = value.get<qint64>(u"lowConfidence");
    out.matchRate = value.get<double>(u"matchRate");
    out.categories = value.get<QList<Stats::CategoryCount>>(u"categories");
    out.hourly = value.get<QList<Stats::HourlyStats>>(u"hourly");
}

void fromJson(const json::Value &value, AnalyticsClient::FileMatchStats::CategoryCount &out)
{
    out.category = value.get<QString>(u"category");
    out.count = value.get<qint64>(u"count");
}

void fromJson(const json::Value &value, AnalyticsClient::FileMatchStats::HourlyStats &out)
{
    out.hour = value.get<qint64>(u"hour");
    out.total = value.get<qint64>(u"total");
    out.success = value.get<qint64>(u"success");
}

} // namespace kivora
