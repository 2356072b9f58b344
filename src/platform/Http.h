#pragma once

#include "platform/CancellationToken.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace kivora::platform {

// Header fields in the order they were added. Names compare without regard to case, as HTTP
// wants; values are kept as sent.
class HttpHeaders
{
public:
    using Field = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields)
        : m_fields(fields)
    { }

    // Replaces every field called `name` by one with `value`.
    HttpHeaders &set(const QByteArray &name, const QByteArray &value);
    // Adds a field, keeping any others of that name.
    HttpHeaders &add(const QByteArray &name, const QByteArray &value);
    void remove(QByteArrayView name);

    [[nodiscard]] bool contains(QByteArrayView name) const;
    // The first value of `name`, or an empty array when there is none.
    [[nodiscard]] QByteArray value(QByteArrayView name) const;
    [[nodiscard]] QList<QByteArray> values(QByteArrayView name) const;

    [[nodiscard]] const QList<Field> &fields() const { return m_fields; }
    [[nodiscard]] bool isEmpty() const { return m_fields.isEmpty(); }

    bool operator==(const HttpHeaders &) const = default;

private:
    QList<Field> m_fields;
};

struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Longest quiet spell in the transfer before it is given up as timed out (not a deadline for
    // the whole exchange); zero switches it off. Sixty seconds, as most HTTP stacks default to.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    // Longest time the whole exchange may take, redirects included, however steadily data
    // arrives: a peer that trickles its answer is not waited for beyond it. Ends as timedOut like
    // the quiet-spell limit. Five minutes unless the caller sets it; zero sets no such limit.
    std::chrono::milliseconds totalTimeout = std::chrono::minutes(5);
    // The largest answer body taken in, counted after any decompression: an answer whose
    // Content-Length or received body goes past it ends the request as a transport failure.
    // Callers that expect more raise it.
    qint64 maxBodyBytes = defaultMaxBodyBytes;
    CancellationToken cancellation;

    static constexpr qint64 defaultMaxBodyBytes = 16 * 1024 * 1024;
};

// Any reply that carries an HTTP status, whatever the status.
struct HttpResponse
{
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    // Where the answer came from, after any redirect that was followed.
    QUrl url;

    [[nodiscard]] bool isSuccess() const { return status >= 200 && status < 300; }

    bool operator==(const HttpResponse &) const = default;
};

// A request that ended without an answer.
class HttpError : public std::exception
{
public:
    enum class Kind {
        timedOut, // the transfer stalled for longer than the request's time-out
        cancelled, // the caller's token was cancelled
        transport, // no usable answer: see networkError() (host not found, refused, ...)
    };

    HttpError(Kind kind, QNetworkReply::NetworkError networkError, const QString &message);
    // How a request the caller gave up on ends, wherever it was given up.
    static HttpError cancelled();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QNetworkReply::NetworkError networkError() const { return m_networkError; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QNetworkReply::NetworkError m_networkError;
    QString m_message;
    QByteArray m_what;
};

class Http
{
public:
    // The calling thread's manager, created on first use and deleted when the thread ends (for
    // the main thread: with the QCoreApplication). Never hand it to another thread.
    static QNetworkAccessManager &manager();
    // Deletes the calling thread's manager at once, which stops and joins the network thread Qt
    // keeps behind it, so transfers that were aborted or timed out are wound down and freed
    // before this returns; the next manager() makes a new one. For tests and shutdown. Does
    // nothing, and returns false, while a request sent from this thread is in flight.
    static bool releaseManager();

    // Sends `request` with the calling thread's manager and waits for its answer. Every reply
    // with an HTTP status (3xx that was not followed, 4xx and 5xx included) is returned; a
    // request that gets no complete answer throws HttpError. Only http and https are sent.
    // Redirects are followed up to 20 times, as redirected() decides. Must be awaited on the
    // thread that calls it.
    static QCoro::Task<HttpResponse> send(HttpRequest request);

    // The request to send after `sent` got `response`, or nothing when `response` is the
    // caller's answer (not a 301, 302, 303, 307 or 308 with a usable Location). A redirect goes
    // to http or https only and never from https down to http. 303, and 301/302 after a POST,
    // turn the request into a GET without a body. To another server (host and port; http on 80
    // to https on 443 of the same host is the same server) only a GET or HEAD without a body and
    // without headers of the caller's is sent on.
    static std::optional<HttpRequest> redirected(const HttpRequest &sent,
                                                 const HttpResponse &response);
};

} // namespace kivora::platform
