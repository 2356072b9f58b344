#include "AirGapFixtures.h"
#include "renamer/episodes/AirGapRemapping.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

using Season = TMDB::TMDBTVDetails::Season;

// A production grouping of three one-episode groups; the third holds TMDB's S02E01 "Grouped".
void serveGrouping(test::FakeHttpServer &server)
{
    const QJsonObject entry {{u"id"_s, u"prod"_s}, {u"type"_s, 6}, {u"name"_s, u"Seasons"_s}};
    server.on("GET", u"/v1/renamer/tmdb/tv/1399/episode_groups"_s)
        .reply(200, QJsonObject {{u"results"_s, QJsonArray {entry}}});
    QJsonArray groups;
    for (const auto &[season, number, name] : QList<std::tuple<qint64, qint64, QString>> {
             {1, 1, u"A"_s}, {1, 2, u"B"_s}, {2, 1, u"Grouped"_s}}) {
        groups.append(
            QJsonObject {{u"order"_s, groups.size() + 1},
                         {u"episodes"_s, QJsonArray {test::episodeJson(number, name, season)}}});
    }
    server.on("GET", u"/v1/renamer/tmdb/tv/episode_group/prod"_s)
        .reply(200, QJsonObject {{u"groups"_s, groups}});
}

QString line(const QString &level, const QString &category, const QString &message)
{
    return u"[%1] [%2] %3"_s.arg(level, category, message);
}

const QString er2 = line(u"WARNING"_s, u"ER.2"_s, u"Episode match accepted with missing title"_s);
const QString er3 =
    line(u"WARNING"_s, u"ER.3"_s, u"Direct episode match invalid, trying alternatives"_s);
const QString er6 =
    line(u"WARNING"_s, u"ER.6"_s, u"Season not found in any source, keeping original numbers"_s);
const QString er10 = line(u"INFO"_s, u"ER.10"_s, u"Merged-season absolute remap succeeded"_s);
const QString er11 =
    line(u"WARNING"_s, u"ER.11"_s, u"Sequential resolution failed, trying date-based approach"_s);
const QString er12 =
    line(u"INFO"_s, u"ER.12"_s, u"Air-date gap remap succeeded for overflow season"_s);
const QString er14 = line(u"WARNING"_s, u"ER.14"_s,
                          u"All episode resolution strategies exhausted, using original numbers"_s);
const QString er15 = line(u"WARNING"_s, u"ER.15"_s, u"Could not resolve episode number"_s);
const QString er16 = line(u"WARNING"_s, u"ER.16"_s,
                          u"Potential match found but details unavailable, extrapolating"_s);

} // namespace

class TestAirGapRemapping : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init() { fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store); }
    void cleanup() { fake.reset(); }
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void remap_data()
    {
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<bool>("remapToTMDB");
        QTest::addColumn<qint64>("season");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<bool>("directCheck");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("trace");

        const TMDB::TMDBTVDetails twelveAndTwelve =
            test::seriesWithSeasons({{0, 2}, {1, 12}, {2, 12}});
        const QStringList none;

        // The direct check.
        QTest::newRow("titled episode stands")
            << twelveAndTwelve << QStringList {u"1:5:Title"_s} << false << true << qint64(1)
            << qint64(5) << true << u"S1E5 'Title'"_s << none;
        QTest::newRow("404 in season 2 trusts the numbers")
            << twelveAndTwelve << none << false << true << qint64(2) << qint64(5) << true
            << u"S2E5 -"_s << QStringList {er2};
        QTest::newRow("untitled in season 2 trusts the numbers")
            << twelveAndTwelve << QStringList {u"2:5:"_s} << false << true << qint64(2) << qint64(5)
            << true << u"S2E5 -"_s << QStringList {er2};
        QTest::newRow("episode 0 of season 2 is asked and trusted")
            << twelveAndTwelve << none << false << true << qint64(2) << qint64(0) << true
            << u"S2E0 -"_s << QStringList {er2};
        QTest::newRow("network error in season 1 trusts the numbers")
            << twelveAndTwelve << QStringList {u"1:5:!cut"_s} << false << true << qint64(1)
            << qint64(5) << true << u"S1E5 -"_s << QStringList {er2};
        QTest::newRow("server error in season 1 trusts the numbers")
            << twelveAndTwelve << QStringList {u"1:5:!500"_s} << false << true << qint64(1)
            << qint64(5) << true << u"S1E5 -"_s << QStringList {er2};
        QTest::newRow("404 in season 1 falls back onto the latest season")
            << twelveAndTwelve << QStringList {u"2:5:Latest"_s} << false << true << qint64(1)
            << qint64(5) << true << u"S2E5 'Latest'"_s << QStringList {er3, er16, er15, er11};
        QTest::newRow("only the first entry of a season number is checked")
            << test::seriesWithSeasons({{1, 3}, {1, 12}, {2, 12}})
            << QStringList {u"1:5:Title"_s, u"2:5:Latest"_s} << false << true << qint64(1)
            << qint64(5) << false << u"S2E5 'Latest'"_s << QStringList {er16, er15, er11};

        // Inside TMDB's seasons.
        QTest::newRow("past the season's episodes walks the absolute number")
            << twelveAndTwelve << QStringList {u"2:1:Opening"_s} << false << true << qint64(1)
            << qint64(13) << false << u"S2E1 'Opening'"_s << none;
        QTest::newRow("latest season too short keeps the numbers")
            << test::seriesWithSeasons({{1, 12}, {3, 24}}) << none << false << true << qint64(1)
            << qint64(30) << false << u"S1E30 -"_s << QStringList {er16, er15, er11, er14};
        QTest::newRow("grouping answers first")
            << test::seriesWithSeasons({{1, -1}, {2, 12}}) << QStringList {u"1:2:Walked"_s} << true
            << true << qint64(1) << qint64(2) << false << u"S1E2 'Walked'"_s << none;

        // Beyond TMDB's seasons.
        QTest::newRow("overflow taken by the grouping")
            << twelveAndTwelve << none << true << true << qint64(3) << qint64(1) << false
            << u"S2E1 'Grouped'"_s << none;
        QTest::newRow("overflow taken by the grouping, given numbers kept")
            << twelveAndTwelve << none << true << false << qint64(3) << qint64(1) << false
            << u"S3E1 'Grouped'"_s << none;
        QTest::newRow("overflow taken by the absolute number")
            << twelveAndTwelve << QStringList {u"2:1:Opening"_s} << false << true << qint64(3)
            << qint64(13) << false << u"S2E1 'Opening'"_s << QStringList {er10};
        QTest::newRow("overflow nowhere to be found")
            << twelveAndTwelve << none << false << true << qint64(3) << qint64(30) << false
            << u"S3E30 -"_s << QStringList {er15, er6};
        QTest::newRow("only specials: season 1 overflows")
            << test::seriesWithSeasons({{0, 5}}) << QStringList {u"1:1:Title"_s} << false << true
            << qint64(1) << qint64(1) << false << u"S1E1 -"_s << QStringList {er6};
        QTest::newRow("only specials: season 0 finds no latest season")
            << test::seriesWithSeasons({{0, 5}}) << QStringList {u"0:9:Title"_s} << false << true
            << qint64(0) << qint64(9) << false << u"S0E9 -"_s << QStringList {er11, er14};
    }

    void remap()
    {
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(QStringList, served);
        QFETCH(bool, grouping);
        QFETCH(bool, remapToTMDB);
        QFETCH(qint64, season);
        QFETCH(qint64, episode);
        QFETCH(bool, directCheck);
        QFETCH(QString, answer);
        QFETCH(QStringList, trace);
        test::serveEpisodes(fake->tmdbServer, served);
        if (grouping)
            serveGrouping(fake->tmdbServer);

        const test::LogWatch log;
        const AirGapRemapResult result = test::runTask(
            remapAnimeEpisode(&fake->engine, 1399, details, season, episode, remapToTMDB));
        QCOMPARE(test::describe(result), answer);
        QVERIFY(!result.remappingNote);
        QCOMPARE(test::traceLines(log.lines()), trace);
        const QString direct =
            u"1399/season/%1/episode/%2"_s.arg(QString::number(season), QString::number(episode));
        QCOMPARE(fake->askedPaths().value(0) == direct, directCheck);
    }

    // Beyond TMDB's seasons, a season read as a broadcast block after the other ways failed.
    void overflowTakenByAirDates()
    {
        QJsonArray episodes;
        for (const auto &[number, date] : QList<std::pair<qint64, QString>> {
                 {1, u"2020-01-01"_s}, {2, u"2020-01-08"_s}, {3, u"2020-06-01"_s}}) {
            QJsonObject episode = test::episodeJson(number, u"E%1"_s.arg(number), 1);
            episode.insert(u"air_date"_s, date);
            episodes.append(episode);
        }
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/1"_s)
            .reply(200, QJsonObject {{u"episodes"_s, episodes}});

        const test::LogWatch log;
        QCOMPARE(test::describe(test::runTask(remapAnimeEpisode(
                     &fake->engine, 1399, test::seriesWithSeasons({{1, 3}}), 2, 1, true))),
                 u"S1E3 'E3'"_s);
        QCOMPARE(test::traceLines(log.lines()), (QStringList {er16, er15, er12}));
    }

    void latest_data()
    {
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<qint64>("count"); // the chosen season's episode count; -1: none chosen
        QTest::newRow("highest number")
            << test::seriesWithSeasons({{3, 30}, {1, 10}, {2, 20}}) << qint64(30);
        QTest::newRow("first of equal numbers")
            << test::seriesWithSeasons({{2, 20}, {2, 21}, {1, 10}}) << qint64(20);
        QTest::newRow("empty list") << test::seriesWithSeasons({}) << qint64(-1);
        TMDB::TMDBTVDetails unnumbered = test::seriesWithSeasons({{0, 5}});
        unnumbered.seasons->prepend(Season {});
        unnumbered.seasons->first().episodeCount = 7;
        QTest::newRow("missing number counts as 0") << unnumbered << qint64(7);
    }

    void latest()
    {
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(qint64, count);
        const std::optional<Season> chosen = latestSeason(*details.seasons);
        QCOMPARE(chosen ? chosen->episodeCount.value_or(-2) : -1, count);
    }
};

QTEST_GUILESS_MAIN(TestAirGapRemapping)
#include "tst_airgapremapping.moc"
