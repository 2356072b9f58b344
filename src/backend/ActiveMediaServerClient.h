#pragma once

#include "backend/BackendDataClient.h"
#include "backend/BackendError.h"
#include "backend/ServerRetry.h"
#include "core/models/ActiveMediaServer.h"
#include "platform/CancellationToken.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace kivora {

class BearerTokenSource;

// Reads and writes the household's media server on the backend ("v1/household/media-server").
// Both answers are {"active": <object form>}; a PUT sends the bare object form. A refused token
// is renewed once and the request sent once more; nothing else is retried.
//
// Throws Failure, ActiveMediaServer::WireError (an answer whose value does not read) and
// platform::HttpError (transport failure, time-out, cancellation).
class ActiveMediaServerClient
{
public:
    class Failure;

    static constexpr std::chrono::milliseconds requestTimeout {60000};

    // The configured backend, the shared token manager and request runner.
    ActiveMediaServerClient();
    // `tokens` and `retry` must outlive the client; the base address is asked for per request.
    ActiveMediaServerClient(ServerRetry::BaseUrlSource backendBaseUrl, BearerTokenSource &tokens,
                            ServerRetry &retry);

    QCoro::Task<ActiveMediaServer> fetch(platform::CancellationToken cancellation = {}) const;
    // Returns the value the backend answers with, which is the one to keep.
    QCoro::Task<ActiveMediaServer> put(ActiveMediaServer value,
                                       platform::CancellationToken cancellation = {}) const;

private:
    QCoro::Task<ActiveMediaServer> send(QByteArray method, QByteArray body,
                                        platform::CancellationToken cancellation) const;

    ServerRetry::BaseUrlSource m_backendBaseUrl;
    BackendDataClient m_frame;
    ServerRetry &m_retry;
};

class ActiveMediaServerClient::Failure : public BackendError
{
public:
    enum class Kind {
        http, // status() and detail(): an answer outside 200-299
        invalidResponse, // a 2xx answer without an "active" object
    };

    // "The server answered <status> for the media server setting: <detail>"
    static Failure http(int status, const QString &detail);
    // "The server's media server setting could not be read"
    static Failure invalidResponse();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString &detail() const { return m_detail; }

private:
    Failure(Kind kind, const QString &description);

    Kind m_kind;
    int m_status = 0;
    QString m_detail;
};

} // namespace kivora
