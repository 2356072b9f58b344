#include "support/FakeHttpServer.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace kivora::test {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : "UNKNOWN"_ba;
}

QByteArray reasonPhrase(int status)
{
    static constexpr std::pair<int, const char *> kPhrases[] = {
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {409, "Conflict"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const auto &[code, phrase] : kPhrases) {
        if (code == status)
            return phrase;
    }
    return "Status"_ba;
}

constexpr qsizetype kFillerChunk = 64 * 1024;

// Feeds a body to its socket piece by piece; a child of the socket, so it goes when the client
// hangs up.
class BodyStream : public QObject
{
public:
    BodyStream(QTcpSocket &socket, const FakeAnswer &answer)
        : QObject(&socket)
        , m_socket(socket)
        , m_body(answer.body)
        , m_chunkSize(answer.chunkSize > 0 ? answer.chunkSize : kFillerChunk)
        , m_endless(answer.endless)
        , m_dropConnection(answer.dropConnection)
    {
        if (answer.chunkInterval > std::chrono::milliseconds::zero()) {
            auto *timer = new QTimer(this);
            // A coarse timer may fire a little early, and tests measure the pace.
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, &BodyStream::writeNext);
            timer->start(answer.chunkInterval);
        } else {
            // Only as much as the connection takes: an endless body must not pile up in memory.
            connect(&socket, &QTcpSocket::bytesWritten, this, [this] {
                if (m_socket.bytesToWrite() < m_chunkSize)
                    writeNext();
            });
            writeNext();
        }
    }

private:
    void writeNext()
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return;
        if (m_offset < m_body.size()) {
            const QByteArray piece = m_body.mid(m_offset, m_chunkSize);
            m_offset += piece.size();
            m_socket.write(piece);
        } else if (m_endless) {
            m_socket.write(QByteArray(m_chunkSize, 'x'));
        }
        if (m_offset >= m_body.size() && !m_endless) {
            if (m_dropConnection)
                m_socket.disconnectFromHost();
            deleteLater();
        }
    }

    QTcpSocket &m_socket;
    QByteArray m_body;
    qsizetype m_offset = 0;
    qsizetype m_chunkSize;
    bool m_endless;
    bool m_dropConnection;
};

// Written by hand rather than through QHttpServerResponder, whose status line differs between Qt
// releases (HTTP/1.0 in some) and which rejects statuses it has no name for.
void write(QTcpSocket &socket, const QByteArray &method, const FakeAnswer &answer)
{
    const bool informational = answer.status >= 100 && answer.status < 200;
    const bool bodyless =
        method == "HEAD" || answer.status == 204 || answer.status == 304 || informational;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + reasonPhrase(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers.fields())
        out += name + ": " + value + "\r\n";
    // An endless body has no length: it ends, if ever, with the connection.
    if (!answer.headers.contains("Content-Length") && answer.status != 204 && !informational
        && !answer.endless)
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += "\r\n";
    const bool streamed = !bodyless && (answer.chunkSize > 0 || answer.endless);
    if (!bodyless && !streamed)
        out += answer.body;
    socket.write(out);
    if (streamed)
        new BodyStream(socket, answer);
    else if (answer.dropConnection)
        socket.disconnectFromHost();
}

QStringList segments(const QString &path)
{
    return path.split(u'/');
}

} // namespace

class FakeHttpServer::Server : public QAbstractHttpServer
{
public:
    explicit Server(FakeHttpServer &owner)
        : m_owner(owner)
    { }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        RecordedRequest recorded;
        recorded.method = methodName(request.method());
        recorded.path = request.url().path();
        recorded.query = request.query();
        for (const auto &[name, value] : request.headers())
            recorded.headers.add(name, value);
        recorded.body = request.body();
        m_owner.answer(std::move(recorded), socket);
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    FakeHttpServer &m_owner;
};

FakeAnswer FakeAnswer::json(int status, const QJsonObject &json)
{
    return {status,
            QJsonDocument(json).toJson(QJsonDocument::Compact),
            {{"Content-Type"_ba, "application/json"_ba}}};
}

FakeAnswer FakeAnswer::json(int status, const QJsonArray &json)
{
    return {status,
            QJsonDocument(json).toJson(QJsonDocument::Compact),
            {{"Content-Type"_ba, "application/json"_ba}}};
}

FakeAnswer FakeAnswer::trickled(int status, QByteArray body, std::chrono::milliseconds interval,
                                qsizetype chunkSize)
{
    FakeAnswer answer(status, std::move(body));
    answer.chunkSize = std::max<qsizetype>(chunkSize, 1);
    answer.chunkInterval = interval;
    return answer;
}

FakeAnswer FakeAnswer::endlessBody(int status)
{
    FakeAnswer answer(status);
    answer.endless = true;
    return answer;
}

FakeHttpServer::Route::Route(QByteArray method, const QString &pattern)
    : m_method(std::move(method))
    , m_pattern(segments(pattern))
{ }

FakeHttpServer::Route &FakeHttpServer::Route::reply(const FakeAnswer &answer)
{
    return replySequence({answer});
}

FakeHttpServer::Route &FakeHttpServer::Route::reply(int status, const QByteArray &body,
                                                    const platform::HttpHeaders &headers)
{
    return reply(FakeAnswer {status, body, headers});
}

FakeHttpServer::Route &FakeHttpServer::Route::reply(int status, const QJsonObject &json)
{
    return reply(FakeAnswer::json(status, json));
}

FakeHttpServer::Route &FakeHttpServer::Route::reply(int status, const QJsonArray &json)
{
    return reply(FakeAnswer::json(status, json));
}

FakeHttpServer::Route &FakeHttpServer::Route::replySequence(const QList<FakeAnswer> &answers)
{
    m_answers = answers.isEmpty() ? QList<FakeAnswer> {FakeAnswer {}} : answers;
    m_next = 0;
    m_handler = nullptr;
    return *this;
}

FakeHttpServer::Route &FakeHttpServer::Route::handle(Handler handler)
{
    m_handler = std::move(handler);
    return *this;
}

FakeHttpServer::Route &FakeHttpServer::Route::delay(std::chrono::milliseconds delay)
{
    m_delay = delay;
    return *this;
}

bool FakeHttpServer::Route::matches(const QByteArray &method, const QString &path) const
{
    if (m_method != "*" && m_method.compare(method, Qt::CaseInsensitive) != 0)
        return false;
    const QStringList actual = segments(path);
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        const QString &wanted = m_pattern.at(i);
        if (wanted == u"**"_s && i == m_pattern.size() - 1)
            return true;
        if (i >= actual.size())
            return false;
        if (wanted != u"*"_s && wanted != actual.at(i))
            return false;
    }
    return actual.size() == m_pattern.size();
}

FakeAnswer FakeHttpServer::Route::next(const RecordedRequest &request)
{
    ++m_hits;
    FakeAnswer answer;
    if (m_handler) {
        answer = m_handler(request);
    } else {
        answer = m_answers.at(m_next);
        if (m_next + 1 < m_answers.size())
            ++m_next;
    }
    answer.delay += m_delay;
    return answer;
}

FakeHttpServer::FakeHttpServer()
    : m_server(std::make_unique<Server>(*this))
{
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        qWarning("FakeHttpServer: cannot listen on 127.0.0.1");
}

FakeHttpServer::~FakeHttpServer() = default;

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_port)).resolved(QUrl(pathAndQuery));
}

FakeHttpServer::Route &FakeHttpServer::on(const QByteArray &method, const QString &pattern)
{
    const QByteArray upper = method.toUpper();
    const QStringList wanted = segments(pattern);
    for (const auto &route : m_routes) {
        if (route->m_method == upper && route->m_pattern == wanted)
            return *route;
    }
    m_routes.push_back(std::unique_ptr<Route>(new Route(upper, pattern)));
    return *m_routes.back();
}

QList<RecordedRequest> FakeHttpServer::requests(const QByteArray &method,
                                                const QString &pattern) const
{
    const Route filter(method.toUpper(), pattern);
    QList<RecordedRequest> result;
    for (const RecordedRequest &request : m_requests) {
        if (filter.matches(request.method, request.path))
            result.append(request);
    }
    return result;
}

void FakeHttpServer::answer(RecordedRequest request, QTcpSocket *socket)
{
    m_requests.append(request);
    FakeAnswer answer = m_defaultAnswer;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if ((*it)->matches(request.method, request.path)) {
            answer = (*it)->next(request);
            break;
        }
    }
    if (answer.delay <= std::chrono::milliseconds::zero()) {
        write(*socket, request.method, answer);
        return;
    }
    // The client may give up while the answer waits: Qt then deletes the socket.
    QTimer::singleShot(answer.delay, m_server.get(),
                       [socket = QPointer<QTcpSocket>(socket), method = request.method, answer] {
                           if (socket && socket->state() == QAbstractSocket::ConnectedState)
                               write(*socket, method, answer);
                       });
}

} // namespace kivora::test
