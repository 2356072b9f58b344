#include "backend/AnalyticsClient.h"
#include "platform/Http.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"

#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

using AnalyticsError = AnalyticsClient::AnalyticsError;

class TestAnalyticsClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<AnalyticsClient> client;

    void serve(const QString &path, const QByteArray &json)
    {
        backend->onData("GET", path, {FakeAnswer {200, json}});
    }

private slots:
    // Joins Qt's network thread, so the transfers these tests abort are freed before the process
    // ends and the leak checker looks.
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void init()
    {
        backend = std::make_unique<FakeBackend>();
        tokens = std::make_unique<ScriptedTokenSource>();
        tokens->token = backend->issueToken(u"admin"_s);
        client = std::make_unique<AnalyticsClient>(backend->baseUrl(), *tokens);
    }

    void fileMatchQuery_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<std::optional<QString>>("clientId");
        QTest::addColumn<std::optional<QString>>("search");
        QTest::addColumn<QString>("query");

        const std::optional<QString> none;
        QTest::newRow("limit only") << 50 << none << none << none << u"limit=50"_s;
        // A given value is sent even when empty; one not given is left out.
        QTest::newRow("empty status, client, no search")
            << 20 << std::optional(QString(u""_s)) << std::optional(u"client-1"_s) << none
            << u"limit=20&status=&client_id=client-1"_s;
        QTest::newRow("search is encoded")
            << 5 << none << none << std::optional(u"a&b c"_s) << u"limit=5&search=a%26b%20c"_s;
    }

    void fileMatchQuery()
    {
        QFETCH(int, limit);
        QFETCH(std::optional<QString>, status);
        QFETCH(std::optional<QString>, clientId);
        QFETCH(std::optional<QString>, search);
        QFETCH(QString, query);
        serve(u"/api/analytics/file-matches"_s, "[]");

        QVERIFY(runTask(client->fetchFileMatches(limit, status, clientId, search)).isEmpty());

        const auto sent = backend->requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.constFirst().path, u"/api/analytics/file-matches"_s);
        QCOMPARE(sent.constFirst().query.toString(QUrl::FullyEncoded), query);
    }

    void everyRequestCarriesTheAccountToken()
    {
        serve(u"/api/analytics/overview"_s,
              R"({"total_requests":10,"total_jobs":4,"total_tokens":900,"success_rate":0.75,
                  "avg_response_time":120,"active_clients":3,"db_write_queue_depth":0})"_ba);

        const AnalyticsClient::OverviewStats overview = runTask(client->fetchOverview());

        QCOMPARE(overview, (AnalyticsClient::OverviewStats {10, 4, 900, 0.75, 120, 3, 0}));
        QCOMPARE(backend->requests().constFirst().headers.value("Authorization"),
                 "Bearer " + tokens->token->toUtf8());
    }

    void withoutATokenNothingIsAsked()
    {
        tokens->token.reset();
        try {
            runTask(client->fetchTopClients());
            QFAIL("no error");
        } catch (const AnalyticsError &error) {
            QCOMPARE(error.kind(), AnalyticsError::Kind::requestFailed);
        }
        QVERIFY(backend->requests().isEmpty());
    }

    void anythingButA200Fails_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::newRow("204 without a body") << FakeAnswer {204};
        QTest::newRow("201 with a body") << FakeAnswer {201, R"({"labels":[],"data":[]})"};
        QTest::newRow("401") << FakeAnswer {401};
    }

    void anythingButA200Fails()
    {
        QFETCH(FakeAnswer, answer);
        backend->onData("GET", u"/api/analytics/requests-chart"_s, {answer});
        try {
            runTask(client->fetchRequestsChart());
            QFAIL("no error");
        } catch (const AnalyticsError &error) {
            QCOMPARE(error.kind(), AnalyticsError::Kind::requestFailed);
            QCOMPARE(error.userMessage(), u"Analytics request failed"_s);
        }
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("snake case") << R"({"total_requests":1,"total_jobs":1,"total_tokens":1,
            "success_rate":1,"avg_response_time":1,"active_clients":1,"db_write_queue_depth":1})"_ba
                                    << true;
        QTest::newRow("camel case") << R"({"totalRequests":1,"totalJobs":1,"totalTokens":1,
            "successRate":1,"avgResponseTime":1,"activeClients":1,"dbWriteQueueDepth":1})"_ba
                                    << true;
        QTest::newRow("fractional response time") << R"({"total_requests":1,"total_jobs":1,
            "total_tokens":1,"success_rate":1,"avg_response_time":1.5,"active_clients":1,
            "db_write_queue_depth":1})"_ba << false;
        QTest::newRow("missing key") << R"({"total_requests":1})"_ba << false;
    }

    void decoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        serve(u"/api/analytics/overview"_s, body);
        bool decoded = true;
        try {
            runTask(client->fetchOverview());
        } catch (const json::DecodingError &) {
            decoded = false;
        }
        QCOMPARE(decoded, decodes);
    }

    void trickledAnswerTimesOut()
    {
        backend->onData("GET", u"/api/analytics/top-clients"_s,
                        {FakeAnswer::trickled(200, "[  ]"_ba, 150ms)});
        const AnalyticsClient impatient(backend->baseUrl(), *tokens, 200ms);
        try {
            runTask(impatient.fetchTopClients());
            QFAIL("no error");
        } catch (const platform::HttpError &error) {
            QCOMPARE(error.kind(), platform::HttpError::Kind::timedOut);
        }
    }

    void optionalFieldsMayBeMissing()
    {
        serve(u"/api/analytics/recent-jobs"_s,
              R"([{"id":"j1","client_id":"c1","use_case":"classify","status":"done",
                   "est_tokens":40}])"_ba);
        const auto jobs = runTask(client->fetchRecentJobs());
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.constFirst().estTokens, 40);
        QVERIFY(!jobs.constFirst().actualTotalTokens);
        QVERIFY(!jobs.constFirst().totalTimeMs);

        // match_status is required.
        serve(u"/api/analytics/file-matches"_s,
              R"([{"timestamp":1.5,"job_id":"j1","client_id":"c1","use_case":"classify",
                   "original_filename":"a.mkv"}])"_ba);
        try {
            runTask(client->fetchFileMatches(10));
            QFAIL("decoded without match_status");

        } catch (const json::DecodingError &error) {
            QCOMPARE(error.kind(), json::DecodingError::Kind::keyNotFound);
            QCOMPARE(error.path(), u"[0].matchStatus"_s);
        }
    }

    void fileMatchStatistics()
    {
        serve(u"/api/analytics/file-match-stats"_s,
              R"({"total_files":3,"matched":2,"classified":1,"unmatched":0,"errors":0,
                  "low_confidence":1,"match_rate":66.7,
                  "categories":[{"category":"movie","count":2}],
                  "hourly":[{"hour":13,"total":3,"success":2}]})"_ba);
        const auto stats = runTask(client->fetchFileMatchStats());
        QCOMPARE(stats.totalFiles, 3);
        QCOMPARE(stats.categories,
                 (QList<AnalyticsClient::FileMatchStats::CategoryCount> {{u"movie"_s, 2}}));
        QCOMPARE(stats.hourly, (QList<AnalyticsClient::FileMatchStats::HourlyStats> {{13, 3, 2}}));
    }

    void baseAddressWithATrailingSlash()
    {
        serve(u"/api/analytics/tokens-chart"_s, R"({"labels":["mon"],"data":[7]})"_ba);
        QUrl base = backend->baseUrl();
        base.setPath(u"/"_s);
        const AnalyticsClient slashed(base, *tokens);

        const auto chart = runTask(slashed.fetchTokensChart());
        QCOMPARE(chart.labels, QStringList {u"mon"_s});
        QCOMPARE(backend->requests().constFirst().path, u"/api/analytics/tokens-chart"_s);
    }
};

Q_DECLARE_METATYPE(kivora::test::FakeAnswer)
Q_DECLARE_METATYPE(std::optional<QString>)

QTEST_GUILESS_MAIN(TestAnalyticsClient)
#include "tst_analyticsclient.moc"
