#include "backend/NetworkMonitor.h"
#include "backend/ProxyClient.h"
#include "support/FakeBackend.h"
#include "support/LogWatch.h"
#include "support/RefusingPort.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

using platform::HttpError;
using Kind = HealthCheck::Kind;

Q_DECLARE_METATYPE(kivora::HealthCheck)
Q_DECLARE_METATYPE(kivora::HealthCheck::Kind)
Q_DECLARE_METATYPE(kivora::platform::HttpError::Kind)
Q_DECLARE_METATYPE(kivora::test::FakeAnswer)

namespace {

platform::HttpResponse answer(int status, const QByteArray &body)
{
    platform::HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

} // namespace

class TestHealthCheck : public QObject
{
    Q_OBJECT

private slots:
    // Joins Qt's network thread, so the transfers these tests abort are freed before the process
    // ends and the leak checker looks.
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<HealthCheck>("expected");

        const HealthCheck ok {Kind::ok};
        const HealthCheck unhealthy {Kind::unhealthy};
        QTest::newRow("ok") << 200 << R"({"status":"ok","version":"1.4.0"})"_ba << ok;
        QTest::newRow("ok with every field")
            << 200
            << R"({"status":"ok","db_write_queue_depth":0,"tpm_limit":90000,"queue_maxsize":50,
                   "openai_max_in_flight":4,"consumer_policy":{"force_json_mode":true,
                   "models":{"classify":"m1"},"max_tokens":{"edge":256}},"extra":[1]})"_ba
            << ok;
        QTest::newRow("camel-case keys")
            << 200 << R"({"status":"ok","dbWriteQueueDepth":3})"_ba << ok;
        QTest::newRow("degraded") << 200 << R"({"status":"degraded"})"_ba << unhealthy;
        QTest::newRow("status in capitals") << 200 << R"({"status":"OK"})"_ba << unhealthy;
        QTest::newRow("tpm_limit as text")
            << 200 << R"({"status":"ok","tpm_limit":"90000"})"_ba << unhealthy;
        QTest::newRow("nested field of the wrong type")
            << 200 << R"({"status":"ok","consumer_policy":{"max_tokens":{"edge":"many"}}})"_ba
            << unhealthy;
        QTest::newRow("no status") << 200 << R"({"version":"1.4.0"})"_ba << unhealthy;
        QTest::newRow("empty body") << 200 << QByteArray() << unhealthy;
        QTest::newRow("not json") << 200 << "<html>ok</html>"_ba << unhealthy;
        QTest::newRow("204 is not 200") << 204 << QByteArray() << HealthCheck::serverStatus(204);
        QTest::newRow("503") << 503 << R"({"status":"ok"})"_ba << HealthCheck::serverStatus(503);
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(HealthCheck, expected);
        QCOMPARE(ProxyClient::classifyHealth(answer(status, body)), expected);
    }

    void failures_data()
    {
        QTest::addColumn<HttpError::Kind>("kind");
        QTest::addColumn<QNetworkReply::NetworkError>("networkError");
        QTest::addColumn<bool>("machineOnline");
        QTest::addColumn<HealthCheck::Kind>("expected");

        QTest::newRow("time-out") << HttpError::Kind::timedOut
                                  << QNetworkReply::OperationCanceledError << true
                                  << Kind::timedOut;
        QTest::newRow("unknown host")
            << HttpError::Kind::transport << QNetworkReply::HostNotFoundError << true
            << Kind::unreachable;
        QTest::newRow("refused while offline")
            << HttpError::Kind::transport << QNetworkReply::ConnectionRefusedError << false
            << Kind::offline;
        QTest::newRow("network session failed")
            << HttpError::Kind::transport << QNetworkReply::NetworkSessionFailedError << true
            << Kind::offline;
    }

    void failures()
    {
        QFETCH(HttpError::Kind, kind);
        QFETCH(QNetworkReply::NetworkError, networkError);
        QFETCH(bool, machineOnline);
        QFETCH(HealthCheck::Kind, expected);
        const HttpError error(kind, networkError, u"failed"_s);
        QCOMPARE(ProxyClient::classifyHealth(error, machineOnline).kind, expected);
    }

    void userMessages_data()
    {
        QTest::addColumn<HealthCheck>("check");
        QTest::addColumn<QString>("message");

        QTest::newRow("ok") << HealthCheck {Kind::ok} << QString();
        QTest::newRow("offline") << HealthCheck {Kind::offline}
                                 << u"This Mac is offline. Check your internet connection."_s;
        QTest::newRow("timed out")
            << HealthCheck {Kind::timedOut} << u"The server took too long to answer."_s;
        QTest::newRow("unreachable") << HealthCheck {Kind::unreachable}
                                     << u"Couldn't reach the server. Check your network or VPN."_s;
        QTest::newRow("unhealthy")
            << HealthCheck {Kind::unhealthy} << u"The server is up but reported a problem."_s;
        QTest::newRow("204") << HealthCheck::serverStatus(204)
                             << u"The server answered with an error (HTTP 204)."_s;
    }

    void userMessages()
    {
        QFETCH(HealthCheck, check);
        QFETCH(QString, message);
        QCOMPARE(check.userMessage(), message);
    }

    void checkAsksTheHealthPathAnonymously()
    {
        FakeBackend backend;
        const LogWatch log;

        const HealthCheck result = runTask(ProxyClient(backend.baseUrl()).checkHealth());

        QCOMPARE(result.kind, Kind::ok);
        QVERIFY(log.lines().isEmpty());
        const auto sent = backend.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.constFirst().method, "GET"_ba);
        QCOMPARE(sent.constFirst().path, u"/health"_s);
        QVERIFY(!sent.constFirst().headers.contains("Authorization"));
    }

    void checkLogsWhatWentWrong_data()
    {
        QTest::addColumn<FakeAnswer>("health");
        QTest::addColumn<HealthCheck>("expected");
        QTest::addColumn<QString>("line");

        QTest::newRow("degraded") << FakeAnswer::json(200,
                                                      QJsonObject {{u"status"_s, u"degraded"_s}})
                                  << HealthCheck {Kind::unhealthy}
                                  << u"[WARNING] Service health check failed: unhealthy"_s;
        QTest::newRow("503") << FakeAnswer {503} << HealthCheck::serverStatus(503)
                             << u"[WARNING] Service health check failed: serverStatus(503)"_s;
        QTest::newRow("silent server") << FakeBackend::stalled(5s) << HealthCheck {Kind::timedOut}
                                       << u"[WARNING] Service health check failed: The request "
                                          u"did not finish within 200 ms"_s;
        // Never quiet for long, never done in time.
        QTest::newRow("trickling server")
            << FakeAnswer::trickled(200, R"({"status":"ok"})"_ba, 50ms)
            << HealthCheck {Kind::timedOut}
            << u"[WARNING] Service health check failed: The request did not finish within 200 ms"_s;
    }

    void checkLogsWhatWentWrong()
    {
        QFETCH(FakeAnswer, health);
        QFETCH(HealthCheck, expected);
        QFETCH(QString, line);
        FakeBackend backend;
        backend.setHealth(health);
        const LogWatch log;

        const HealthCheck result =
            runTask(ProxyClient(backend.baseUrl(), nullptr, 200ms).checkHealth());

        QCOMPARE(result, expected);
        QCOMPARE(log.lines(), QStringList {line});
    }

    void offlineMachineIsToldApartFromADeadServer()
    {
        const RefusingPort refusing;
        const QUrl nowhere = refusing.url();
        auto source = std::make_unique<platform::ManualNetworkPathSource>();
        platform::ManualNetworkPathSource *path = source.get();
        NetworkMonitor network(std::move(source));

        QCOMPARE(runTask(ProxyClient(nowhere, &network).checkHealth()).kind, Kind::unreachable);
        path->report({.satisfied = false});
        QTRY_VERIFY(!network.isConnected());
        QCOMPARE(runTask(ProxyClient(nowhere, &network).checkHealth()).kind, Kind::offline);
    }
};

QTEST_GUILESS_MAIN(TestHealthCheck)
#include "tst_healthcheck.moc"
