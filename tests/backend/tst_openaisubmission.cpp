#include "OpenAIClientFixture.h"
#include "backend/OpenAIClient.h"
#include "backend/ServerRetry.h"
#include "core/Json.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/Random.h"
#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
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

namespace {

const QString kSubmit = u"/v1/renamer/openai/chat_async"_s;

FakeAnswer accepted(const QString &jobId = u"job-1"_s)
{
    return FakeAnswer::json(200, QJsonObject {{u"job_id"_s, jobId}, {u"status"_s, u"queued"_s}});
}

OpenAIPromptRequest prompt()
{
    OpenAIPromptRequest request;
    request.templateName = u"legacy_parse"_s;
    request.variables.insert(u"filename"_s, QString(u"Show.S01E02.mkv"_s));
    return request;
}

QStringList tagged(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines) {
        if (line.contains(u"[AI.") || line.contains(u"Job submission"))
            result.append(line);
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(QList<kivora::test::FakeAnswer>)

class TestOpenAISubmission : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenAIClientFixture> fixture;
    FakeHttpServer *server = nullptr;
    platform::ManualClock *clock = nullptr;
    ScriptedTokenSource *tokens = nullptr;
    OpenAIClient *client = nullptr;

private slots:
    void init()
    {
        fixture = std::make_unique<OpenAIClientFixture>(7);
        server = &fixture->server;
        clock = &fixture->clock;
        tokens = &fixture->tokens;
        client = fixture->client.get();
    }

    void cleanup() { fixture.reset(); }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    // Four failures leave the breaker closed and say nothing; from the fifth on each failure
    // opens it, for 30 s doubling to at most 300 s, with one line each time.
    void breakerCooldownGrowsWithTheCount_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("cooldownSeconds");

        QTest::newRow("4 failures: closed") << 4 << 0;
        QTest::newRow("5 failures: 30 s") << 5 << 30;
        QTest::newRow("6 failures: 60 s") << 6 << 60;
        QTest::newRow("8 failures: 240 s") << 8 << 240;
        QTest::newRow("9 failures: capped at 300 s") << 9 << 300;
        QTest::newRow("40 failures: still 300 s") << 40 << 300;
    }

    void breakerCooldownGrowsWithTheCount()
    {
        QFETCH(int, failures);
        QFETCH(int, cooldownSeconds);

        // Each failure is recorded after the cool-down before it has passed, as a probing job
        // that failed again would be.
        for (int i = 1; i < failures; ++i) {
            client->recordProxyFailure();
            clock->advance(300s);
            QVERIFY(!client->isCircuitOpen());
        }
        const LogWatch log;
        client->recordProxyFailure();
        const QStringList expected = failures >= 5
            ? QStringList {u"[WARNING] [AI.4] Service temporarily unavailable"_s}
            : QStringList {};
        QCOMPARE(log.lines(), expected);
        if (cooldownSeconds == 0) {
            QVERIFY(!client->isCircuitOpen());
            return;
        }
        clock->advance(std::chrono::seconds(cooldownSeconds) - 1ms);
        QVERIFY(client->isCircuitOpen());
        clock->advance(1ms);
        QVERIFY(!client->isCircuitOpen());
    }

    // A success forgets the count: four more failures leave the breaker closed again.
    void successResetsTheBreaker()
    {
        for (int i = 0; i < 5; ++i)
            client->recordProxyFailure();
        QVERIFY(client->isCircuitOpen());
        client->recordProxySuccess();
        QVERIFY(!client->isCircuitOpen());

        const LogWatch log;
        for (int i = 0; i < 4; ++i)
            client->recordProxyFailure();
        QVERIFY(!client->isCircuitOpen());
        QCOMPARE(log.lines(), QStringList());
        client->recordProxyFailure();
        clock->advance(29s);
        QVERIFY(client->isCircuitOpen());
    }

    // The headers a submission carries, and one key shared by the attempts of one submission
    // but never by two submissions.
    void attemptsShareOneIdempotencyKey()
    {
        server->on("POST", kSubmit).replySequence({503, 503, accepted(), accepted(u"job-2"_s)});
        fixture->analytics = false;
        tokens->token.reset();

        const auto probe = start(client->submitJob(prompt(), AIUseCaseKind::edge));
        const auto waits = fixture->drive(probe);
        QVERIFY(probe->done);
        QVERIFY(!probe->error);
        QCOMPARE(probe->value->jobId, u"job-1"_s);
        QCOMPARE(waits.size(), 2);
        QVERIFY(waits[0] >= 500ms && waits[0] <= 610ms);
        QVERIFY(waits[1] >= 1000ms && waits[1] <= 1210ms);

        const auto second = runTask(client->submitJob(prompt(), AIUseCaseKind::normalize));
        QCOMPARE(second.jobId, u"job-2"_s);

        const auto sent = server->requests();
        QCOMPARE(sent.size(), 4);
        const QByteArray key = sent[0].headers.value("Idempotency-Key");
        QCOMPARE(key,
                 QUuid::fromString(QString::fromLatin1(key))
                     .toString(QUuid::WithoutBraces)
                     .toUpper()
                     .toLatin1());
        QCOMPARE(sent[1].headers.value("Idempotency-Key"), key);
        QCOMPARE(sent[2].headers.value("Idempotency-Key"), key);
        QVERIFY(sent[3].headers.value("Idempotency-Key") != key);

        const RecordedRequest &first = sent[0];
        QVERIFY(!first.headers.contains("Authorization"));
        QCOMPARE(first.headers.value("X-Kivo-Client-Id"), "device-42");
        QCOMPARE(first.headers.value("X-Kivo-Use-Case"), "edge");
        QCOMPARE(first.headers.value("X-Kivo-Analytics"), "off");
        QCOMPARE(first.headers.value("User-Agent"), "KivoAI/2.3");
        QCOMPARE(first.headers.value("Content-Type"), "application/json");
        QCOMPARE(first.json().object(), prompt().toJson());
        QCOMPARE(sent[3].headers.value("X-Kivo-Use-Case"), "normalize");
    }

    // How each answer ends a submission, how many requests it took, and what was logged.
    void failedSubmissions_data()
    {
        QTest::addColumn<QList<FakeAnswer>>("answers");
        QTest::addColumn<int>("kind"); // an OpenAIError kind, or -1 for a decoding error
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("lines");

        const QString retrying = u"[WARNING] [AI.16] Service unavailable, retrying"_s;
        const QString attemptFailed = u"[WARNING] [AI.17] Job submission attempt failed"_s;
        const QString rateLimited = u"[WARNING] [AI.14] Rate limited, waiting"_s;
        const QString queueFull = u"[WARNING] [AI.13] Job queue full, waiting"_s;
        const QString http504 = u"[ERROR] Job submission failed with HTTP 504. Body: gateway"_s;

        QTest::newRow("three 503: proxy busy")
            << QList<FakeAnswer> {503} << int(Kind::proxyBusy) << 0 << 3
            << QStringList {retrying, retrying, attemptFailed};
        QTest::newRow("three 504: request failed")
            << QList<FakeAnswer> {{504, "gateway"}} << int(Kind::requestFailed) << 504 << 3
            << QStringList {http504, attemptFailed, http504, attemptFailed, http504, attemptFailed};
        QTest::newRow("400: at once")
            << QList<FakeAnswer> {{400, "bad"}} << int(Kind::requestFailed) << 400 << 1
            << QStringList {u"[ERROR] Job submission failed with HTTP "
                            u"400. Body: bad"_s};
        QTest::newRow("429 with both texts: daily limit at once")
            << QList<FakeAnswer> {{429, "Daily job limit reached. Too many active jobs"}}
            << int(Kind::dailyLimitReached) << 0 << 1 << QStringList {};
        QTest::newRow("three 429 queue full")
            << QList<FakeAnswer> {{429, "Too many active jobs"}} << int(Kind::tooManyActiveJobs)
            << 0 << 3 << QStringList {queueFull, queueFull, attemptFailed};
        QTest::newRow("three plain 429, one not UTF-8")
            << QList<FakeAnswer> {{429, "\xff\xfe Daily job limit reached"}, 429}
            << int(Kind::rateLimitExceeded) << 0 << 3
            << QStringList {rateLimited, rateLimited, attemptFailed};
        QTest::newRow("2xx without status: the decoding error")
            << QList<FakeAnswer> {FakeAnswer::json(200, QJsonObject {{u"job_id"_s, u"j"_s}})} << -1
            << 0 << 3 << QStringList {attemptFailed, attemptFailed, attemptFailed};
        QTest::newRow("a job id that cannot be a path segment")
            << QList<FakeAnswer> {FakeAnswer::json(
                   200, QJsonObject {{u"job_id"_s, u".."_s}, {u"status"_s, u"queued"_s}})}
            << -1 << 0 << 3 << QStringList {attemptFailed, attemptFailed, attemptFailed};
    }

    void failedSubmissions()
    {
        QFETCH(QList<FakeAnswer>, answers);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(QStringList, lines);

        server->on("POST", kSubmit).replySequence(answers);
        const LogWatch log;
        const auto probe = start(client->submitJob(prompt(), AIUseCaseKind::normalize));
        fixture->drive(probe);
        QVERIFY(probe->done);

        if (kind < 0) {
            QVERIFY(errorOf<json::DecodingError>(*probe));
        } else {
            const auto error = errorOf<OpenAIError>(*probe);
            QVERIFY(error);
            QCOMPARE(int(error->kind()), kind);
            QCOMPARE(error->status(), status ? std::optional<int>(status) : std::nullopt);
            if (error->kind() == Kind::dailyLimitReached)
                QCOMPARE(error->message(), QString::fromLatin1(answers[0].body));
        }
        QCOMPARE(server->requests().size(), requests);
        QCOMPARE(tagged(log.lines()), lines);
    }

    // A queue that stays full is waited out 1 s, then 2 s, without jitter.
    void fullQueueWaitsWholeSeconds()
    {
        server->on("POST", kSubmit).reply(429, "Too many active jobs");
        const auto probe = start(client->submitJob(prompt(), AIUseCaseKind::normalize));
        QCOMPARE(fixture->drive(probe), (QList<std::chrono::nanoseconds> {1s, 2s}));
    }

    // A 403 refuses at once with its user text and starts a five-minute cool-down, which a
    // success ends early.
    void forbiddenStartsTheCooldown()
    {
        server->on("POST", kSubmit).reply(403, "denied");
        const LogWatch log;
        const auto probe = start(client->submitJob(prompt(), AIUseCaseKind::edge));
        fixture->drive(probe);
        const auto error = errorOf<OpenAIError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::authRejected);
        QCOMPARE(error->errorDescription(),
                 u"Renaming service is refusing requests for now — it will recover by itself"_s);
        QCOMPARE(log.lines(),
                 QStringList {u"[ERROR] [AI.15] AI service access denied, cooldown active"_s});
        QCOMPARE(server->requests().size(), 1);

        clock->advance(300s - 1ms);
        QVERIFY(client->isAuthRejected());
        clock->advance(1ms);
        QVERIFY(!client->isAuthRejected());

        const auto again = start(client->submitJob(prompt(), AIUseCaseKind::edge));
        fixture->drive(again);
        QVERIFY(errorOf<OpenAIError>(*again));
        QVERIFY(client->isAuthRejected());
        client->recordProxySuccess();
        QVERIFY(!client->isAuthRejected());
    }

    // A 401 goes through one token renewal; a refusal after it ends the submission at once.
    void refusedTokenIsRenewedOnce()
    {
        server->on("POST", kSubmit).reply(401);
        tokens->renewed = u"tok2"_s;
        const auto probe = start(client->submitJob(prompt(), AIUseCaseKind::edge));
        fixture->drive(probe);
        const auto error = errorOf<OpenAIError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->status(), std::optional<int>(401));
        const auto sent = server->requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].headers.value("Authorization"), "Bearer tok");
        QCOMPARE(sent[1].headers.value("Authorization"), "Bearer tok2");
    }

    // Cancelling during a wait ends the submission with a cancellation and sends nothing more.
    void cancelDuringAWait()
    {
        server->on("POST", kSubmit).reply(503);
        platform::CancellationSource source;
        const auto probe = start(client->submitJob(prompt(), AIUseCaseKind::edge, source.token()));
        QTRY_COMPARE(clock->pendingSleepers(), 1);
        source.cancel();
        QTRY_VERIFY(probe->done);
        QVERIFY(ServerRetry::isCancellation(probe->error));
        QCOMPARE(server->requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOpenAISubmission)
#include "tst_openaisubmission.moc"
