#include "OpenAIClientFixture.h"
#include "backend/OpenAIClient.h"
#include "backend/ServerRetry.h"
#include "core/Json.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/Random.h"
#include "support/FakeAIJobService.h"
#include "support/LogWatch.h"
#include "support/ScriptedTokenSource.h"
#include "support/TaskProbe.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

using Kind = OpenAIError::Kind;
using Results = QList<AINormalizationResult>;

namespace {

// A readable answer for `names`: each a film titled after itself.
QString resultsFor(const QStringList &names)
{
    QJsonArray results;
    for (const QString &name : names)
        results.append(QJsonObject {{u"input_filename"_s, name},
                                    {u"category"_s, u"MOVIE"_s},
                                    {u"canonical_title"_s, name.toUpper()}});
    return QString::fromUtf8(QJsonDocument(QJsonObject {{u"results"_s, results}}).toJson());
}

QStringList inputs(const Results &results)
{
    QStringList names;
    for (const AINormalizationResult &result : results)
        names.append(result.inputFilename);
    return names;
}

QStringList tagged(const QStringList &lines)
{
    return lines.filter(u"[AI."_s);
}

} // namespace

class TestOpenAIBatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenAIClientFixture> fixture;
    FakeHttpServer *server = nullptr;
    platform::ManualClock *clock = nullptr;
    OpenAIClient *client = nullptr;
    std::unique_ptr<FakeAIJobService> service;

    std::shared_ptr<Probe<Results>> classify(const QStringList &names)
    {
        auto probe = start(client->classifyAndNormalize(names));
        fixture->drive(probe);
        return probe;
    }

    QList<QStringList> batches() const
    {
        QList<QStringList> result;
        for (const QJsonObject &submission : service->submissions)
            result.append(FakeAIJobService::fileNames(submission));
        return result;
    }

private slots:
    void init()
    {
        fixture = std::make_unique<OpenAIClientFixture>(5);
        server = &fixture->server;
        clock = &fixture->clock;
        client = fixture->client.get();
        service = std::make_unique<FakeAIJobService>(*server);
    }

    void cleanup()
    {
        service.reset();
        fixture.reset();
    }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    void emptyListSubmitsNothing()
    {
        const auto probe = classify({});
        QVERIFY(probe->done && !probe->error);
        QVERIFY(probe->value->isEmpty());
        QVERIFY(server->requests().isEmpty());
    }

    // A cut-off answer for five names is asked again as two, then three; the results come in
    // the order of the halves. Only exactly "length" means cut off.
    void truncatedBatchIsHalved_data()
    {
        QTest::addColumn<QString>("finishReason");
        QTest::addColumn<QList<int>>("sizes");

        QTest::newRow("length") << u"length"_s << QList<int> {5, 2, 3};
        QTest::newRow("LENGTH is no truncation") << u"LENGTH"_s << QList<int> {5};
    }

    void truncatedBatchIsHalved()
    {
        QFETCH(QString, finishReason);
        QFETCH(QList<int>, sizes);
        service->answer = [finishReason](const QJsonObject &submission) {
            const QStringList names = FakeAIJobService::fileNames(submission);
            return FakeAIJobService::succeeded(resultsFor(names),
                                               names.size() == 5 ? finishReason : u"stop"_s);
        };
        const QStringList names {u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s, u"d.mkv"_s, u"e.mkv"_s};
        const LogWatch log;
        const auto probe = classify(names);
        QVERIFY(!probe->error);
        QCOMPARE(inputs(*probe->value), names);
        QCOMPARE(probe->value->at(0).canonicalTitle, std::optional<QString>(u"A.MKV"_s));

        QList<int> sent;
        for (const QStringList &batch : batches())
            sent.append(int(batch.size()));
        QCOMPARE(sent, sizes);
        if (sizes.size() > 1)
            QCOMPARE(batches().value(1), names.mid(0, 2));
        QCOMPARE(tagged(log.lines()),
                 sizes.size() > 1
                     ? QStringList {u"[WARNING] [AI.5] Combined AI response incomplete, retrying"_s}
                     : QStringList {});
    }

    // A name whose answers never decode is asked twice, then reported for a manual match.
    void nameFailingTwiceAsksForAManualMatch()
    {
        service->answer = [](const QJsonObject &) {
            return FakeAIJobService::succeeded(u"{\"results\":[{\"category\":\"FILM\"}]}"_s);
        };
        const LogWatch log;
        const auto probe = classify({u"x.mkv"_s, u"Show.S01E01.mkv"_s});
        const auto error = errorOf<OpenAIError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::decodingFailed);
        QCOMPARE(error->errorDescription(),
                 u"AI could not process 'x.mkv' after retry. Use 'Re-Match' or 'Manual Match' to "
                 u"rename it."_s);
        // The second half is never asked after the first failed.
        QCOMPARE(
            batches(),
            (QList<QStringList> {{u"x.mkv"_s, u"Show.S01E01.mkv"_s}, {u"x.mkv"_s}, {u"x.mkv"_s}}));
        QCOMPARE(tagged(log.lines()),
                 (QStringList {u"[WARNING] [AI.5] Combined AI decode error, retrying"_s,
                               u"[WARNING] [AI.5] Combined AI decode error, retrying"_s,
                               u"[WARNING] [AI.6] Single-file AI processing failed, retrying"_s,
                               u"[ERROR] [AI.7] AI retry exhausted"_s}));
        QCOMPARE(log.lines()
                     .filter(u"[ERROR] Failed to decode AINormalizationBatchResponse. Raw JSON "
                             u"(last 200 chars): ...{\"results\":[{\"category\":\"FILM\"}]}. "
                             u"Error: "_s)
                     .size(),
                 3);
    }

    // How a job without usable content ends, and whether a batch is then split.
    void unusableAnswers_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<int>("kind"); // an OpenAIError kind, or -1 for a decoding error
        QTest::addColumn<QString>("line");

        QTest::newRow("no response_json")
            << FakeAnswer(200, R"({"job_id":"j","status":"succeeded"})") << -1
            << u"[WARNING] Job j succeeded but response_json was nil (proxy may have freed "
               u"it). Treating as transient failure for use case 'normalize'."_s;
        QTest::newRow("error object only: still a chat without choices")
            << FakeAIJobService::finished(
                   QJsonObject {{u"error"_s, QJsonObject {{u"message"_s, u"m"_s}}}})
            << -1 << u"[ERROR] [AI.3] AI response missing expected content"_s;
        QTest::newRow("choices of the wrong shape and an error message")
            << FakeAIJobService::finished(QJsonObject {
                   {u"choices"_s, 5}, {u"error"_s, QJsonObject {{u"message"_s, u"quota"_s}}}})
            << int(Kind::jobFailed) << QString();
        QTest::newRow("a string")
            << FakeAIJobService::finished(u"text"_s) << -1
            << u"[ERROR] OpenAI response for use case 'normalize': responseJson present: true, "
               u"chat: false, error: false"_s;
        QTest::newRow("empty content") << FakeAIJobService::succeeded(QString()) << -1
                                       << u"[ERROR] [AI.3] AI response missing expected content"_s;
    }

    void unusableAnswers()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(int, kind);
        QFETCH(QString, line);
        service->answer = [answer](const QJsonObject &) {
            return answer;
        };
        const LogWatch log;
        const auto probe =
            start(client->runUseCase(u"classify_normalize"_s, {}, AIUseCaseKind::normalize));
        fixture->drive(probe);
        if (kind < 0) {
            QVERIFY(errorOf<json::DecodingError>(*probe));
        } else {
            const auto error = errorOf<OpenAIError>(*probe);
            QVERIFY(error);
            QCOMPARE(int(error->kind()), kind);
            QCOMPARE(error->message(), u"Upstream error: quota"_s);
        }
        if (!line.isEmpty())
            QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join(u'\n')));
    }

    // The gates: an open breaker and a 403 cool-down refuse before any request; outages count
    // against the breaker, a usable answer resets it.
    void gatesRefuseBeforeAnyRequest()
    {
        service->answer = [](const QJsonObject &) {
            return FakeAnswer(
                200, R"({"job_id":"j","status":"failed","error_message":"502 Bad Gateway"})");
        };
        for (int i = 0; i < 5; ++i) {
            const auto probe = classify({u"a.mkv"_s});
            QCOMPARE(errorOf<OpenAIError>(*probe)->kind(), Kind::jobFailed);
        }
        QCOMPARE(service->submissions.size(), 5);
        const LogWatch log;
        const auto refused = classify({u"a.mkv"_s});
        QCOMPARE(errorOf<OpenAIError>(*refused)->kind(), Kind::proxyBusy);
        QCOMPARE(service->submissions.size(), 5);
        QCOMPARE(tagged(log.lines()), QStringList());

        clock->advance(30s);
        service->answer = [](const QJsonObject &submission) {
            return FakeAIJobService::succeeded(resultsFor(FakeAIJobService::fileNames(submission)));
        };
        QVERIFY(!classify({u"a.mkv"_s})->error);
        client->recordProxyFailure();
        QVERIFY(!client->isCircuitOpen()); // the count started again

        server->on("POST", FakeAIJobService::submitPath).reply(403);
        QCOMPARE(errorOf<OpenAIError>(*classify({u"a.mkv"_s}))->kind(), Kind::authRejected);
        const auto before = server->requests().size();
        clock->advance(299s);
        QCOMPARE(errorOf<OpenAIError>(*classify({u"a.mkv"_s}))->kind(), Kind::authRejected);
        QCOMPARE(server->requests().size(), before);
    }

    // At most eight jobs of one client are in flight; a ninth waits for a slot.
    void eightJobsAtOnce()
    {
        service->answer = [](const QJsonObject &) {
            return FakeAIJobService::succeeded(u"ok"_s);
        };
        QList<std::shared_ptr<Probe<OpenAIClient::UseCaseAnswer>>> probes;
        for (int i = 0; i < 9; ++i)
            probes.append(start(client->runUseCase(u"legacy_parse"_s, {}, AIUseCaseKind::edge)));
        QTRY_COMPARE(clock->pendingSleepers(), 8);
        QTest::qWait(50);
        QCOMPARE(service->submissions.size(), 8);
        for (const auto &probe : probes)
            fixture->drive(probe);
        QCOMPARE(service->submissions.size(), 9);
        for (const auto &probe : probes)
            QCOMPARE(probe->value->content, u"ok"_s);
    }
};

QTEST_GUILESS_MAIN(TestOpenAIBatch)
#include "tst_openaibatch.moc"
