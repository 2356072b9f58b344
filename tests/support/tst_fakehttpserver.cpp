#include "platform/Http.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kivora::platform;
using namespace kivora::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

HttpResponse send(const QByteArray &method, const QUrl &url, const QByteArray &body = {})
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    return runTask(Http::send(request));
}

} // namespace

class TestFakeHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void routesMatchByMethodAndPattern_data()
    {
        QTest::addColumn<QByteArray>("routeMethod");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("matches");

        QTest::newRow("exact") << "GET"_ba << u"/v1/items"_s << "GET"_ba << u"/v1/items"_s << true;
        QTest::newRow("route method in lower case")
            << "get"_ba << u"/v1/items"_s << "GET"_ba << u"/v1/items"_s << true;
        QTest::newRow("other method")
            << "GET"_ba << u"/v1/items"_s << "POST"_ba << u"/v1/items"_s << false;
        QTest::newRow("any method")
            << "*"_ba << u"/v1/items"_s << "DELETE"_ba << u"/v1/items"_s << true;
        QTest::newRow("trailing slash differs")
            << "GET"_ba << u"/v1/items"_s << "GET"_ba << u"/v1/items/"_s << false;
        QTest::newRow("star takes one segment")
            << "GET"_ba << u"/v1/items/*"_s << "GET"_ba << u"/v1/items/42"_s << true;
        QTest::newRow("star in the middle")
            << "PUT"_ba << u"/v1/*/watched"_s << "PUT"_ba << u"/v1/42/watched"_s << true;
        QTest::newRow("star takes no more than one segment")
            << "GET"_ba << u"/v1/items/*"_s << "GET"_ba << u"/v1/items/42/x"_s << false;
        QTest::newRow("star needs a segment")
            << "GET"_ba << u"/v1/items/*"_s << "GET"_ba << u"/v1/items"_s << false;
        QTest::newRow("star is not a prefix glob")
            << "GET"_ba << u"/v1/it*"_s << "GET"_ba << u"/v1/items"_s << false;
        QTest::newRow("double star takes the rest")
            << "GET"_ba << u"/v1/**"_s << "GET"_ba << u"/v1/items/42/x"_s << true;
        QTest::newRow("double star takes nothing")
            << "GET"_ba << u"/v1/**"_s << "GET"_ba << u"/v1"_s << true;
        QTest::newRow("decoded path")
            << "GET"_ba << u"/library/Ab Cd"_s << "GET"_ba << u"/library/Ab%20Cd"_s << true;
    }

    void routesMatchByMethodAndPattern()
    {
        QFETCH(QByteArray, routeMethod);
        QFETCH(QString, pattern);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, matches);
        FakeHttpServer server;
        FakeHttpServer::Route &route = server.on(routeMethod, pattern).reply(200, "hit"_ba);

        const HttpResponse response = send(method, server.url(path));

        QCOMPARE(response.status, matches ? 200 : 404);
        QCOMPARE(route.hits(), matches ? 1 : 0);
        QCOMPARE(server.requests(routeMethod, pattern).size(), matches ? 1 : 0);
    }

    void newestRouteWinsAndDefaultAnswersTheRest()
    {
        FakeHttpServer server;
        server.on("GET", u"/v1/items/*"_s).reply(200, "any"_ba);
        server.on("GET", u"/v1/items/42"_s).reply(200, "42"_ba);
        // Asking again for a route gives the same one, to script it anew.
        server.on("GET", u"/v1/items/*"_s).reply(200, "any item"_ba);

        QCOMPARE(send("GET", server.url(u"/v1/items/42"_s)).body, "42"_ba);
        QCOMPARE(send("GET", server.url(u"/v1/items/7"_s)).body, "any item"_ba);
        QCOMPARE(send("GET", server.url(u"/v2"_s)).status, 404);
        server.setDefaultAnswer({418, "teapot"_ba});
        const HttpResponse unmatched = send("GET", server.url(u"/v2"_s));
        QCOMPARE(unmatched.status, 418);
        QCOMPARE(unmatched.body, "teapot"_ba);
    }

    void sequenceEndsOnItsLastAnswer()
    {
        FakeHttpServer server;
        FakeHttpServer::Route &route =
            server.on("POST", u"/v1/auth/token"_s)
                .replySequence({{503, "busy"_ba},
                                500,
                                FakeAnswer::json(200, QJsonObject {{u"token"_s, u"t1"_s}})});
        QList<int> statuses;
        for (int i = 0; i < 4; ++i)
            statuses.append(send("POST", server.url(u"/v1/auth/token"_s)).status);

        QCOMPARE(statuses, (QList<int> {503, 500, 200, 200}));
        QCOMPARE(route.hits(), 4);
        const HttpResponse last = send("POST", server.url(u"/v1/auth/token"_s));
        QCOMPARE(last.headers.value("content-type"), "application/json"_ba);
        QCOMPARE(last.body, R"({"token":"t1"})"_ba);

        // Scripting anew starts from the first answer again.
        route.replySequence({201, 202});
        QCOMPARE(send("POST", server.url(u"/v1/auth/token"_s)).status, 201);
    }

    void delayedAnswerDoesNotHoldUpOthers()
    {
        FakeHttpServer server;
        server.on("GET", u"/slow"_s).reply(200, "slow"_ba).delay(400ms);
        server.on("GET", u"/fast"_s).reply(200, "fast"_ba);
        HttpRequest slowRequest;
        slowRequest.url = server.url(u"/slow"_s);

        QElapsedTimer clock;
        clock.start();
        QCoro::Task<HttpResponse> slow = Http::send(slowRequest);
        QTRY_COMPARE(server.requests().size(), 1);
        QCOMPARE(send("GET", server.url(u"/fast"_s)).body, "fast"_ba);
        QVERIFY(!slow.isReady());

        QCOMPARE(runTask(std::move(slow)).body, "slow"_ba);
        QVERIFY(clock.elapsed() >= 400);
    }

    void trickledBodyArrivesWholeInItsOwnTime()
    {
        FakeHttpServer server;
        server.on("GET", u"/slow"_s).reply(FakeAnswer::trickled(200, "abcdef"_ba, 60ms, 2));

        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = send("GET", server.url(u"/slow"_s));

        QCOMPARE(response.body, "abcdef"_ba);
        QCOMPARE(response.headers.value("Content-Length"), "6"_ba);
        // Three pieces, each after its own interval.
        QVERIFY2(clock.elapsed() >= 170, qPrintable(QString::number(clock.elapsed())));
    }

    void handlerComputesAnswers()
    {
        FakeHttpServer server;
        int created = 0;
        server.on("POST", u"/api/v3/series"_s).handle([&created](const RecordedRequest &request) {
            QJsonObject series = request.json().object();
            series[u"id"_s] = ++created;
            return FakeAnswer::json(201, series);
        });

        const HttpResponse first =
            send("POST", server.url(u"/api/v3/series"_s), R"({"title":"A"})");
        const HttpResponse second =
            send("POST", server.url(u"/api/v3/series"_s), R"({"title":"B"})");

        QCOMPARE(first.status, 201);
        QCOMPARE(QJsonDocument::fromJson(first.body)[u"id"_s].toInt(), 1);
        QCOMPARE(QJsonDocument::fromJson(second.body)[u"title"_s].toString(), u"B"_s);
        QCOMPARE(QJsonDocument::fromJson(second.body)[u"id"_s].toInt(), 2);
    }

    void recordsEveryRequest()
    {
        FakeHttpServer server;
        server.on("PUT", u"/api/v3/movie/*"_s).reply(202);

        HttpRequest request;
        request.method = "PUT";
        request.url = server.url(u"/api/v3/movie/7?moveFiles=true&name=A%20%26%20B"_s);
        request.headers.set("X-Api-Key", "abc").add("Accept", "application/json");
        request.body = R"({"monitored":false})";
        QCOMPARE(runTask(Http::send(request)).status, 202);
        send("GET", server.url(u"/unrouted?x=1"_s));

        QCOMPARE(server.requests().size(), 2);
        const RecordedRequest &put = server.requests().at(0);
        QCOMPARE(put.method, "PUT"_ba);
        QCOMPARE(put.path, u"/api/v3/movie/7"_s);
        QCOMPARE(put.query.queryItemValue(u"moveFiles"_s), u"true"_s);
        QCOMPARE(put.query.queryItemValue(u"name"_s, QUrl::FullyDecoded), u"A & B"_s);
        QCOMPARE(put.headers.value("x-api-key"), "abc"_ba);
        QCOMPARE(put.headers.value("ACCEPT"), "application/json"_ba);
        QCOMPARE(put.body, R"({"monitored":false})"_ba);
        QCOMPARE(put.json()[u"monitored"_s].toBool(true), false);
        // Unmatched requests are recorded too.
        QCOMPARE(server.requests().at(1).path, u"/unrouted"_s);
        QCOMPARE(server.requests("PUT", u"/api/**"_s).size(), 1);

        server.clearRequests();
        QVERIFY(server.requests().isEmpty());
    }

    void urlResolvesPathAndQuery()
    {
        FakeHttpServer server;
        QVERIFY(server.isListening());
        const QUrl url = server.url(u"/v1/items?page=2"_s);
        QCOMPARE(url.host(), u"127.0.0.1"_s);
        QCOMPARE(url.port(), int(server.port()));
        QCOMPARE(url.path(), u"/v1/items"_s);
        QCOMPARE(url.query(), u"page=2"_s);
        QCOMPARE(server.url().path(), u"/"_s);
    }
};

QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fakehttpserver.moc"
