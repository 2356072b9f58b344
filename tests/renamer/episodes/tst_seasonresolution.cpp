#include "EngineOnFakeTMDB.h"
#include "core/models/TMDBError.h"
#include "renamer/episodes/SeasonResolution.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kivora;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

using Season = TMDB::TMDBTVDetails::Season;

// Seasons as number:episodeCount pairs; a negative count leaves the count out.
TMDB::TMDBTVDetails series(const QList<std::pair<qint64, qint64>> &seasons)
{
    TMDB::TMDBTVDetails details;
    details.seasons.emplace();
    for (const auto &[number, count] : seasons) {
        Season season;
        season.seasonNumber = number;
        if (count >= 0)
            season.episodeCount = count;
        details.seasons->append(season);
    }
    return details;
}

QJsonObject groups(const QList<int> &types)
{
    QJsonArray results;
    for (const int type : types)
        results.append(type < 0 ? QJsonObject {{u"id"_s, u"g"_s}}
                                : QJsonObject {{u"id"_s, u"g"_s}, {u"type"_s, type}});
    return {{u"results"_s, results}};
}

QJsonObject seasonTwo(const QList<qint64> &numbers)
{
    QJsonArray episodes;
    for (const qint64 number : numbers)
        episodes.append(test::episodeJson(number, u"x"_s));
    return {{u"season_number"_s, 2}, {u"episodes"_s, episodes}};
}

const QString groupsPath = u"/v1/renamer/tmdb/tv/1399/episode_groups"_s;
const QString seasonTwoPath = u"/v1/renamer/tmdb/tv/1399/season/2"_s;
const QString checkFailed =
    u"[INFO]   - Could not fetch Season 2 details. Falling back to heuristics."_s;

} // namespace

class TestSeasonResolution : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init() { fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store); }
    void cleanup() { fake.reset(); }

    void verdict_data()
    {
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<test::FakeAnswer>("groupsAnswer");
        QTest::addColumn<test::FakeAnswer>("seasonTwoAnswer");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<bool>("needed");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("asked");

        const TMDB::TMDBTVDetails twelveAndTwelve = series({{0, 3}, {1, 12}, {2, 12}});
        const test::FakeAnswer noFlatGroup = test::FakeAnswer::json(200, groups({2, 3, -1}));
        const test::FakeAnswer missing(404);
        const QStringList both {u"1399/episode_groups"_s, u"1399/season/2"_s};

        QTest::newRow("one regular season asks nothing")
            << series({{0, 5}, {1, 12}}) << noFlatGroup << missing << qint64(500) << false
            << QStringList() << QStringList();
        QTest::newRow("within the regular seasons")
            << twelveAndTwelve << noFlatGroup << missing << qint64(24) << false
            << QStringList {checkFailed} << both;
        QTest::newRow("beyond the regular seasons")
            << twelveAndTwelve << noFlatGroup << missing << qint64(25) << true
            << QStringList {checkFailed,
                            u"[INFO]   - Episode 25 exceeds total season episodes (24). Needs "
                            u"TMDB Season Resolution."_s}
            << both;
        QTest::newRow("flat episode group")
            << twelveAndTwelve << test::FakeAnswer::json(200, groups({2, 1})) << missing
            << qint64(1) << true
            << QStringList {u"[INFO]   - Found Episode Group type 1 (flat ordering). Needs TMDB "
                            u"Season Resolution."_s}
            << QStringList {u"1399/episode_groups"_s};
        QTest::newRow("season 2 continues season 1")
            << twelveAndTwelve << noFlatGroup << test::FakeAnswer::json(200, seasonTwo({14, 13}))
            << qint64(1) << true
            << QStringList {u"[INFO]   - Season 2 starts with E13 (continuous from S1). Needs TMDB "
                            u"Season Resolution."_s}
            << both;
        QTest::newRow("season 2 starting at 0")
            << twelveAndTwelve << noFlatGroup << test::FakeAnswer::json(200, seasonTwo({0, 1}))
            << qint64(1) << true
            << QStringList {u"[INFO]   - Season 2 starts with E0 (continuous from S1). Needs TMDB "
                            u"Season Resolution."_s}
            << both;
        QTest::newRow("season 2 from episode 1 outweighs the total")
            << twelveAndTwelve << noFlatGroup << test::FakeAnswer::json(200, seasonTwo({2, 1, 3}))
            << qint64(99) << false << QStringList() << both;
        QTest::newRow("failed group request still checks season 2")
            << twelveAndTwelve << missing << test::FakeAnswer::json(200, seasonTwo({13}))
            << qint64(1) << true
            << QStringList {u"[INFO]   - Season 2 starts with E13 (continuous from S1). Needs TMDB "
                            u"Season Resolution."_s}
            << both;
        QTest::newRow("unnumbered season 2 episodes leave it to the total")
            << twelveAndTwelve << noFlatGroup << test::FakeAnswer::json(200, seasonTwo({-1}))
            << qint64(25) << true
            << QStringList {u"[INFO]   - Episode 25 exceeds total season episodes (24). Needs "
                            u"TMDB Season Resolution."_s}
            << both;
        QTest::newRow("no regular season never asks for season 2")
            << series({{0, 4}}) << noFlatGroup << test::FakeAnswer::json(200, seasonTwo({13}))
            << qint64(99) << false << QStringList() << QStringList {u"1399/episode_groups"_s};
        QTest::newRow("unknown episode counts total nothing")
            << series({{1, -1}, {2, -1}}) << noFlatGroup << missing << qint64(99) << false
            << QStringList {checkFailed} << both;
    }

    void verdict()
    {
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(test::FakeAnswer, groupsAnswer);
        QFETCH(test::FakeAnswer, seasonTwoAnswer);
        QFETCH(qint64, episode);
        QFETCH(bool, needed);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, asked);
        fake->tmdbServer.on("GET", groupsPath).reply(groupsAnswer);
        fake->tmdbServer.on("GET", seasonTwoPath).reply(seasonTwoAnswer);

        const test::LogWatch log;
        QCOMPARE(test::runTask(needsSeasonResolution(&fake->engine, 1399, details, episode)),
                 needed);
        // The client's own lines about a missing answer are not this check's.
        QCOMPARE(log.lines().filter(u"]   - "_s), lines);
        QCOMPARE(fake->askedPaths(), asked);
        for (const test::RecordedRequest &request : fake->tmdbServer.requests())
            QCOMPARE(request.query.queryItemValue(u"language"_s), u"en-US"_s);
    }

    // Every regular season comes back in season order whatever order the answers arrive in, and
    // the list is kept for the series.
    void allSeasonsInOrderAndCached()
    {
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/*"_s)
            .handle([](const test::RecordedRequest &request) {
                const qint64 season = request.path.section(u'/', -1).toLongLong();
                test::FakeAnswer answer =
                    test::FakeAnswer::json(200, QJsonObject {{u"season_number"_s, season}});
                answer.delay = std::chrono::milliseconds((4 - season) * 40);
                return answer;
            });
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/2"_s)
            .reply(200, QJsonObject {{u"name"_s, u"no number"_s}});
        const TMDB::TMDBTVDetails details = series({{0, 1}, {3, 1}, {1, 1}, {2, 1}});

        const QList<TMDB::TMDBSeasonDetails> seasons =
            test::runTask(allSeasonDetails(&fake->engine, 1399, details));
        QList<std::optional<qint64>> numbers;
        for (const TMDB::TMDBSeasonDetails &season : seasons)
            numbers << season.seasonNumber;
        // An answer without a number sorts as season 0.
        QCOMPARE(numbers, (QList<std::optional<qint64>> {std::nullopt, 1, 3}));
        QStringList asked = fake->askedPaths();
        asked.sort();
        QCOMPARE(asked, (QStringList {u"1399/season/1"_s, u"1399/season/2"_s, u"1399/season/3"_s}));
        QCOMPARE(fake->engine.seasonDetailsCache().value(1399), std::optional(seasons));

        fake->tmdbServer.clearRequests();
        const TMDB::TMDBTVDetails grown = series({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
        QCOMPARE(test::runTask(allSeasonDetails(&fake->engine, 1399, grown)), seasons);
        QVERIFY(fake->tmdbServer.requests().isEmpty());
    }

    void seasonListsWithoutRegularSeasons_data()
    {
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("only the specials: empty list kept")
            << series({{0, 6}}) << true << QStringList();
        QTest::newRow("no season list: nothing kept")
            << TMDB::TMDBTVDetails() << false
            << QStringList {
                   u"[WARNING] No seasons found in series details for ID 1399 to fetch details for."_s};
    }

    void seasonListsWithoutRegularSeasons()
    {
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(bool, cached);
        QFETCH(QStringList, lines);
        const test::LogWatch log;
        QCOMPARE(test::runTask(allSeasonDetails(&fake->engine, 1399, details)),
                 QList<TMDB::TMDBSeasonDetails>());
        QCOMPARE(log.lines(), lines);
        QVERIFY(fake->tmdbServer.requests().isEmpty());
        QCOMPARE(fake->engine.seasonDetailsCache().value(1399),
                 cached ? std::optional(QList<TMDB::TMDBSeasonDetails>()) : std::nullopt);
    }

    void failingSeasonFailsTheWholeList()
    {
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/*"_s)
            .reply(200, QJsonObject {{u"season_number"_s, 1}});
        // The other seasons may still be on their way when the engine goes away: their late
        // answers must find nothing freed.
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/2"_s).reply(404);

        const std::optional<TMDB::TMDBError> error = test::failureOf<TMDB::TMDBError>(
            allSeasonDetails(&fake->engine, 1399, series({{1, 1}, {2, 1}, {3, 1}})));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 404);
        QVERIFY(!fake->engine.seasonDetailsCache().contains(1399));
    }
};

QTEST_GUILESS_MAIN(TestSeasonResolution)
#include "tst_seasonresolution.moc"
