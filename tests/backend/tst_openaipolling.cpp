#include "OpenAIClientFixture.h"
#include "backend/OpenAIClient.h"
#include "backend/ServerRetry.h"
#include "core/Json.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/Random.h"
#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/ScriptedTokenSource.h"
#include "support/TaskProbe.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

using Kind = OpenAIError::Kind;
using Status = OpenAIClient::JobStatusResponse;

namespace {

const QString kJobs = u"/v1/renamer/jobs/*"_s;
const QString kCancel = u"/v1/renamer/jobs/*/cancel"_s;

FakeAnswer job(const QByteArray &fields)
{
    return FakeAnswer(200, R"({"job_id":"job-1",)" + fields + "}");
}

FakeAnswer inState(const char *status)
{
    return job(QByteArray(R"("status":")") + status + "\"");
}

} // namespace

Q_DECLARE_METATYPE(QList<kivora::test::FakeAnswer>)

class TestOpenAIPolling : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenAIClientFixture> fixture;
    FakeHttpServer *server = nullptr;
    platform::ManualClock *clock = nullptr;
    OpenAIClient *client = nullptr;

    std::shared_ptr<Probe<Status>> poll(const QString &jobId = u"job-1"_s)
    {
        return start(client->pollJob(jobId));
    }

private slots:
    void init()
    {
        fixture = std::make_unique<OpenAIClientFixture>(11);
        server = &fixture->server;
        clock = &fixture->clock;
        client = fixture->client.get();
        server->on("POST", kCancel).reply(200);
    }

    void cleanup() { fixture.reset(); }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    // Each poll follows a sleep of 0.6 s growing by half, each jittered by 0.8 to 1.2; the
    // status requests carry the token but none of the submission's own headers.
    void pollsUntilTheJobSucceeds()
    {
        server->on("GET", kJobs)
            .replySequence({inState("queued"), inState("running"), inState("running"),
                            job(R"("status":"succeeded","response_json":{"choices":[{"message":
                 {"role":"assistant","content":"hi"},"finish_reason":"stop"}]})")});
        const auto probe = poll();
        const auto waits = fixture->drive(probe);
        QVERIFY(!probe->error);
        const auto &chat = probe->value->responseJson->chat;
        QVERIFY(chat && chat->choices);
        QCOMPARE(chat->choices->at(0).message->content, std::optional<QString>(u"hi"_s));
        QCOMPARE(chat->choices->at(0).finishReason, std::optional<QString>(u"stop"_s));

        const QList<std::pair<int, int>> bounds {
            {480, 720}, {720, 1080}, {1080, 1620}, {1620, 2430}};
        QCOMPARE(waits.size(), bounds.size());
        for (qsizetype i = 0; i < waits.size(); ++i) {
            QVERIFY2(waits[i] >= std::chrono::milliseconds(bounds[i].first)
                         && waits[i] <= std::chrono::milliseconds(bounds[i].second + 10),
                     qPrintable(QString::number(waits[i].count())));
        }
        const auto sent = server->requests("GET", kJobs);
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[0].path, u"/v1/renamer/jobs/job-1"_s);
        QCOMPARE(sent[0].headers.value("Authorization"), "Bearer tok");
        QCOMPARE(sent[0].headers.value("User-Agent"), "KivoAI/2.3");
        QCOMPARE(sent[0].headers.value("Accept"), "application/json");
        QVERIFY(!sent[0].headers.contains("X-Kivo-Client-Id"));
        QCOMPARE(server->requests("POST", kCancel).size(), 0);
    }

    // A failed or cancelled job names what went wrong, and is not cancelled again.
    void failedJobReason_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("reason");

        const QByteArray answer = R"("response_json":{"error":{"message":"B"}})";
        QTest::newRow("both") << R"("status":"failed","error_message":"A",)" + answer << u"A: B"_s;
        QTest::newRow("job message only")
            << QByteArray(R"("status":"canceled","error_message":"A")") << u"A"_s;
        QTest::newRow("answer message only") << R"("status":"failed",)" + answer << u"B"_s;
        QTest::newRow("empty job message and an answer")
            << R"("status":"failed","error_message":"",)" + answer << u": B"_s;
        QTest::newRow("empty job message alone")
            << QByteArray(R"("status":"failed","error_message":"")")
            << u"Job failed with no error message."_s;
        QTest::newRow("neither") << QByteArray(R"("status":"failed")")
                                 << u"Job failed with no error message."_s;
    }

    void failedJobReason()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, reason);
        server->on("GET", kJobs).reply(job(fields));
        const auto probe = poll();
        fixture->drive(probe);
        const auto error = errorOf<OpenAIError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::jobFailed);
        QCOMPARE(error->message(), reason);
        QCOMPARE(server->requests("POST", kCancel).size(), 0);
    }

    // Which failed polls are repeated, how the wait ends, and whether the job is then cancelled.
    void failedPolls_data()
    {
        QTest::addColumn<QList<FakeAnswer>>("answers");
        QTest::addColumn<int>("kind"); // an OpenAIError kind; -1 a decoding error; -2 success
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("warnings");

        QTest::newRow("404: job not found at once, no cancel")
            << QList<FakeAnswer> {404} << int(Kind::jobNotFound) << 1 << false << 0;
        QTest::newRow("404 after tolerated failures")
            << QList<FakeAnswer> {503, 503, 404} << int(Kind::jobNotFound) << 3 << false << 2;
        QTest::newRow("400: at once, no cancel")
            << QList<FakeAnswer> {400} << int(Kind::requestFailed) << 1 << false << 0;
        QTest::newRow("five 503: the fifth ends it, cancelled")
            << QList<FakeAnswer> {503} << int(Kind::requestFailed) << 5 << true << 4;
        QTest::newRow("a good poll resets the count")
            << QList<FakeAnswer> {503, 503, 503, 503, inState("running"),
                                  503, 503, 503, 503, inState("succeeded")}
            << -2 << 10 << false << 8;
        QTest::newRow("five unknown states: the decoding error, cancelled")
            << QList<FakeAnswer> {inState("paused")} << -1 << 5 << true << 4;
    }

    void failedPolls()
    {
        QFETCH(QList<FakeAnswer>, answers);
        QFETCH(int, kind);
        QFETCH(int, polls);
        QFETCH(bool, cancelled);
        QFETCH(int, warnings);

        server->on("GET", kJobs).replySequence(answers);
        const LogWatch log;
        const auto probe = poll();
        fixture->drive(probe);
        QVERIFY(probe->done);
        if (kind == -2) {
            QVERIFY(!probe->error);
        } else if (kind == -1) {
            QVERIFY(errorOf<json::DecodingError>(*probe));
        } else {
            const auto error = errorOf<OpenAIError>(*probe);
            QVERIFY(error);
            QCOMPARE(int(error->kind()), kind);
        }
        QCOMPARE(server->requests("GET", kJobs).size(), polls);
        QCOMPARE(server->requests("POST", kCancel).size(), cancelled ? 1 : 0);
        QCOMPARE(log.lines().filter(u"[WARNING] Job poll failed ("_s).size(), warnings);
        if (warnings > 0)
            QVERIFY(log.lines().contains(u"[WARNING] Job poll failed (1/5), the job may still be "
                                         u"running, polling again"_s));
    }

    // A job still running after 120 s is given up and cancelled on the backend.
    void givesUpAfterTheLimit()
    {
        server->on("GET", kJobs).reply(inState("running"));
        const auto probe = poll();
        fixture->drive(probe);
        const auto error = errorOf<OpenAIError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::jobTimedOut);
        const auto polls = server->requests("GET", kJobs).size();
        QVERIFY(polls >= 40 && polls <= 52);
        const auto cancels = server->requests("POST", kCancel);
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(cancels[0].path, u"/v1/renamer/jobs/job-1/cancel"_s);
        QCOMPARE(cancels[0].headers.value("Authorization"), "Bearer tok");
    }

    // Giving up the wait cancels the job, even though the waiting task is cancelled itself.
    void cancellingTheWaitCancelsTheJob()
    {
        server->on("GET", kJobs).reply(inState("queued"));
        platform::CancellationSource source;
        const auto probe = start(client->pollJob(u"job-1"_s, source.token()));
        QTRY_COMPARE(clock->pendingSleepers(), 1);
        source.cancel();
        QTRY_VERIFY(probe->done);
        QVERIFY(ServerRetry::isCancellation(probe->error));
        QCOMPARE(server->requests("GET", kJobs).size(), 0);
        QCOMPARE(server->requests("POST", kCancel).size(), 1);
    }

    // The id is one path segment whatever it holds; an id that cannot be one is refused unsent.
    void jobIdIsOneSegment()
    {
        server->on("GET", kJobs).reply(inState("succeeded"));
        const auto probe = poll(u"a/b?c"_s);
        fixture->drive(probe);
        QVERIFY(!probe->error);
        const auto sent = server->requests("GET", kJobs);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path, u"/v1/renamer/jobs/a%2Fb%3Fc"_s);

        for (const QString &id : {u""_s, u"."_s, u".."_s}) {
            const auto refused = poll(id);
            fixture->drive(refused);
            QCOMPARE(errorOf<OpenAIError>(*refused)->kind(), Kind::jobNotFound);
        }
        QCOMPARE(server->requests().size(), 1);
    }

    // Each reading of the answer is tried on its own.
    void answerReadings_data()
    {
        QTest::addColumn<QByteArray>("responseJson");
        QTest::addColumn<bool>("chat");
        QTest::addColumn<int>("choices"); // -1: no choices list
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("errorDetail");

        QTest::newRow("a string: neither")
            << QByteArray(R"("text")") << false << -1 << false << false;
        QTest::newRow("empty object: both, empty")
            << QByteArray("{}") << true << -1 << true << false;
        QTest::newRow("message without role: error still read")
            << QByteArray(R"({"choices":[{"message":{"content":"x"}}],"error":{"message":"m"}})")
            << false << -1 << true << true;
        QTest::newRow("a chat") << QByteArray(R"({"choices":[{}]})") << true << 1 << true << false;
    }

    void answerReadings()
    {
        QFETCH(QByteArray, responseJson);
        QFETCH(bool, chat);
        QFETCH(int, choices);
        QFETCH(bool, error);
        QFETCH(bool, errorDetail);

        server->on("GET", kJobs)
            .reply(job(R"("status":"succeeded","response_json":)" + responseJson));
        const auto probe = poll();
        fixture->drive(probe);
        QVERIFY(!probe->error);
        const auto answer = probe->value->responseJson;
        QVERIFY(answer);
        QCOMPARE(bool(answer->chat), chat);
        if (chat)
            QCOMPARE(answer->chat->choices ? int(answer->chat->choices->size()) : -1, choices);
        QCOMPARE(bool(answer->error), error);
        if (error)
            QCOMPARE(bool(answer->error->error), errorDetail);
    }
};

QTEST_GUILESS_MAIN(TestOpenAIPolling)
#include "tst_openaipolling.moc"
