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

class TestOpenAIUseCases : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenAIClientFixture> fixture;
    FakeHttpServer *server = nullptr;
    platform::ManualClock *clock = nullptr;
    OpenAIClient *client = nullptr;
    std::unique_ptr<FakeAIJobService> service;

    void answerWith(const QString &content)
    {
        service->answer = [content](const QJsonObject &) {
            return FakeAIJobService::succeeded(content);
        };
    }

    QJsonObject sentVariables() const
    {
        return service->submissions.value(0).value(u"variables"_s).toObject();
    }

private slots:
    void init()
    {
        fixture = std::make_unique<OpenAIClientFixture>(3);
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

    void tieBreakerRefusesBadCandidateLists_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QList<qint64>>("ids");

        QTest::newRow("one candidate") << QStringList {u"A (2001)"_s} << QList<qint64> {1};
        QTest::newRow("three candidates, two ids")
            << QStringList {u"A"_s, u"B"_s, u"C"_s} << QList<qint64> {1, 2};
    }

    void tieBreakerRefusesBadCandidateLists()
    {
        QFETCH(QStringList, candidates);
        QFETCH(QList<qint64>, ids);
        const auto probe = fixture->run(client->breakTie(u"a.mkv"_s, u"A"_s, candidates, ids));
        const auto error = errorOf<OpenAIError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::jobFailed);
        QCOMPARE(error->message(), u"Invalid candidates for tie-breaker"_s);
        QVERIFY(server->requests().isEmpty());
    }

    // The index counts from 1; one outside the list is refused and logged like a bad answer.
    void tieBreakerIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("selected"); // 0: refused

        QTest::newRow("first") << 1 << qint64(101);
        QTest::newRow("last") << 3 << qint64(303);
        QTest::newRow("zero") << 0 << qint64(0);
        QTest::newRow("one past the end") << 4 << qint64(0);
    }

    void tieBreakerIndex()
    {
        QFETCH(int, index);
        QFETCH(qint64, selected);
        answerWith(u"{\"selected_index\": %1, \"confidence\": \"high\"}"_s.arg(index));
        const LogWatch log;
        const auto probe = fixture->run(client->breakTie(
            u"a.mkv"_s, u"A"_s, {u"A (2001)"_s, u"A (2010)"_s, u"A (2020)"_s}, {101, 202, 303}));
        const QJsonObject sent = sentVariables();
        QCOMPARE(sent.value(u"candidate_ids"_s).toArray(), (QJsonArray {101, 202, 303}));
        QCOMPARE(sent.value(u"parsed_title"_s).toString(), u"A"_s);
        QCOMPARE(service->submissions.value(0).value(u"template"_s).toString(), u"tie_breaker"_s);

        if (selected) {
            QCOMPARE(probe->value->selectedID, selected);
            QCOMPARE(probe->value->confidence, u"high"_s);
            QVERIFY(log.lines().contains(u"[INFO] [AI.1] AI match selection completed"_s));
            return;
        }
        const auto error = errorOf<OpenAIError>(*probe);
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::decodingFailed);
        QCOMPARE(error->message(), u"AI returned invalid index: %1"_s.arg(index));
        QCOMPARE(error->errorDescription(),
                 u"Unexpected response from renaming service — try Re-Match or Manual Match"_s);
        QCOMPARE(log.lines().filter(u"[ERROR] Failed to decode TieBreakerResponse."_s).size(), 1);
    }

    // The three title use cases: the title read from the answer, or the fallback when it is
    // empty or too long.
    void titleUseCases_data()
    {
        QTest::addColumn<QString>("useCase");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("line");

        const QString applied = u"[INFO] [AI.9] AI enrichment applied"_s;
        const QString enrichInvalid =
            u"[WARNING] [AI.8] AI enrichment result invalid, using original"_s;
        const QString corrected = u"[INFO] [AI.11] AI correction applied"_s;
        const QString correctInvalid =
            u"[WARNING] [AI.10] AI correction result invalid, using original"_s;
        // The shared logger writes from INFO up, so the DEBUG line of an expansion never shows.
        const QString expanded;
        const QString expandInvalid =
            u"[WARNING] [AI.12] AI expansion result invalid, using original"_s;

        QTest::newRow("enrich: JSON title trimmed")
            << u"enrich"_s << u"{\"title\": \" Alien \"}"_s << u"Alien"_s << applied;
        QTest::newRow("enrich: bare quoted title")
            << u"enrich"_s << u"\"Alien\"\n"_s << u"Alien"_s << applied;
        QTest::newRow("enrich: object without title is the title")
            << u"enrich"_s << u"{\"year\": 1979}"_s << u"{\"year\": 1979}"_s << applied;
        QTest::newRow("enrich: 149 characters")
            << u"enrich"_s << QString(149, u'a') << QString(149, u'a') << applied;
        QTest::newRow("enrich: 150 characters")
            << u"enrich"_s << QString(150, u'a') << u"the query"_s << enrichInvalid;
        QTest::newRow("enrich: 149 accented letters of two code points")
            << u"enrich"_s << QString(u"e\u0301"_s).repeated(149)
            << QString(u"e\u0301"_s).repeated(149) << applied;
        QTest::newRow("enrich: only quotes")
            << u"enrich"_s << u"\"\""_s << u"the query"_s << enrichInvalid;
        QTest::newRow("correct: 199 characters")
            << u"correct"_s << QString(199, u'b') << QString(199, u'b') << corrected;
        QTest::newRow("correct: 200 characters")
            << u"correct"_s << QString(200, u'b') << u"the query"_s << correctInvalid;
        QTest::newRow("expand: other title")
            << u"expand"_s << u"{\"title\":\"The Lord of the Rings\"}"_s
            << u"The Lord of the Rings"_s << expanded;
        QTest::newRow("expand: same title in other case, no line")
            << u"expand"_s << u"lotr"_s << u"lotr"_s << QString();
        QTest::newRow("expand: 200 characters")
            << u"expand"_s << QString(200, u'c') << u"LOTR"_s << expandInvalid;
    }

    void titleUseCases()
    {
        QFETCH(QString, useCase);
        QFETCH(QString, content);
        QFETCH(QString, result);
        QFETCH(QString, line);
        answerWith(content);
        const LogWatch log;
        std::shared_ptr<Probe<QString>> probe;
        if (useCase == u"enrich")
            probe = fixture->run(client->enrichMovieQuery(u"the query"_s));
        else if (useCase == u"correct")
            probe = fixture->run(client->correctTitle(u"the query"_s, u"f.mkv"_s, u"movie"_s));
        else
            probe = fixture->run(client->expandAcronym(u"LOTR"_s, u"f.mkv"_s));
        QVERIFY(!probe->error);
        QCOMPARE(*probe->value, result);
        const QStringList lines = log.lines().filter(u"[AI."_s);
        QCOMPARE(lines, line.isEmpty() ? QStringList() : QStringList {line});
    }

    void titleCorrectionRequest()
    {
        OpenAIPromptRequest expected;
        expected.templateName = u"title_correction"_s;
        expected.variables = {{u"query"_s, QString(u"q"_s)},
                              {u"filename"_s, QString(u"f.mkv"_s)},
                              {u"media_type"_s, QString(u"tv"_s)}};
        QCOMPARE(OpenAIClient::titleCorrection(u"q"_s, u"f.mkv"_s, u"tv"_s), expected);
    }

    void parseFilename_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("snake_case keys")
            << uR"({"title":"Show","year":"2001","type":"tv","season":"1","episode":"2",
                   "episode_title":"Pilot","is_special":false,"resolution":null})"_s
            << true;
        QTest::newRow("numeric year") << uR"({"title":"Show","year":2001,"type":"tv",
                                             "isSpecial":false})"_s
                                      << false;
        QTest::newRow("no isSpecial") << uR"({"title":"Show","type":"tv"})"_s << false;
    }

    void parseFilename()
    {
        QFETCH(QString, content);
        QFETCH(bool, decodes);
        answerWith(content);
        const LogWatch log;
        const auto probe = fixture->run(client->parseFilename(u"Show.S01E02.mkv"_s));
        if (!decodes) {
            QVERIFY(errorOf<json::DecodingError>(*probe));
            QCOMPARE(log.lines().filter(u"[ERROR] Failed to decode OpenAIParsedInfo."_s).size(), 1);
            return;
        }
        QVERIFY(!probe->error);
        QCOMPARE(probe->value->first.title, u"Show"_s);
        QCOMPARE(probe->value->first.episodeTitle, std::optional<QString>(u"Pilot"_s));
        QCOMPARE(probe->value->first.resolution, std::nullopt);
        QCOMPARE(probe->value->second, content);
        QCOMPARE(sentVariables(), (QJsonObject {{u"filename"_s, u"Show.S01E02.mkv"_s}}));
    }

    // At most eight names of each kind are mentioned; the rest only counts.
    void dailyHighlight()
    {
        QList<OpenAIClient::HighlightEntry> entries;
        for (int i = 0; i < 10; ++i)
            entries.append({u"Movie"_s, u"film-%1.mkv"_s.arg(i)});
        for (int i = 0; i < 3; ++i)
            entries.append({u"tv"_s, u"show-%1.mkv"_s.arg(i)});
        answerWith(u"{\"summary\": \"  A good day.\\n\"}"_s);

        const auto probe =
            fixture->run(client->dailyHighlightsSummary(entries, std::nullopt, 12, u"Den"_s));
        QCOMPARE(*probe->value, u"A good day."_s);
        const QJsonObject sent = sentVariables();
        QCOMPARE(sent.value(u"movies"_s).toArray().size(), 8);
        QCOMPARE(sent.value(u"movies"_s).toArray().last().toString(), u"film-7.mkv"_s);
        QCOMPARE(sent.value(u"series"_s).toArray().size(), 3);
        QVERIFY(sent.value(u"genre"_s).isNull());
        QCOMPARE(sent.value(u"others_count"_s).toInteger(), 0);
        QCOMPARE(sent.value(u"server_name"_s).toString(), u"Den"_s);
        QCOMPARE(server->requests("POST", FakeAIJobService::submitPath)
                     .value(0)
                     .headers.value("X-Kivo-Use-Case"),
                 "highlight");

        const QString blank = u"{\"summary\": \"   \"}"_s;
        answerWith(blank);
        const auto refused =
            fixture->run(client->dailyHighlightsSummary(entries, u"Drama"_s, 20, u"Den"_s));
        const auto error = errorOf<OpenAIError>(*refused);
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::decodingFailed);
        QCOMPARE(error->message(), u"Could not extract summary from AI response: "_s + blank);
    }

    // An open breaker fails every use case, those with a fallback too.
    void openBreakerFailsEveryUseCase()
    {
        for (int i = 0; i < 5; ++i)
            client->recordProxyFailure();
        const auto isBusy = [](const auto &probe) {
            const auto error = errorOf<OpenAIError>(*probe);
            return error && error->kind() == Kind::proxyBusy;
        };
        // The renamer's view of the client.
        OpenAIClientProtocol &renamerView = *client;
        QVERIFY(isBusy(fixture->run(renamerView.classifyAndNormalize({u"f"_s}))));
        QVERIFY(isBusy(fixture->run(renamerView.enrichMovieQuery(u"q"_s))));
        QVERIFY(isBusy(fixture->run(renamerView.correctTitle(u"q"_s, u"f"_s, u"movie"_s))));
        QVERIFY(isBusy(fixture->run(renamerView.expandAcronym(u"q"_s, u"f"_s))));
        QVERIFY(isBusy(fixture->run(renamerView.parseFilename(u"f"_s))));
        QVERIFY(
            isBusy(fixture->run(renamerView.breakTie(u"f"_s, u"t"_s, {u"a"_s, u"b"_s}, {1, 2}))));
        QVERIFY(
            isBusy(fixture->run(client->dailyHighlightsSummary({}, std::nullopt, 0, u"Den"_s))));
        QVERIFY(server->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOpenAIUseCases)
#include "tst_openaiusecases.moc"
