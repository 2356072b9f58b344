#pragma once

#include "backend/BackendDataClient.h"
#include "core/models/WatchlistItem.h"
#include "core/settings/WatchlistServerSync.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>

namespace kivora {

class WatchlistServerError;

// The backend's copy of the household's request items ("v1/watchlist"). Sends exactly what it is
// given: debouncing, retry lists and what to send belong to its callers.
//
// Throws WatchlistServerError, RequestLimitRefusal (a save over the member's daily limit),
// DemoFixtureRefusal (a demonstration sample, never sent), and whatever the request runner
// throws (ServerRetry::RetryError, platform::HttpError).
class WatchlistServerClient final : public WatchlistServerSync
{
public:
    using MemberUserIdSource = std::function<QString()>;

    // The configured backend, the shared runner and this device's identity.
    WatchlistServerClient();
    // `clock` stamps the records; `clock` must outlive the client.
    WatchlistServerClient(BackendDataClient frame, MemberUserIdSource memberUserId,
                          platform::Clock &clock = platform::Clock::system());

    // POST "v1/watchlist" with the item's wire record. A request-limit refusal is read from a 429.
    QCoro::Task<> save(WatchlistItem item, platform::CancellationToken cancellation = {}) override;
    // DELETE "v1/watchlist/<id>". A 429 is a plain server error here.
    QCoro::Task<> deleteItem(QUuid id, platform::CancellationToken cancellation = {}) override;
    QString memberUserId() const override;

    // The flat snake_case object the backend keeps for `item`; "last_modified" is now.
    [[nodiscard]] QJsonObject wireRecord(const WatchlistItem &item) const;


private:
    // Throws DemoFixtureRefusal, after a warning, for a demonstration sample.
    static void refuseDemoFixture(const WatchlistItem &item, const QString &label);
    // Passes a 2xx answer; otherwise throws the refusal `response` holds (only when
    // `readRefusal`) or serverError with its status.
    static void validate(const platform::HttpResponse &response, bool readRefusal);

    BackendDataClient m_frame;
    MemberUserIdSource m_memberUserId;
    platform::Clock &m_clock;
};

class WatchlistServerError : public BackendDataError
{
public:
    // "Watchlist server error (HTTP <status>)"
    static WatchlistServerError serverError(int statusCode);
    // "Watchlist: failed to construct URL for <path>"
    static WatchlistServerError invalidURL(const QString &path);
    // "Watchlist: unreadable response from <path>"
    static WatchlistServerError invalidResponse(const QString &path);

private:
    using BackendDataError::BackendDataError;
};

} // namespace kivora
