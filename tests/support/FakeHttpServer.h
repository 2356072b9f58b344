#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QJsonArray;
class QJsonObject;
class QTcpSocket;

namespace kivora::test {

// One scripted answer of a FakeHttpServer.
struct FakeAnswer
{
    // Not explicit, so a sequence of bare statuses reads as one: replySequence({503, 503, 200}).
    FakeAnswer(int status = 200, QByteArray body = {}, platform::HttpHeaders headers = {})
        : status(status)
        , headers(std::move(headers))
        , body(std::move(body))
    { }

    int status = 200;
    platform::HttpHeaders headers;
    QByteArray body;
    // Waits this long before answering (on a timer: the server keeps serving meanwhile).
    std::chrono::milliseconds delay {0};
    // Closes the connection right after the answer is written. With a Content-Length header
    // larger than the body, the client sees a body cut short.
    bool dropConnection = false;
    // Above zero, the body goes out in pieces of this many bytes, each `chunkInterval` after the
    // one before (with a zero interval, as soon as the connection has taken the one before).
    qsizetype chunkSize = 0;
    std::chrono::milliseconds chunkInterval {0};
    // After `body`, filler bytes without end and without a Content-Length: the answer stops only
    // when the client hangs up.
    bool endless = false;

    // An answer whose body is `json` in compact form, sent as application/json.
    static FakeAnswer json(int status, const QJsonObject &json);
    static FakeAnswer json(int status, const QJsonArray &json);
    // `body` sent `chunkSize` bytes at a time, one piece every `interval`: a peer that keeps the
    // transfer alive without ever finishing it in good time.
    static FakeAnswer trickled(int status, QByteArray body, std::chrono::milliseconds interval,
                               qsizetype chunkSize = 1);
    // A 200 whose body never ends, streamed as fast as the client reads it.
    static FakeAnswer endlessBody(int status = 200);
};

// A request as the server received it.
struct RecordedRequest
{
    QByteArray method; // upper case: "GET", "POST", ...
    QString path; // decoded, without the query
    QUrlQuery query;
    platform::HttpHeaders headers; // names compare without regard to case
    QByteArray body;

    [[nodiscard]] QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

// An HTTP server on 127.0.0.1 at a free port, answering from a script and recording every request,
// for tests of clients and as the base of the fake peers.
//
//     FakeHttpServer server;
//     server.on("POST", u"/v1/auth/token"_s).reply(200, QJsonObject{{u"token"_s, u"t"_s}});
//     server.on("GET", u"/v1/items/*"_s).replySequence({503, {200, "[]"}}).delay(50ms);
//     client.setBaseUrl(server.url());
//     ...
//     QCOMPARE(server.requests().size(), 2);
//
// Routes: a method ("*" for any) and a path pattern matched against the decoded path, segment by
// segment: a "*" segment matches exactly one segment, a final "**" matches whatever follows,
// including nothing ("/v1/**" matches "/v1", "/v1/" and "/v1/a/b"). Queries play no part in
// matching; assert on them through requests(). The route declared last is tried first, so a test
// can override a broader route of a fake peer with a narrower one. A request no route matches gets
// the default answer: 404 with an empty body unless setDefaultAnswer() says otherwise.
class FakeHttpServer
{
public:
    class Route
    {
    public:
        using Handler = std::function<FakeAnswer(const RecordedRequest &)>;

        // Answers every request with this (replacing any earlier script).
        Route &reply(const FakeAnswer &answer);
        Route &reply(int status, const QByteArray &body = {},
                     const platform::HttpHeaders &headers = {});
        Route &reply(int status, const QJsonObject &json);
        Route &reply(int status, const QJsonArray &json);
        // Answers the first request with the first answer, the second with the second, and so on;
        // once the list is used up its last answer repeats.
        Route &replySequence(const QList<FakeAnswer> &answers);
        // Computes each answer from the request (for fakes that keep state).
        Route &handle(Handler handler);
        // Every answer of this route waits `delay` more before it is written.
        Route &delay(std::chrono::milliseconds delay);

        // How many requests this route has answered (or is about to, when delayed).
        [[nodiscard]] int hits() const { return m_hits; }

    private:
        friend class FakeHttpServer;
        Route(QByteArray method, const QString &pattern);
        [[nodiscard]] bool matches(const QByteArray &method, const QString &path) const;
        FakeAnswer next(const RecordedRequest &request);

        QByteArray m_method;
        QStringList m_pattern;
        QList<FakeAnswer> m_answers {FakeAnswer {}};
        qsizetype m_next = 0;
        Handler m_handler;
        std::chrono::milliseconds m_delay {0};
        int m_hits = 0;
    };

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    [[nodiscard]] bool isListening() const { return m_port != 0; }
    [[nodiscard]] quint16 port() const { return m_port; }
    // The server's address with `pathAndQuery` ("/v1/items?page=2") resolved against it.
    [[nodiscard]] QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    // The route for `method` and `pattern`, created (answering 200 with an empty body) if it does
    // not exist yet. The reference stays valid for the server's lifetime.
    Route &on(const QByteArray &method, const QString &pattern);
    void setDefaultAnswer(const FakeAnswer &answer) { m_defaultAnswer = answer; }

    // Every request received so far, oldest first; or only those a route like `on(method,
    // pattern)` would match.
    [[nodiscard]] const QList<RecordedRequest> &requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requests(const QByteArray &method,
                                                  const QString &pattern) const;
    void clearRequests() { m_requests.clear(); }

private:
    class Server;
    friend class Server;
    void answer(RecordedRequest request, QTcpSocket *socket);

    std::unique_ptr<Server> m_server;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<Route>> m_routes;
    FakeAnswer m_defaultAnswer {404};
    QList<RecordedRequest> m_requests;
};

} // namespace kivora::test
