#include "platform/Http.h"

#include "platform/TestHostNetwork.h"

#include <QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {

Q_LOGGING_CATEGORY(lcHttp, "kivora.platform.http")

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Errors after which the body (or the whole answer) is missing or cut short, even when a status
// line already arrived: returning such a reply as an answer would hand over a truncated body as
// if it were complete.
bool isIncompleteTransfer(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ProtocolFailure
        || (error >= QNetworkReply::ConnectionRefusedError
            && error <= QNetworkReply::UnknownNetworkError);
}

// Logs say only where a request went, never its query (some peers take API keys and tokens there),
// its headers or its body.
QString redacted(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QNetworkReply *dispatch(QNetworkAccessManager &manager, const QNetworkRequest &request,
                        const QByteArray &method, const QByteArray &body)
{
    // HEAD goes through head(): a custom verb would wait for a body that never comes.
    if (method == "HEAD")
        return manager.head(request);
    if (method == "GET" && body.isEmpty())
        return manager.get(request);
    return manager.sendCustomRequest(request, method, body);
}

QString kindName(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::timedOut:
        return u"timed out"_s;
    case HttpError::Kind::cancelled:
        return u"cancelled"_s;
    case HttpError::Kind::transport:
        return u"transport failure"_s;
    }
    return u"unknown"_s;
}

// QThreadStorage deletes each thread's manager as that thread finishes, while its event
// dispatcher still exists; a thread_local would outlive QCoreApplication on the main thread.
QThreadStorage<QNetworkAccessManager *> &threadManagers()
{
    static QThreadStorage<QNetworkAccessManager *> managers;
    return managers;
}

// Requests of this thread between sending and their end; a request resumes on the thread that
// sent it, so the count is the thread's own.
thread_local int t_exchangesInFlight = 0;

struct InFlight
{
    InFlight() { ++t_exchangesInFlight; }
    ~InFlight() { --t_exchangesInFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

constexpr int kMaxRedirects = 20;

// One request and its answer, without following redirects.
QCoro::Task<HttpResponse> exchange(HttpRequest request)
{
    const QString where = redacted(request.url);
    if (request.cancellation.isCancelled())
        throw HttpError::cancelled();

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers.fields())
        networkRequest.setRawHeader(name, value);
    networkRequest.setTransferTimeout(
        int(std::clamp<qint64>(request.timeout.count(), 0, std::numeric_limits<int>::max())));

    QElapsedTimer clock;
    clock.start();
    const InFlight inFlight;
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        dispatch(Http::manager(), networkRequest, request.method, request.body));

    bool pastTotalTimeout = false;
    bool tooLarge = false;
    {
        // Declared after `reply` so it is gone (and any callback running on another thread has
        // returned) before the reply is released. The abort is queued to the reply's own thread;
        // should the reply be deleted first, Qt drops the queued call.
        QNetworkReply *target = reply.get();
        const auto subscription = request.cancellation.onCancelled([target] {
            QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        QTimer totalTimer;
        if (request.totalTimeout.count() > 0) {
            totalTimer.setSingleShot(true);
            QObject::connect(&totalTimer, &QTimer::timeout, target, [target, &pastTotalTimeout] {
                pastTotalTimeout = true;
                target->abort();
            });
            totalTimer.start(request.totalTimeout);
        }
        // The body is held in memory until the answer is complete, so it is bounded as it comes:
        // by the length announced in the headers (a HEAD answer announces a body it never sends),
        // then by what has arrived, counted after decompression. The abort is queued so that the
        // reply never ends from inside its own signal; the connections go with `bodyWatch` at the
        // end of this scope, so none can touch `tooLarge` once this frame is gone.
        QObject bodyWatch;
        const qint64 cap = request.maxBodyBytes;
        const auto refuse = [target, &tooLarge] {
            if (!std::exchange(tooLarge, true))
                QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        if (request.method != "HEAD") {
            QObject::connect(
                target, &QNetworkReply::metaDataChanged, &bodyWatch, [target, cap, refuse] {
                    const QVariant length = target->header(QNetworkRequest::ContentLengthHeader);
                    if (length.isValid() && length.toLongLong() > cap)
                        refuse();
                });
        }
        QObject::connect(target, &QNetworkReply::readyRead, &bodyWatch, [target, cap, refuse] {
            if (target->bytesAvailable() > cap)
                refuse();
        });
        co_await reply.get();
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);

    // The caller gave up: whatever came back is of no use to it any more.
    if (request.cancellation.isCancelled()) {
        qCDebug(lcHttp).noquote() << request.method << where << "cancelled after" << clock.elapsed()
                                  << "ms";
        throw HttpError::cancelled();
    }
    if (pastTotalTimeout) {
        qCDebug(lcHttp).noquote() << request.method << where << "passed its total time-out after"
                                  << clock.elapsed() << "ms";
        throw HttpError(
            HttpError::Kind::timedOut, QNetworkReply::OperationCanceledError,
            u"The request did not finish within %1 ms"_s.arg(request.totalTimeout.count()));
    }
    if (tooLarge || reply->bytesAvailable() > request.maxBodyBytes) {
        qCDebug(lcHttp).noquote() << request.method << where << "refused a body past"
                                  << request.maxBodyBytes << "bytes";
        throw HttpError(
            HttpError::Kind::transport, QNetworkReply::UnknownContentError,
            u"The answer's body is larger than the limit of %1 bytes"_s.arg(request.maxBodyBytes));
    }
    // Qt ends a transfer time-out exactly like an abort. The only other aborts are the caller's,
    // the total time-out's and the body cap's, handled above, so this one is the time-out.
    if (error == QNetworkReply::OperationCanceledError) {
        qCDebug(lcHttp).noquote() << request.method << where << "timed out after" << clock.elapsed()
                                  << "ms";
        throw HttpError(
            HttpError::Kind::timedOut, error,
            u"The request timed out after %1 ms without progress"_s.arg(request.timeout.count()));
    }
    // A 4xx or 5xx comes with the error Qt derives from its status; a 2xx or 3xx should come
    // with none, and any it has (a body that failed to decompress, a decompression bomb Qt gave
    // up on) means the body is not what the peer meant to send.
    const bool errorOnSuccess = statusAttribute.isValid() && statusAttribute.toInt() < 400
        && error != QNetworkReply::NoError;
    if (!statusAttribute.isValid() || isIncompleteTransfer(error) || errorOnSuccess) {
        qCDebug(lcHttp).noquote() << request.method << where << "failed:" << error;
        throw HttpError(HttpError::Kind::transport, error, reply->errorString());
    }

    HttpResponse response;
    response.status = statusAttribute.toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.add(name, value);
    response.body = reply->readAll();
    response.url = reply->url();
    qCDebug(lcHttp).noquote() << request.method << where << response.status << "in"
                              << clock.elapsed() << "ms";
    co_return response;
}

// The same server: same host and port, or the usual upgrade of a reverse proxy from http on port
// 80 to https on port 443 of the same host.
bool sameServer(const QUrl &from, const QUrl &to)
{
    if (from.host() != to.host())
        return false;
    if (from.scheme() == to.scheme())
        return from.port(-1) == to.port(-1);
    return from.scheme() == u"http"_s && from.port(80) == 80 && to.port(443) == 443;
}

} // namespace

HttpHeaders &HttpHeaders::set(const QByteArray &name, const QByteArray &value)
{
    remove(name);
    return add(name, value);
}

HttpHeaders &HttpHeaders::add(const QByteArray &name, const QByteArray &value)
{
    m_fields.append({name, value});
    return *this;
}

void HttpHeaders::remove(QByteArrayView name)
{
    m_fields.removeIf([name](const Field &field) { return sameName(field.first, name); });
}

bool HttpHeaders::contains(QByteArrayView name) const
{
    return std::any_of(m_fields.cbegin(), m_fields.cend(),
                       [name](const Field &field) { return sameName(field.first, name); });
}

QByteArray HttpHeaders::value(QByteArrayView name) const
{
    for (const Field &field : m_fields) {
        if (sameName(field.first, name))
            return field.second;
    }
    return {};
}

QList<QByteArray> HttpHeaders::values(QByteArrayView name) const
{
    QList<QByteArray> result;
    for (const Field &field : m_fields) {
        if (sameName(field.first, name))
            result.append(field.second);
    }
    return result;
}

HttpError::HttpError(Kind kind, QNetworkReply::NetworkError networkError, const QString &message)
    : m_kind(kind)
    , m_networkError(networkError)
    , m_message(message)
    , m_what((kindName(kind) + u": "_s + message).toUtf8())
{ }

HttpError HttpError::cancelled()
{
    return HttpError(Kind::cancelled, QNetworkReply::OperationCanceledError,
                     u"The request was cancelled"_s);
}

QNetworkAccessManager &Http::manager()
{
    QThreadStorage<QNetworkAccessManager *> &managers = threadManagers();
    if (!managers.hasLocalData()) {
        auto *manager = new QNetworkAccessManager;
        // send() follows redirects itself: Qt would carry every header, API keys included, to
        // whatever host a redirect names.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        managers.setLocalData(manager);
    }
    return *managers.localData();
}

bool Http::releaseManager()
{
    // Its replies are its children: releasing it under a request would pull the reply away from
    // the request waiting on it.
    if (t_exchangesInFlight > 0) {
        qCWarning(lcHttp) << "the network manager was not released:" << t_exchangesInFlight
                          << "requests are in flight";
        return false;
    }
    QThreadStorage<QNetworkAccessManager *> &managers = threadManagers();
    // Setting new data deletes the old manager, and with it Qt stops and joins its network
    // thread.
    if (managers.hasLocalData())
        managers.setLocalData(nullptr);
    return true;
}

std::optional<HttpRequest> Http::redirected(const HttpRequest &sent, const HttpResponse &response)
{
    static constexpr int kRedirects[] = {301, 302, 303, 307, 308};
    if (std::find(std::begin(kRedirects), std::end(kRedirects), response.status)
        == std::end(kRedirects))
        return std::nullopt;
    const QByteArray location = response.headers.value("Location");
    if (location.isEmpty())
        return std::nullopt;
    const QUrl target = sent.url.resolved(QUrl::fromEncoded(location));
    const QString scheme = target.scheme();
    if (!target.isValid() || (scheme != u"http"_s && scheme != u"https"_s))
        return std::nullopt;
    if (sent.url.scheme() == u"https"_s && scheme == u"http"_s)
        return std::nullopt;

    HttpRequest next = sent;
    next.url = target;
    // A 303, and a 301 or 302 after a POST, send the client on to fetch the new address with a
    // plain GET: that is what servers mean by them.
    if (response.status == 303 || (sent.method == "POST" && response.status < 303)) {
        if (next.method != "HEAD")
            next.method = "GET";
        next.body.clear();
    }
    // What goes to another server is only what anyone may ask of it: the caller's headers may
    // carry credentials (Authorization, X-Api-Key, X-Plex-Token...) and its body the caller's
    // data, both meant for the server the caller chose.
    const bool plainFetch = (next.method == "GET" || next.method == "HEAD") && next.body.isEmpty()
        && next.headers.isEmpty();
    if (!sameServer(sent.url, target) && !plainFetch)
        return std::nullopt;
    return next;
}

QCoro::Task<HttpResponse> Http::send(HttpRequest request)
{
    if (const auto refused = TestHostNetwork::refusalNow(request.method, request.url))
        throw HttpError(HttpError::Kind::transport, QNetworkReply::ContentAccessDenied, *refused);
    const QString scheme = request.url.scheme();
    if (!request.url.isValid() || (scheme != u"http"_s && scheme != u"https"_s)) {
        // QNetworkAccessManager would also read file: and data: URLs; an address that comes from
        // a setting must never turn a request into a read of a local file.
        throw HttpError(HttpError::Kind::transport, QNetworkReply::ProtocolUnknownError,
                        u"Not an http or https address: %1"_s.arg(redacted(request.url)));
    }

    QDeadlineTimer total(QDeadlineTimer::Forever);
    if (request.totalTimeout.count() > 0)
        total.setRemainingTime(request.totalTimeout);
    HttpRequest hop = request;
    for (int redirects = 0;; ++redirects) {
        if (!total.isForever()) {
            // Whatever is left of the whole exchange's time; at least 1 ms, so an exhausted
            // deadline still ends as a time-out rather than as "no limit".
            hop.totalTimeout = std::max(
                std::chrono::milliseconds(1),
                std::chrono::ceil<std::chrono::milliseconds>(total.remainingTimeAsDuration()));
        }
        HttpResponse response = co_await exchange(hop);
        std::optional<HttpRequest> next = redirected(hop, response);
        if (!next || redirects == kMaxRedirects)
            co_return response;
        qCDebug(lcHttp).noquote() << "following" << response.status << "to" << redacted(next->url);
        if (const auto refused = TestHostNetwork::refusalNow(next->method, next->url))
            throw HttpError(HttpError::Kind::transport, QNetworkReply::ContentAccessDenied,
                            *refused);
        hop = std::move(*next);
    }
}

} // namespace kivora::platform
