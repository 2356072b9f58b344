#pragma once

#include "backend/BackendError.h"
#include "core/Json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kivora {

class BearerTokenSource;

// Reads the backend's usage figures for every client: overall figures, request and token series,
// the busiest clients, recent AI jobs and file-match records. Read only; no state, no retry, no
// log. Every request carries the bearer token of the signed-in account: the answers cover other
// users' data, so the backend must be able to tell who asks.
//
// Each fetch throws AnalyticsError, platform::HttpError (transport failure, time-out) or
// json::DecodingError (a body that does not fit its model).
class AnalyticsClient
{
public:
    class AnalyticsError;

    static constexpr std::chrono::milliseconds requestTimeout {10000};

    struct OverviewStats
    {
        qint64 totalRequests = 0;
        qint64 totalJobs = 0;
        qint64 totalTokens = 0;
        double successRate = 0;
        qint64 avgResponseTime = 0;
        qint64 activeClients = 0;
        qint64 dbWriteQueueDepth = 0;
        bool operator==(const OverviewStats &) const = default;
    };

    // A time series: the n-th value belongs to the n-th label.
    struct Chart
    {
        QStringList labels;
        QList<qint64> data;
        bool operator==(const Chart &) const = default;
    };
    using RequestsChart = Chart;
    using TokensChart = Chart;

    struct TopClient
    {
        QString clientId;
        qint64 totalRequests = 0;
        qint64 totalJobs = 0;
        qint64 totalTokens = 0;
        double successRate = 0;
        bool operator==(const TopClient &) const = default;
    };

    struct RecentJob
    {
        QString id;
        QString clientId;
        QString useCase;
        QString status;
        qint64 estTokens = 0; // estimated
        std::optional<qint64> actualTotalTokens;
        std::optional<double> totalTimeMs;
        bool operator==(const RecentJob &) const = default;
    };

    struct FileMatch
    {
        double timestamp = 0;
        QString jobId;
        QString clientId;
        QString useCase;
        QString originalFilename;
        std::optional<QString> category;
        std::optional<QString> canonicalTitle;
        std::optional<QString> year;
        std::optional<qint64> season;
        std::optional<qint64> episodeStart;
        std::optional<qint64> episodeEnd;
        std::optional<QString> episodeTitle;
        std::optional<QString> confidence;
        QString matchStatus;
        std::optional<QString> suggestedFilename;
        std::optional<QString> errorMessage;
        bool operator==(const FileMatch &) const = default;
    };

    struct FileMatchStats
    {
        struct CategoryCount
        {
            QString category;
            qint64 count = 0;
            bool operator==(const CategoryCount &) const = default;
        };
        struct HourlyStats
        {
            qint64 hour = 0;
            qint64 total = 0;
            qint64 success = 0;
            bool operator==(const HourlyStats &) const = default;
        };

        qint64 totalFiles = 0;
        qint64 matched = 0;
        qint64 classified = 0;
        qint64 unmatched = 0;
        qint64 errors = 0;
        qint64 lowConfidence = 0;
        double matchRate = 0;
        QList<CategoryCount> categories;
        QList<HourlyStats> hourly;
        bool operator==(const FileMatchStats &) const = default;
    };

    // The configured backend, with the shared token manager.
    AnalyticsClient();
    // `tokens` must outlive the client. `timeout` bounds each request as a whole.
    AnalyticsClient(const QUrl &backendBaseUrl, BearerTokenSource &tokens,
                    std::chrono::milliseconds timeout = requestTimeout);

    QCoro::Task<OverviewStats> fetchOverview() const;
    QCoro::Task<RequestsChart> fetchRequestsChart() const;
    QCoro::Task<TokensChart> fetchTokensChart() const;
    QCoro::Task<QList<TopClient>> fetchTopClients() const;
    QCoro::Task<QList<RecentJob>> fetchRecentJobs() const;
    // Query items in this order: "limit", then "status", "client_id" and "search" when given (an
    // empty text is given and sent).
    QCoro::Task<QList<FileMatch>>
    fetchFileMatches(int limit, std::optional<QString> status = std::nullopt,
                     std::optional<QString> clientId = std::nullopt,
                     std::optional<QString> search = std::nullopt) const;
    QCoro::Task<FileMatchStats> fetchFileMatchStats() const;

private:
    // The body of a 200 answer to a GET of `url`.
    QCoro::Task<QByteArray> fetch(QUrl url) const;
    template<class T>
    QCoro::Task<T> fetchDecoded(QString path) const;

    QUrl m_baseUrl;
    BearerTokenSource &m_tokens;
    std::chrono::milliseconds m_timeout;
};

class AnalyticsClient::AnalyticsError : public BackendError
{
public:
    enum class Kind {
        requestFailed, // "Analytics request failed": no answer with status 200, or no token
        invalidURL, // "Invalid URL for analytics request"
    };

    static AnalyticsError requestFailed();
    static AnalyticsError invalidUrl();

    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    AnalyticsError(Kind kind, const QString &description);
    Kind m_kind;
};

void fromJson(const json::Value &value, AnalyticsClient::OverviewStats &out);
void fromJson(const json::Value &value, AnalyticsClient::Chart &out);
void fromJson(const json::Value &value, AnalyticsClient::TopClient &out);
void fromJson(const json::Value &value, AnalyticsClient::RecentJob &out);
void fromJson(const json::Value &value, AnalyticsClient::FileMatch &out);
void fromJson(const json::Value &value, AnalyticsClient::FileMatchStats &out);
void fromJson(const json::Value &value, AnalyticsClient::FileMatchStats::CategoryCount &out);
void fromJson(const json::Value &value, AnalyticsClient::FileMatchStats::HourlyStats &out);

} // namespace kivora
