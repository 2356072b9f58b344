#include "core/models/AINormalization.h"
#include "support/Fixtures.h"

#include <QJsonObject>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

// How the AI client reads its answers.
const json::DecodeOptions kAIDecoding {.keys = json::KeyDecoding::convertFromSnakeCase};

AINormalizationBatchResponse batch(const QByteArray &body)
{
    return json::decode<AINormalizationBatchResponse>(body, kAIDecoding);
}

} // namespace

class TestAINormalization : public QObject
{
    Q_OBJECT

private slots:
    void batchAnswer()
    {
        const auto answer = batch(test::loadFixture(u"core/ai/normalize_batch.json"_s));
        QCOMPARE(answer.results.size(), 3);

        const AINormalizationResult &episode = answer.results.at(0);
        QVERIFY(episode.category == AICategory::ANIME_SERIES);
        QCOMPARE(episode.canonicalTitle, u"Attack on Titan"_s);
        QCOMPARE(episode.year, u"2013"_s);
        QCOMPARE(episode.season, 4);
        QCOMPARE(episode.episodeStart, 28);
        QCOMPARE(episode.episodeEnd, 29);
        QCOMPARE(episode.episodeTitle, u"The Dawn of Humanity"_s);

        AINormalizationResult bare;
        bare.inputFilename = u"sample.mkv"_s;
        QCOMPARE(answer.results.at(1), bare);
        QCOMPARE(answer.results.at(2).season, std::nullopt);
        QVERIFY(answer.results.at(2).category == AICategory::MOVIE);

        QCOMPARE(batch(R"({"results":[]})"_ba).results, QList<AINormalizationResult> {});
    }

    void keySpellings()
    {
        const auto snake = batch(
            R"({"results":[{"input_filename":"a.mkv","category":"SERIES","canonical_title":"A"}]})"_ba);
        const auto camel = batch(
            R"({"results":[{"inputFilename":"a.mkv","category":"SERIES","canonicalTitle":"A"}]})"_ba);
        QCOMPARE(camel, snake);
        QCOMPARE(camel.results.at(0).canonicalTitle, u"A"_s);
    }

    // One bad result fails the whole batch.
    void badResults_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("failurePath");

        QTest::newRow("category in lower case")
            << R"({"input_filename":"a","category":"anime_series"})"_ba << u"results[1].category"_s;
        QTest::newRow("unknown category")
            << R"({"input_filename":"a","category":"DOCUMENTARY"})"_ba << u"results[1].category"_s;
        QTest::newRow("no category") << R"({"input_filename":"a"})"_ba << u"results[1].category"_s;
        QTest::newRow("no file name")
            << R"({"category":"MOVIE"})"_ba << u"results[1].inputFilename"_s;
        QTest::newRow("year as a number")
            << R"({"input_filename":"a","category":"MOVIE","year":1999})"_ba
            << u"results[1].year"_s;
        QTest::newRow("title as a number")
            << R"({"input_filename":"a","category":"MOVIE","canonical_title":1917})"_ba
            << u"results[1].canonicalTitle"_s;
        QTest::newRow("season as text")
            << R"({"input_filename":"a","category":"SERIES","season":"1"})"_ba
            << u"results[1].season"_s;
        QTest::newRow("episode bound as text")
            << R"({"input_filename":"a","category":"SERIES","episode_end":"3"})"_ba
            << u"results[1].episodeEnd"_s;
    }

    void badResults()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, failurePath);
        const QByteArray body =
            R"({"results":[{"input_filename":"ok.mkv","category":"MOVIE"},)"_ba + result + "]}";
        try {
            batch(body);
            QFAIL("the batch decoded");
        } catch (const json::DecodingError &error) {
            QCOMPARE(error.path(), failurePath);
        }
    }

    void enumerationsAreExact()
    {
        QVERIFY(json::fromRawValue<AICategory>(u"ANIME_MOVIE") == AICategory::ANIME_MOVIE);
        QVERIFY(!json::fromRawValue<AICategory>(u"Movie"));
        QVERIFY(json::fromRawValue<AISpecialType>(u"RECAP") == AISpecialType::RECAP);
        QVERIFY(!json::fromRawValue<AISpecialType>(u"sp"));
        QCOMPARE(json::rawValue(AISpecialType::ONA), u"ONA"_s);
    }

    void cleanupAndSuggestionForms()
    {
        const QByteArray cleanupBody =
            R"({"title":"Attack on Titan","type":"anime","season":"4","episode":"28","episode_title":"Dawn","is_special":false})"_ba;
        const auto cleanup = json::decode<AICleanupResult>(cleanupBody);
        QCOMPARE(cleanup.season, u"4"_s);
        QCOMPARE(cleanup.episodeTitle, u"Dawn"_s);
        QCOMPARE(cleanup.year, std::nullopt);
        const QJsonObject written = toJson(cleanup, {}).toObject();
        QVERIFY(written.contains(u"episode_title"_s));
        QVERIFY(written.contains(u"is_special"_s));
        QVERIFY(!written.contains(u"year"_s));
        QCOMPARE(json::decode<AICleanupResult>(json::encode(cleanup)), cleanup);
        QVERIFY_THROWS_EXCEPTION(
            json::DecodingError,
            json::decode<AICleanupResult>(R"({"title":"T","type":"movie"})"_ba));

        const OpenAIRenameSuggestion suggestion {
            u"movie"_s, 603,         u"The Matrix"_s, u"1999"_s, u"The Matrix (1999).mkv"_s,
            0.92,       std::nullopt};
        const QJsonObject suggestionObject = toJson(suggestion, {}).toObject();
        QCOMPARE(suggestionObject.keys(),
                 (QStringList {u"confidence"_s, u"mediaType"_s, u"suggestedFilename"_s, u"title"_s,
                               u"tmdbId"_s, u"year"_s}));
        QCOMPARE(json::decode<OpenAIRenameSuggestion>(json::encode(suggestion)), suggestion);
    }
};

QTEST_GUILESS_MAIN(TestAINormalization)
#include "tst_ainormalization.moc"
