#pragma once

#include "backend/BackendError.h"
#include "backend/ServerRetry.h"
#include "platform/CancellationToken.h"
#include "platform/Http.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <utility>

namespace kivora {

class BearerTokenSource;

// What every client of the household data on the backend shares: how a request is built and
// authorised, sent through the request runner and checked. Each client holds one and adds its
// endpoints and its own error (a BackendDataError).
//
// Keeps no state between calls; lives on the main thread. `tokens` and `retry` must outlive it.
class BackendDataClient
{
public:
    // Longest quiet spell of one transfer, and the longest a whole exchange may take.
    static constexpr std::chrono::milliseconds requestTimeout {std::chrono::seconds(60)};
    static constexpr std::chrono::milliseconds resourceTimeout {std::chrono::seconds(300)};
    static constexpr int maxAttempts = 3;

    using QueryItems = QList<std::pair<QString, QString>>;

    // The configured backend, the shared token manager and request runner.
    BackendDataClient();
    // The base address is asked for per request, so a changed configuration counts at once.
    BackendDataClient(ServerRetry::BaseUrlSource baseUrl, BearerTokenSource &tokens,
                      ServerRetry &retry);

    // A request for `path` (inner slashes kept) under the backend's address, with
    // "Content-Type: application/json" whatever the method and the bearer token valid now.
    // Without a token the request goes without "Authorization" at all.
    QCoro::Task<platform::HttpRequest>
    makeRequest(QString path, QByteArray method,
                platform::CancellationToken cancellation = {}) const;

    // The backend's address with `path` appended and `queryItems` in their order, or none when
    // no valid address comes of them (the client then throws its invalidURL with the path).
    [[nodiscard]] std::optional<QUrl> makeURL(const QString &path,
                                              const QueryItems &queryItems = {}) const;

    // A GET of a query read: `url` from makeURL(), the bearer token, and no "Content-Type".
    QCoro::Task<platform::HttpRequest>
    makeQueryRequest(QUrl url, platform::CancellationToken cancellation = {}) const;

    // Sets `body` as the request's compact JSON body.
    static void setJsonBody(platform::HttpRequest &request, const QJsonObject &body);

    // Sends through the request runner: maxAttempts attempts, `label` in its log lines;
    // `retryable` forces whether a failed POST is repeated (left empty the method decides). The
    // runner's failures pass unchanged.
    QCoro::Task<platform::HttpResponse> send(platform::HttpRequest request, QString label,
                                             std::optional<bool> retryable = std::nullopt) const;

    // Puts the bearer token valid now on `request`, or leaves it without "Authorization". Throws
    // platform::HttpError cancelled when `request`'s cancellation fired meanwhile.
    QCoro::Task<platform::HttpRequest> authorize(platform::HttpRequest request) const;

    // A list of user ids as one query value: joined by "," with no blanks.
    [[nodiscard]] static QString joinedUserIds(const QStringList &userIds);

private:
    ServerRetry::BaseUrlSource m_baseUrl;
    BearerTokenSource &m_tokens;
    ServerRetry &m_retry;
};

// The failures a data client names itself; each client derives its own with its texts.
class BackendDataError : public BackendError
{
public:
    enum class Kind {
        serverError, // statusCode(): an answer outside 200-299, 0 when it was no HTTP answer
        invalidURL, // path(): no address could be built for it
        invalidResponse, // path(): the answer did not have the expected shape
    };

    // How one client words its failures: each text is followed by the status and ")", or by the
    // path.
    struct Texts
    {
        QString serverError; // "Watchlist server error (HTTP "
        QString invalidURL; // "Watchlist: failed to construct URL for "
        QString invalidResponse; // "Watchlist: unreadable response from "
    };

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int statusCode() const { return m_statusCode; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const QString &errorDescription() const { return userMessage(); }

protected:
    BackendDataError(const Texts &texts, Kind kind, int statusCode, const QString &path);

private:
    Kind m_kind;
    int m_statusCode = 0;
    QString m_path;
};

} // namespace kivora
