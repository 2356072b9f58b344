#include "platform/Http.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/TaskProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <optional>

using namespace kivora::platform;
using namespace kivora::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kivora::test::FakeAnswer)
Q_DECLARE_METATYPE(kivora::platform::HttpError::Kind)

namespace kivora::platform {
// Lets QCOMPARE print the kinds it compares.
char *toString(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::timedOut:
        return qstrdup("timedOut");
    case HttpError::Kind::cancelled:
        return qstrdup("cancelled");
    case HttpError::Kind::transport:
        return qstrdup("transport");
    }
    return qstrdup("?");
}
} // namespace kivora::platform

namespace {

HttpRequest get(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

// The error `request` ends with, or nothing when it gets an answer.
std::optional<HttpError> failureOf(const HttpRequest &request)
{
    return kivora::test::failureOf<HttpError>(Http::send(request));
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Threads of this process that Qt runs behind a network manager (Linux names them in /proc).
int networkThreads()
{
    int count = 0;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + u"/comm"_s));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QNetworkAccessM"))
            ++count;
    }
    return count;
}

QStringList capturedLog;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

} // namespace

class TestHttp : public QObject
{
    Q_OBJECT

private slots:
    // Joins Qt's network thread, so the transfers these tests abort are freed before the process
    // ends and the leak checker looks.
    void cleanupTestCase() { QVERIFY(Http::releaseManager()); }

    void statusesAreAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200 ok") << 200;
        QTest::newRow("204 no content") << 204;
        QTest::newRow("400 bad request") << 400;
        QTest::newRow("401 unauthorized") << 401;
        QTest::newRow("404 not found") << 404;
        QTest::newRow("429 too many requests") << 429;
        QTest::newRow("500 internal error") << 500;
        QTest::newRow("503 unavailable") << 503;
    }

    void statusesAreAnswers()
    {
        QFETCH(int, status);
        FakeHttpServer server;
        const QByteArray body = status == 204 ? QByteArray() : "{\"reason\":\"x\"}"_ba;
        server.on("GET", u"/v1/thing"_s)
            .reply(status, body, {{"Retry-After", "7"}, {"Content-Type", "application/json"}});

        const HttpResponse response = runTask(Http::send(get(server.url(u"/v1/thing"_s))));

        QCOMPARE(response.status, status);
        QCOMPARE(response.body, body);
        QCOMPARE(response.headers.value("retry-after"), "7"_ba);
        QCOMPARE(response.headers.value("CONTENT-TYPE"), "application/json"_ba);
        QCOMPARE(response.isSuccess(), status < 300);
    }

    void sendsMethodHeadersAndBody_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET") << "GET"_ba << QByteArray();
        QTest::newRow("HEAD") << "HEAD"_ba << QByteArray();
        QTest::newRow("POST") << "POST"_ba
                              << "{\"a\":1}"_ba;
        QTest::newRow("PUT") << "PUT"_ba
                             << "{\"b\":2}"_ba;
        QTest::newRow("PATCH") << "PATCH"_ba
                               << "{\"c\":3}"_ba;
        QTest::newRow("DELETE") << "DELETE"_ba << QByteArray();
        QTest::newRow("DELETE with body") << "DELETE"_ba
                                          << "[1,2]"_ba;
    }

    void sendsMethodHeadersAndBody()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        FakeHttpServer server;
        server.on(method, u"/api/v3/movie/*"_s).reply(200, "done"_ba);

        HttpRequest request = get(server.url(u"/api/v3/movie/12?moveFiles=true"_s));
        request.method = method;
        request.body = body;
        request.headers.set("X-Api-Key", "k1").set("Content-Type", "application/json");
        const HttpResponse response = runTask(Http::send(request));

        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, method == "HEAD" ? QByteArray() : "done"_ba);
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest &seen = server.requests().constFirst();
        QCOMPARE(seen.method, method);
        QCOMPARE(seen.path, u"/api/v3/movie/12"_s);
        QCOMPARE(seen.query.queryItemValue(u"moveFiles"_s), u"true"_s);
        QCOMPARE(seen.headers.value("x-api-key"), "k1"_ba);
        QCOMPARE(seen.body, body);
    }

    void redirects_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withHeaders");
        QTest::addColumn<int>("status");
        // How the request reached the end of the redirects (method "" when it never left).
        QTest::addColumn<QByteArray>("finalMethod");
        QTest::addColumn<QByteArray>("finalBody");

        QTest::newRow("same host keeps the headers")
            << "GET"_ba << u"/old"_s << true << 200 << "GET"_ba << QByteArray();
        QTest::newRow("other host without headers is followed")
            << "GET"_ba << u"/away"_s << false << 200 << "GET"_ba << QByteArray();
        QTest::newRow("other host with headers is the answer")
            << "GET"_ba << u"/away"_s << true << 302 << QByteArray() << QByteArray();
        QTest::newRow("303 after POST fetches with GET")
            << "POST"_ba << u"/form303"_s << true << 200 << "GET"_ba << QByteArray();
        QTest::newRow("307 keeps method and body")
            << "POST"_ba << u"/form307"_s << true << 200 << "POST"_ba
            << "name=x"_ba;
        QTest::newRow("a loop ends on its last 3xx")
            << "GET"_ba << u"/loop"_s << true << 302 << QByteArray() << QByteArray();
        QTest::newRow("307 to another host with a body is the answer")
            << "POST"_ba << u"/away307"_s << false << 307 << QByteArray() << QByteArray();
    }

    void redirects()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, withHeaders);
        QFETCH(int, status);
        QFETCH(QByteArray, finalMethod);
        QFETCH(QByteArray, finalBody);
        FakeHttpServer server;
        FakeHttpServer other;
        server.on("GET", u"/old"_s).reply(301, {}, {{"Location", "/end"}});
        server.on("GET", u"/away"_s)
            .reply(302, {}, {{"Location", other.url(u"/end"_s).toEncoded()}});
        server.on("POST", u"/form303"_s).reply(303, {}, {{"Location", "/end"}});
        server.on("POST", u"/form307"_s).reply(307, {}, {{"Location", "/end"}});
        server.on("GET", u"/loop"_s).reply(302, {}, {{"Location", "/loop"}});
        server.on("POST", u"/away307"_s)
            .reply(307, {}, {{"Location", other.url(u"/end"_s).toEncoded()}});
        server.on("*", u"/end"_s).reply(200, "end"_ba);
        other.on("*", u"/end"_s).reply(200, "end"_ba);

        HttpRequest request = get(server.url(path));
        request.method = method;
        request.body = method == "POST" ? "name=x"_ba : QByteArray();
        if (withHeaders)
            request.headers.set("X-Api-Key", "k1");
        const HttpResponse response = runTask(Http::send(request));

        QCOMPARE(response.status, status);
        QList<RecordedRequest> arrived = server.requests("*", u"/end"_s) + other.requests();
        QCOMPARE(arrived.size(), finalMethod.isEmpty() ? 0 : 1);
        if (finalMethod.isEmpty())
            return;
        QCOMPARE(response.body, "end"_ba);
        QCOMPARE(response.url.path(), u"/end"_s);
        QCOMPARE(arrived.constFirst().method, finalMethod);
        QCOMPARE(arrived.constFirst().body, finalBody);
        QCOMPARE(arrived.constFirst().headers.value("x-api-key"),
                 withHeaders ? "k1"_ba : QByteArray());
    }

    void redirectDecision_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withHeaders");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        // Where the next request goes and how (empty: the redirect is the answer).
        QTest::addColumn<QString>("nextUrl");
        QTest::addColumn<QByteArray>("nextMethod");
        QTest::addColumn<QByteArray>("nextBody");

        const QString a = u"http://a.test/x"_s;
        const QByteArray form = "name=x"_ba;
        QTest::newRow("same server, relative location")
            << "GET"_ba << QByteArray() << true << a << 301 << "/y"_ba << u"http://a.test/y"_s
            << "GET"_ba << QByteArray();
        QTest::newRow("same server keeps method, body and headers on 307")
            << "POST"_ba << form << true << a << 307 << "/y"_ba << u"http://a.test/y"_s << "POST"_ba
            << form;
        QTest::newRow("http on 80 up to https on 443 of the same host")
            << "PUT"_ba << form << true << a << 308 << "https://a.test/y"_ba
            << u"https://a.test/y"_s << "PUT"_ba << form;
        QTest::newRow("https down to http")
            << "GET"_ba << QByteArray() << false << u"https://a.test/x"_s << 302
            << "http://a.test/y"_ba << QString() << QByteArray() << QByteArray();
        QTest::newRow("other port with headers")
            << "GET"_ba << QByteArray() << true << u"http://a.test:8080/x"_s << 302
            << "http://a.test:9090/y"_ba << QString() << QByteArray() << QByteArray();
        QTest::newRow("other port, plain GET")
            << "GET"_ba << QByteArray() << false << u"http://a.test:8080/x"_s << 302
            << "http://a.test:9090/y"_ba << u"http://a.test:9090/y"_s << "GET"_ba << QByteArray();
        QTest::newRow("other host, plain HEAD")
            << "HEAD"_ba << QByteArray() << false << a << 301 << "http://b.test/y"_ba
            << u"http://b.test/y"_s << "HEAD"_ba << QByteArray();
        QTest::newRow("other host with headers")
            << "GET"_ba << QByteArray() << true << a << 302 << "http://b.test/y"_ba << QString()
            << QByteArray() << QByteArray();
        QTest::newRow("other host, 307 with a body")
            << "POST"_ba << form << false << a << 307 << "http://b.test/y"_ba << QString()
            << QByteArray() << QByteArray();
        QTest::newRow("other host, 308 with a body")
            << "PUT"_ba << form << false << a << 308 << "http://b.test/y"_ba << QString()
            << QByteArray() << QByteArray();
        QTest::newRow("other host, DELETE without a body")
            << "DELETE"_ba << QByteArray() << false << a << 307 << "http://b.test/y"_ba << QString()
            << QByteArray() << QByteArray();
        QTest::newRow("other host, 303 after a POST fetches with GET")
            << "POST"_ba << form << false << a << 303 << "http://b.test/y"_ba
            << u"http://b.test/y"_s << "GET"_ba << QByteArray();
        QTest::newRow("other host, 302 after a POST fetches with GET")
            << "POST"_ba << form << false << a << 302 << "http://b.test/y"_ba
            << u"http://b.test/y"_s << "GET"_ba << QByteArray();
        QTest::newRow("not a redirect") << "GET"_ba << QByteArray() << false << a << 304 << "/y"_ba
                                        << QString() << QByteArray() << QByteArray();
        QTest::newRow("no location") << "GET"_ba << QByteArray() << false << a << 302
                                     << QByteArray() << QString() << QByteArray() << QByteArray();
        QTest::newRow("not http") << "GET"_ba << QByteArray() << false << a << 302
                                  << "ftp://a.test/y"_ba << QString() << QByteArray()
                                  << QByteArray();
    }

    void redirectDecision()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(bool, withHeaders);
        QFETCH(QString, from);
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QString, nextUrl);
        QFETCH(QByteArray, nextMethod);
        QFETCH(QByteArray, nextBody);
        HttpRequest sent = get(QUrl(from));
        sent.method = method;
        sent.body = body;
        if (withHeaders)
            sent.headers.set("X-Api-Key", "k1");
        HttpResponse response;
        response.status = status;
        if (!location.isEmpty())
            response.headers.set("Location", location);

        const std::optional<HttpRequest> next = Http::redirected(sent, response);

        QCOMPARE(next.has_value(), !nextUrl.isEmpty());
        if (!next)
            return;
        QCOMPARE(next->url, QUrl(nextUrl));
        QCOMPARE(next->method, nextMethod);
        QCOMPARE(next->body, nextBody);
        QCOMPARE(next->headers, sent.headers);
    }

    void failuresWithoutAnswer_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("totalTimeoutMs"); // 0: no limit on the whole exchange
        QTest::addColumn<int>("cancelAfterMs"); // -1: never, 0: before sending
        QTest::addColumn<HttpError::Kind>("kind");
        QTest::addColumn<QNetworkReply::NetworkError>("networkError");

        FakeAnswer late {200, "late"_ba};
        late.delay = 3s;
        // The status line and part of the body arrive, then nothing more.
        const FakeAnswer stalled {200, "partial"_ba, {{"Content-Length", "100"}}};
        FakeAnswer cut = stalled;
        cut.dropConnection = true;

        QTest::newRow("slow answer times out")
            << late << 150 << 0 << -1 << HttpError::Kind::timedOut
            << QNetworkReply::OperationCanceledError;
        QTest::newRow("body stalling after the status times out")
            << stalled << 150 << 0 << -1 << HttpError::Kind::timedOut
            << QNetworkReply::OperationCanceledError;
        QTest::newRow("cancelled while waiting")
            << late << 5000 << 0 << 50 << HttpError::Kind::cancelled
            << QNetworkReply::OperationCanceledError;
        QTest::newRow("cancelled before sending")
            << late << 5000 << 0 << 0 << HttpError::Kind::cancelled
            << QNetworkReply::OperationCanceledError;
        QTest::newRow("cancel wins over a pending time-out")
            << late << 400 << 0 << 50 << HttpError::Kind::cancelled
            << QNetworkReply::OperationCanceledError;
        QTest::newRow("whole exchange past its total time-out")
            << late << 0 << 150 << -1 << HttpError::Kind::timedOut
            << QNetworkReply::OperationCanceledError;
        QTest::newRow("trickled body past its total time-out")
            << FakeAnswer::trickled(200, QByteArray(40, 'a'), 50ms) << 150 << 400 << -1
            << HttpError::Kind::timedOut << QNetworkReply::OperationCanceledError;
        QTest::newRow("connection dropped mid-body is no answer")
            << cut << 5000 << 0 << -1 << HttpError::Kind::transport
            << QNetworkReply::RemoteHostClosedError;
    }

    void failuresWithoutAnswer()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(int, timeoutMs);
        QFETCH(int, totalTimeoutMs);
        QFETCH(int, cancelAfterMs);
        QFETCH(HttpError::Kind, kind);
        QFETCH(QNetworkReply::NetworkError, networkError);
        FakeHttpServer server;
        server.on("GET", u"/slow"_s).reply(answer);

        CancellationSource source;
        HttpRequest request = get(server.url(u"/slow"_s));
        request.timeout = std::chrono::milliseconds(timeoutMs);
        request.totalTimeout = std::chrono::milliseconds(totalTimeoutMs);
        request.cancellation = source.token();
        if (cancelAfterMs == 0)
            source.cancel();
        else if (cancelAfterMs > 0)
            QTimer::singleShot(cancelAfterMs, [&source] { source.cancel(); });

        QElapsedTimer clock;
        clock.start();
        const std::optional<HttpError> error = failureOf(request);

        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), kind);
        QCOMPARE(error->networkError(), networkError);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(u"took %1 ms"_s.arg(clock.elapsed())));
        QCOMPARE(server.requests().size(), cancelAfterMs == 0 ? 0 : 1);
    }

    void bodyCap_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<qint64>("cap"); // 0: the default
        QTest::addColumn<bool>("answered");

        const FakeAnswer announced {200, "x"_ba, {{"Content-Length", "2000000000"}}};
        QTest::newRow("endless body stops at the default cap")
            << "GET"_ba << FakeAnswer::endlessBody() << qint64(0) << false;
        QTest::newRow("announced length past the default cap")
            << "GET"_ba << announced << qint64(0) << false;
        QTest::newRow("HEAD announcing a large body")
            << "HEAD"_ba << announced << qint64(0) << true;
        QTest::newRow("body at the cap")
            << "GET"_ba << FakeAnswer {200, QByteArray(1000, 'a')} << qint64(1000) << true;
        QTest::newRow("body one byte past the cap")
            << "GET"_ba << FakeAnswer {200, QByteArray(1001, 'a')} << qint64(1000) << false;
        QTest::newRow("error answer past the cap")
            << "GET"_ba << FakeAnswer {500, QByteArray(1001, 'a')} << qint64(1000) << false;
        QTest::newRow("cap raised above the default")
            << "GET"_ba << FakeAnswer {200, QByteArray(17 * 1024 * 1024, 'a')}
            << qint64(32 * 1024 * 1024) << true;
    }

    void bodyCap()
    {
        QFETCH(QByteArray, method);
        QFETCH(FakeAnswer, answer);
        QFETCH(qint64, cap);
        QFETCH(bool, answered);
        FakeHttpServer server;
        server.on(method, u"/big"_s).reply(answer);
        HttpRequest request = get(server.url(u"/big"_s));
        request.method = method;
        if (cap > 0)
            request.maxBodyBytes = cap;

        QElapsedTimer clock;
        clock.start();
        const std::optional<HttpError> error = failureOf(request);

        QCOMPARE(!error.has_value(), answered);
        if (error) {
            QCOMPARE(error->kind(), HttpError::Kind::transport);
            QVERIFY2(error->message().contains(QString::number(request.maxBodyBytes)),
                     qPrintable(error->message()));
            QVERIFY2(clock.elapsed() < 2000, qPrintable(u"took %1 ms"_s.arg(clock.elapsed())));
        }
    }

    void brokenContentEncodingIsNoAnswer_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<bool>("answered");

        const auto encoded = [](const QByteArray &encoding, const QByteArray &body) {
            return FakeAnswer {200, body, {{"Content-Encoding", encoding}}};
        };
        // qCompress() writes a zlib stream behind four bytes of length: "deflate" on the wire.
        const auto deflated = [](const QByteArray &plain) {
            return qCompress(plain).mid(4);
        };

        QTest::newRow("deflate body") << encoded("deflate", deflated("hello")) << true;
        QTest::newRow("corrupt gzip body") << encoded("gzip", "not gzip at all"_ba) << false;
        QTest::newRow("deflate bomb")
            << encoded("deflate", deflated(QByteArray(64 * 1024 * 1024, '\0'))) << false;
    }

    void brokenContentEncodingIsNoAnswer()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(bool, answered);
        FakeHttpServer server;
        server.on("GET", u"/packed"_s).reply(answer);

        std::optional<HttpResponse> response;
        std::optional<HttpError> error;
        try {
            response = runTask(Http::send(get(server.url(u"/packed"_s))));
        } catch (const HttpError &failure) {
            error = failure;
        }

        QCOMPARE(response.has_value(), answered);
        if (response)
            QCOMPARE(response->body, "hello"_ba);
        else
            QCOMPARE(error->kind(), HttpError::Kind::transport);
    }

    // A peer that trickles its answer never lets the quiet-spell limit fire; only a limit on the
    // whole exchange ends it, so a request has one even when its caller sets none.
    void requestsHaveAWholeExchangeLimitByDefault() { QVERIFY(HttpRequest().totalTimeout > 0ms); }

    void transportFailures_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QNetworkReply::NetworkError>("networkError");
        QTest::newRow("connection refused") << QUrl(u"http://127.0.0.1:%1/"_s.arg(closedPort()))
                                            << QNetworkReply::ConnectionRefusedError;
        // An address from a setting must not read local files.
        QTest::newRow("file address refused")
            << QUrl(u"file:///etc/hostname"_s) << QNetworkReply::ProtocolUnknownError;
        QTest::newRow("no address") << QUrl() << QNetworkReply::ProtocolUnknownError;
    }

    void transportFailures()
    {
        QFETCH(QUrl, url);
        QFETCH(QNetworkReply::NetworkError, networkError);

        const std::optional<HttpError> error = failureOf(get(url));

        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), HttpError::Kind::transport);
        QCOMPARE(error->networkError(), networkError);
        QVERIFY(!error->message().isEmpty());
    }

    void eachThreadHasItsOwnManager()
    {
        FakeHttpServer server;
        server.on("GET", u"/ping"_s).reply(200, "pong"_ba);
        QNetworkAccessManager *mainManager = &Http::manager();
        QCOMPARE(&Http::manager(), mainManager);
        QCOMPARE(mainManager->thread(), QThread::currentThread());

        QPointer<QNetworkAccessManager> workerManager;
        bool ownedByWorker = false;
        QByteArray body;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            workerManager = &Http::manager();
            ownedByWorker = workerManager->thread() == QThread::currentThread();
            try {
                body = runTask(Http::send(get(server.url(u"/ping"_s)))).body;
            } catch (const std::exception &error) {
                body = error.what();
            }
        }));
        worker->start();
        // The server answers from this thread's event loop, which QTRY keeps turning.
        QTRY_VERIFY(worker->isFinished());

        QVERIFY(ownedByWorker);
        QCOMPARE(body, "pong"_ba);
        // The worker's manager went with its thread; the main one is still there.
        QVERIFY(workerManager.isNull());
        QCOMPARE(&Http::manager(), mainManager);
    }

    void releasingTheManagerJoinsItsNetworkThread()
    {
        FakeHttpServer server;
        server.on("GET", u"/slow"_s).reply(200).delay(5s);
        server.on("GET", u"/fast"_s).reply(200, "done"_ba);
        const QPointer<QNetworkAccessManager> first = &Http::manager();

        CancellationSource source;
        HttpRequest slow = get(server.url(u"/slow"_s));
        slow.cancellation = source.token();
        const auto probe = start(Http::send(slow));
        QTRY_COMPARE(server.requests().size(), 1);
        QVERIFY(networkThreads() > 0);
        // Releasing it now would take the reply away from the request waiting on it.
        QVERIFY(!Http::releaseManager());
        source.cancel();
        QTRY_VERIFY(probe->done);

        QVERIFY(Http::releaseManager());
        QVERIFY(first.isNull());
        QTRY_COMPARE(networkThreads(), 0);
        // The next request makes a new manager.
        QCOMPARE(runTask(Http::send(get(server.url(u"/fast"_s)))).body, "done"_ba);
    }

    void logsNoSecrets()
    {
        FakeHttpServer server;
        server.on("POST", u"/v1/auth/token"_s).reply(401, "secret-in-answer"_ba);
        QLoggingCategory::setFilterRules(u"kivora.platform.http.debug=true"_s);
        capturedLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);

        HttpRequest request = get(server.url(u"/v1/auth/token?api_key=secret-in-query"_s));
        request.method = "POST";
        request.headers.set("Authorization", "Bearer secret-in-header");
        request.body = "password=secret-in-body";
        runTask(Http::send(request));
        request.url = QUrl(u"http://127.0.0.1:%1/?token=secret-in-query"_s.arg(closedPort()));
        failureOf(request);

        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(capturedLog.size(), 2); // the category does log these requests...
        for (const QString &line : std::as_const(capturedLog))
            QVERIFY2(!line.contains(u"secret"_s), qPrintable(line)); // ...but never their secrets
    }
};

QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
