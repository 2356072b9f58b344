#include "backend/OpenAIClientFixture.h"
#include "backend/OpenAIError.h"
#include "platform/Http.h"
#include "renamer/RenamerError.h"
#include "renamer/classify/AIClassifier.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "support/FakeAIJobService.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/StubOpenAIClient.h"

#include <QJsonArray>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kivora::test::FakeAnswer)

namespace {

struct Outcome
{
    std::optional<AINormalizationResult> answer;
    std::exception_ptr error;
};

FilePair pairFor(const QString &name)
{
    return {QUrl::fromLocalFile(u"/downloads/"_s + name), QUrl::fromLocalFile(u"/downloads"_s)};
}

// What the engine does with the step: prepare the batch, then ask file after file.
QCoro::Task<QList<Outcome>> classifyAll(AIClassification &step, QStringList names)
{
    QList<FilePair> files;
    for (const QString &name : std::as_const(names))
        files.append(pairFor(name));
    const std::shared_ptr<AIClassification::Session> session = co_await step.prepare(files);
    QList<Outcome> outcomes;
    for (const FilePair &file : std::as_const(files)) {
        Outcome outcome;
        try {
            outcome.answer = co_await session->checkedAnswer(file);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        outcomes.append(outcome);
    }
    co_return outcomes;
}

// One film answer per name, its episode title saying which request it came from, each under
// `answeredAs(name)`.
QString answersFor(const QStringList &names, const QString &source,
                   const std::function<QString(const QString &)> &answeredAs = {})
{
    QJsonArray results;
    for (const QString &name : names)
        results.append(QJsonObject {{u"input_filename"_s, answeredAs ? answeredAs(name) : name},
                                    {u"category"_s, u"MOVIE"_s},
                                    {u"canonical_title"_s, u"Show"_s},
                                    {u"episode_title"_s, source}});
    return QString::fromUtf8(QJsonDocument(QJsonObject {{u"results"_s, results}}).toJson());
}

QString episode(int number)
{
    return u"Show.S01E%1.mkv"_s.arg(number, 2, 10, QChar(u'0'));
}

QStringList episodes(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(episode(i));
    return names;
}

QString failureText(const Outcome &outcome)
{
    return outcome.error ? describeRenamerFailure(outcome.error) : QString();
}

// Answers a lone name; a question about several names fails as `chunkFailure` says.
class ScriptedClient final : public StubOpenAIClient
{
public:
    std::function<void()> chunkFailure;
    QList<QStringList> asked;

    QCoro::Task<QList<AINormalizationResult>>
    classifyAndNormalize(QStringList names, platform::CancellationToken) override
    {
        asked.append(names);
        if (names.size() > 1)
            chunkFailure();
        AINormalizationResult answer;
        answer.inputFilename = names.value(0);
        answer.canonicalTitle = u"Show"_s;
        co_return QList<AINormalizationResult> {answer};
    }
};

} // namespace

class TestAIClassifier : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenAIClientFixture> fixture;
    std::unique_ptr<FakeAIJobService> service;
    std::unique_ptr<AIClassifier> classifier;

    QList<Outcome> classify(const QStringList &names)
    {
        const auto probe = fixture->run(classifyAll(*classifier, names));
        if (!probe->done || probe->error)
            qFatal("the batch did not end");
        return *probe->value;
    }

    QList<QStringList> asked() const
    {
        QList<QStringList> result;
        for (const QJsonObject &submission : service->submissions)
            result.append(FakeAIJobService::fileNames(submission));
        return result;
    }

private slots:
    void init()
    {
        fixture = std::make_unique<OpenAIClientFixture>();
        service = std::make_unique<FakeAIJobService>(fixture->server);
        service->answer = [](const QJsonObject &submission) {
            const QStringList names = FakeAIJobService::fileNames(submission);
            return FakeAIJobService::succeeded(
                answersFor(names, names.size() > 1 ? u"chunk"_s : u"single"_s));
        };
        classifier = std::make_unique<AIClassifier>(*fixture->client);
    }

    void cleanup()
    {
        classifier.reset();
        service.reset();
        fixture.reset();
    }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    void chunks_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QStringList>>("requests");

        QTest::newRow("one file is asked alone")
            << QStringList {episode(1)} << QList<QStringList> {{episode(1)}};
        QTest::newRow("eleven files: a chunk of ten, then one alone")
            << episodes(11) << QList<QStringList> {episodes(10), {episode(11)}};
        QTest::newRow("ten identical names are asked one by one")
            << QStringList(10, episode(1)) << QList<QStringList>(10, {episode(1)});
        QTest::newRow("a name twice in a chunk is asked once")
            << QStringList {episode(1), episode(2), episode(1)}
            << QList<QStringList> {{episode(1), episode(2)}};
        QTest::newRow("asked without the TMDB token")
            << QStringList {u"Show.S01E01 {tmdb-603}.mkv"_s, episode(2)}
            << QList<QStringList> {{episode(1), episode(2)}};
    }

    // Every file gets the answer for its own name, checked against its name (an episode the
    // service calls a film is a series).
    void chunks()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QStringList>, requests);

        const QList<Outcome> outcomes = classify(names);
        QCOMPARE(asked(), requests);
        QCOMPARE(outcomes.size(), names.size());
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            QVERIFY2(outcomes[i].answer, qPrintable(failureText(outcomes[i])));
            const QString aiName = QString(names[i]).remove(u" {tmdb-603}"_s);
            const bool chunked =
                std::any_of(requests.cbegin(), requests.cend(), [&aiName](const QStringList &r) {
                    return r.size() > 1 && r.contains(aiName);
                });
            QCOMPARE(outcomes[i].answer->inputFilename, aiName);
            QCOMPARE(outcomes[i].answer->category, AICategory::SERIES);
            QCOMPARE(outcomes[i].answer->episodeTitle,
                     std::optional<QString>(chunked ? u"chunk"_s : u"single"_s));
        }
    }

    // An answer the service files under a name that was not asked is dropped; the lone
    // question's one answer is taken whatever name it carries.
    void answerUnderAnotherNameIsAskedAlone()
    {
        service->answer = [](const QJsonObject &submission) {
            const QStringList names = FakeAIJobService::fileNames(submission);
            if (names.size() > 1) {
                return FakeAIJobService::succeeded(
                    answersFor(names, u"chunk"_s, [](const QString &name) {
                        return name == episode(2) ? u"Show.S01E02.mp4"_s : name;
                    }));
            }
            return FakeAIJobService::succeeded(
                answersFor(names, u"single"_s, [](const QString &) { return u"renamed.mkv"_s; }));
        };
        const QList<Outcome> outcomes = classify(episodes(2));
        QCOMPARE(asked(), (QList<QStringList> {episodes(2), {episode(2)}}));
        QCOMPARE(outcomes[0].answer->episodeTitle, std::optional<QString>(u"chunk"_s));
        QCOMPARE(outcomes[1].answer->episodeTitle, std::optional<QString>(u"single"_s));
        QCOMPARE(outcomes[1].answer->inputFilename, u"renamed.mkv"_s);
    }

    void chunkFailureAsksEachFileAlone()
    {
        service->answer = [](const QJsonObject &submission) {
            const QStringList names = FakeAIJobService::fileNames(submission);
            if (names.size() > 1) {
                return FakeAnswer(
                    200, R"({"job_id":"j","status":"failed","error_message":"model overloaded"})");
            }
            return FakeAIJobService::succeeded(answersFor(names, u"single"_s));
        };
        const QString warning = u"[WARNING] AI chunk of 2 files failed: %1. Asking per file."_s.arg(
            OpenAIError::jobFailed(u"model overloaded"_s).errorDescription());

        LogWatch log;
        const auto chunk = fixture->run(classifyChunk(*fixture->client, episodes(2)));
        QVERIFY(!chunk->error);
        QVERIFY(chunk->value->isEmpty());
        QCOMPARE(log.lines().filter(u"AI chunk"_s), QStringList {warning});

        service->submissions.clear();
        log = LogWatch();
        const QList<Outcome> outcomes = classify(QStringList {episode(1), episode(2), episode(1)});
        QCOMPARE(asked(),
                 (QList<QStringList> {episodes(2), {episode(1)}, {episode(2)}, {episode(1)}}));
        for (const Outcome &outcome : outcomes)
            QVERIFY2(outcome.answer, qPrintable(failureText(outcome)));
        QCOMPARE(log.lines().filter(u"AI chunk"_s), QStringList {warning});
    }

    // A lone question that fails fails its file; the message names the file as it is on disk.
    void loneQuestionFailures_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("failure");

        QTest::newRow("no answer")
            << FakeAIJobService::succeeded(u"{\"results\":[]}"_s)
            << u"File not processable: Could not determine type or extract info from "
               u"'Show.S01E01 {tmdb-603}.mkv'. Please use 'Re-Match' or 'Manual Match' to "
               u"specify."_s;
        QTest::newRow("service failure")
            << FakeAnswer(200,
                          R"({"job_id":"j","status":"failed","error_message":"model overloaded"})")
            << OpenAIError::jobFailed(u"model overloaded"_s).errorDescription();
    }

    void loneQuestionFailures()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, failure);
        service->answer = [answer](const QJsonObject &) {
            return answer;
        };
        const QList<Outcome> outcomes = classify({u"Show.S01E01 {tmdb-603}.mkv"_s});
        QCOMPARE(failureText(outcomes.value(0)), failure);
    }

    // A cancelled chunk request is no failed one: the file at the boundary ends with the
    // cancellation instead of being asked alone; the rest of its chunk is asked alone.
    void cancelledChunkFailsItsFileOnly()
    {
        ScriptedClient client;
        client.chunkFailure = [] {
            throw platform::HttpError::cancelled();
        };
        AIClassifier step(client);
        const LogWatch log;
        const QList<Outcome> outcomes = runTask(classifyAll(step, episodes(3)));

        QCOMPARE(client.asked, (QList<QStringList> {episodes(3), {episode(2)}, {episode(3)}}));
        QVERIFY(outcomes[0].error);
        QVERIFY(ServerRetry::isCancellation(outcomes[0].error));
        QVERIFY(outcomes[1].answer && outcomes[2].answer);
        QVERIFY(log.lines().filter(u"AI chunk"_s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAIClassifier)
#include "tst_aiclassifier.moc"
