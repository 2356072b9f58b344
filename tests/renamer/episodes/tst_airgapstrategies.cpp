#include "AirGapFixtures.h"
#include "renamer/episodes/AirGapStrategies.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

#include <ctime>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

using Season = TMDB::TMDBTVDetails::Season;

// A season answer whose episodes are "episode:airDate" entries; an episode number of -1 is left
// out, and an empty date leaves the air date out.
QJsonObject seasonWithDates(qint64 season, const QStringList &entries)
{
    QJsonArray episodes;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(u':');
        QJsonObject episode =
            test::episodeJson(parts.at(0).toLongLong(),
                              u"S%1 %2"_s.arg(QString::number(season), parts.at(0)), season);
        if (!parts.at(1).isEmpty())
            episode.insert(u"air_date"_s, parts.at(1));
        episodes.append(episode);
    }
    return {{u"season_number"_s, season}, {u"episodes"_s, episodes}};
}

const QString warningER16 =
    u"[WARNING] [ER.16] Potential match found but details unavailable, extrapolating"_s;
const QString warningER15 = u"[WARNING] [ER.15] Could not resolve episode number"_s;

} // namespace

class TestAirGapStrategies : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init() { fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store); }
    void cleanup() { fake.reset(); }

    void airDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds"); // -1: no date
        QTest::newRow("well formed") << u"2024-04-07"_s << qint64(1712448000);
        QTest::newRow("leap day") << u"2024-02-29"_s << qint64(1709164800);
        QTest::newRow("day that does not exist") << u"2023-02-29"_s << qint64(-1);
        QTest::newRow("one-digit month") << u"2024-4-07"_s << qint64(-1);
        QTest::newRow("blank in front") << u" 2024-04-07"_s << qint64(-1);
        QTest::newRow("time after the day") << u"2024-04-07T10:00"_s << qint64(-1);
        QTest::newRow("slashes") << u"2024/04/07"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }

    void airDate()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const std::optional<QDateTime> instant = airDateInstant(text);
        QCOMPARE(instant ? instant->toSecsSinceEpoch() : -1, seconds);
    }

    // Midnight UTC of the day, whichever zone the machine is switched to between two readings.
    void airDateIgnoresMachineTimeZone()
    {
        const QByteArray before = qgetenv("TZ");
        for (const char *zone : {"Pacific/Auckland", "America/Los_Angeles", "Asia/Kolkata"}) {
            qputenv("TZ", zone);
            tzset();
            const std::optional<QDateTime> instant = airDateInstant(u"2024-04-07"_s);
            QVERIFY(instant);
            QCOMPARE(instant->toSecsSinceEpoch(), qint64(1712448000));
            QCOMPARE(instant->date(), QDate(2024, 4, 7));
        }
        qputenv("TZ", before);
        tzset();
    }

    // Equal keys keep their listed order, and a missing number or order sorts as 0.
    void orderingsAreStable()
    {
        QList<Season> seasons(4);
        seasons[0].seasonNumber = 2;
        seasons[0].name = u"a"_s;
        seasons[1].seasonNumber = 1;
        seasons[2].seasonNumber = 2;
        seasons[2].name = u"b"_s;
        seasons[3].name = u"unnumbered"_s;
        sortSeasonsByNumber(seasons);
        QCOMPARE(seasons.at(0).name, u"unnumbered"_s);
        QCOMPARE(seasons.at(1).seasonNumber, 1);
        QCOMPARE(seasons.at(2).name, u"a"_s);
        QCOMPARE(seasons.at(3).name, u"b"_s);

        QList<TMDB::TMDBGroupedSeason> groups(3);
        groups[0].order = 1;
        groups[1].name = u"no order"_s;
        groups[2].order = 0;
        groups[2].name = u"zero"_s;
        sortGroupsByOrder(groups);
        QCOMPARE(groups.at(0).name, u"no order"_s);
        QCOMPARE(groups.at(1).name, u"zero"_s);
        QCOMPARE(groups.at(2).order, 1);

        const QDateTime day = *airDateInstant(u"2020-01-08"_s);
        QList<DatedEpisode> dated(3);
        dated[0] = {TMDB::TMDBEpisode(), day};
        dated[0].first.name = u"first of the day"_s;
        dated[1] = {TMDB::TMDBEpisode(), day.addDays(-7)};
        dated[2] = {TMDB::TMDBEpisode(), day};
        dated[2].first.name = u"second of the day"_s;
        sortByAirDate(dated);
        QCOMPARE(dated.at(0).second, day.addDays(-7));
        QCOMPARE(dated.at(1).first.name, u"first of the day"_s);
        QCOMPARE(dated.at(2).first.name, u"second of the day"_s);
    }

    // A failing season costs only its own episodes; a season given twice comes twice.
    void fetchEpisodesSkipsFailedSeasons()
    {
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/1"_s)
            .reply(200, seasonWithDates(1, {u"1:"_s, u"2:"_s}));
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/2"_s).reply(500);
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/3"_s)
            .reply(200, seasonWithDates(3, {u"1:"_s}));

        const QList<TMDB::TMDBEpisode> episodes =
            test::runTask(fetchEpisodes(&fake->engine, 1399, {1, 2, 3, 3}));
        QStringList names;
        for (const TMDB::TMDBEpisode &episode : episodes)
            names << episode.name.value_or(QString());
        names.sort();
        QCOMPARE(names, (QStringList {u"S1 1"_s, u"S1 2"_s, u"S3 1"_s, u"S3 1"_s}));
        QCOMPARE(fake->tmdbServer.requests().size(), 4);

        fake->tmdbServer.clearRequests();
        QVERIFY(test::runTask(fetchEpisodes(&fake->engine, 1399, {})).isEmpty());
        QVERIFY(fake->tmdbServer.requests().isEmpty());
    }

    void absoluteEpisode_data()
    {
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<qint64>("absolute");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("warnings");

        const TMDB::TMDBTVDetails twelveAndTwelve =
            test::seriesWithSeasons({{0, 3}, {1, 12}, {2, 12}});
        QTest::newRow("end of a season stays in it")
            << twelveAndTwelve << QStringList {u"1:12:Last"_s} << qint64(12) << u"S1E12 'Last'"_s
            << QStringList {u"1399/season/1/episode/12"_s} << QStringList();
        QTest::newRow("one past a season opens the next")
            << twelveAndTwelve << QStringList {u"2:1:Opening"_s} << qint64(13)
            << u"S2E1 'Opening'"_s << QStringList {u"1399/season/2/episode/1"_s} << QStringList();
        QTest::newRow("beyond the counted episodes runs on in the last season")
            << twelveAndTwelve << QStringList {u"2:18:Later"_s} << qint64(30) << u"S2E18 'Later'"_s
            << QStringList {u"1399/season/2/episode/18"_s} << QStringList();
        QTest::newRow("seasons listed out of order are walked by number")
            << test::seriesWithSeasons({{2, 12}, {1, 10}}) << QStringList {u"2:3:Third"_s}
            << qint64(13) << u"S2E3 'Third'"_s << QStringList {u"1399/season/2/episode/3"_s}
            << QStringList();
        QTest::newRow("uncounted seasons take no part")
            << test::seriesWithSeasons({{1, -1}, {2, 0}, {3, 5}}) << QStringList {u"3:4:Four"_s}
            << qint64(4) << u"S3E4 'Four'"_s << QStringList {u"1399/season/3/episode/4"_s}
            << QStringList();
        QTest::newRow("untitled match in the last season is asked again and taken")
            << twelveAndTwelve << QStringList {u"2:5:"_s} << qint64(17) << u"S2E5 ''"_s
            << QStringList {u"1399/season/2/episode/5"_s, u"1399/season/2/episode/5"_s}
            << QStringList {warningER16};
        QTest::newRow("failed match in an earlier season leaves no place below 1")
            << twelveAndTwelve << QStringList() << qint64(6) << u"none"_s
            << QStringList {u"1399/season/1/episode/6"_s} << QStringList {warningER16, warningER15};
        QTest::newRow("extrapolated place TMDB does not have")
            << twelveAndTwelve << QStringList() << qint64(40) << u"none"_s
            << QStringList {u"1399/season/2/episode/28"_s} << QStringList {warningER15};
        QTest::newRow("number below 1 asks nothing")
            << twelveAndTwelve << QStringList {u"1:0:Zero"_s} << qint64(0) << u"none"_s
            << QStringList() << QStringList();
        QTest::newRow("no counted season asks nothing")
            << test::seriesWithSeasons({{0, 12}, {1, -1}}) << QStringList() << qint64(3)
            << u"none"_s << QStringList() << QStringList();
    }

    void absoluteEpisode()
    {
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(QStringList, served);
        QFETCH(qint64, absolute);
        QFETCH(QString, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, warnings);
        test::serveEpisodes(fake->tmdbServer, served);

        const test::LogWatch log;
        QCOMPARE(test::describe(
                     test::runTask(remapAbsoluteEpisode(&fake->engine, 1399, absolute, details))),
                 answer);
        QCOMPARE(fake->askedPaths(), asked);
        QCOMPARE(test::traceLines(log.lines()), warnings);
    }

    void airDateGap_data()
    {
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<QStringList>("seasonOne");
        QTest::addColumn<QStringList>("seasonTwo"); // empty: the request fails
        QTest::addColumn<qint64>("season");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<QString>("answer");

        const TMDB::TMDBTVDetails twoSeasons = test::seriesWithSeasons({{0, 1}, {1, 2}, {2, 1}});
        const QStringList weekly {u"1:2020-01-01"_s, u"2:2020-01-08"_s};
        QTest::newRow("pause of 91 days opens block 2")
            << twoSeasons << weekly << QStringList {u"1:2020-04-08"_s} << qint64(2) << qint64(1)
            << u"S2E1 'S2 1'"_s;
        QTest::newRow("pause of exactly 90 days stays in block 1")
            << twoSeasons << weekly << QStringList {u"1:2020-04-07"_s} << qint64(1) << qint64(3)
            << u"S2E1 'S2 1'"_s;
        QTest::newRow("no block 2 without a long pause")
            << twoSeasons << weekly << QStringList {u"1:2020-04-07"_s} << qint64(2) << qint64(1)
            << u"none"_s;
        QTest::newRow("listed out of air order")
            << twoSeasons << QStringList {u"2:2020-01-08"_s, u"1:2020-01-01"_s}
            << QStringList {u"1:2020-01-15"_s} << qint64(1) << qint64(2) << u"S1E2 'S1 2'"_s;
        QTest::newRow("undated and unreadable dates take no position")
            << twoSeasons << QStringList {u"1:"_s, u"2:2020-1-8"_s, u"3:2020-01-08"_s}
            << QStringList {u"1:2020-01-15"_s} << qint64(1) << qint64(1) << u"S1E3 'S1 3'"_s;
        QTest::newRow("failed season takes no position")
            << twoSeasons << weekly << QStringList() << qint64(1) << qint64(3) << u"none"_s;
        QTest::newRow("position 0")
            << twoSeasons << weekly << QStringList() << qint64(1) << qint64(0) << u"none"_s;
        QTest::newRow("block 0") << twoSeasons << weekly << QStringList() << qint64(0) << qint64(1)
                                 << u"none"_s;
        QTest::newRow("found episode without its number")
            << twoSeasons << QStringList {u"-1:2020-01-01"_s} << QStringList() << qint64(1)
            << qint64(1) << u"none"_s;
    }

    void airDateGap()
    {
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(QStringList, seasonOne);
        QFETCH(QStringList, seasonTwo);
        QFETCH(qint64, season);
        QFETCH(qint64, episode);
        QFETCH(QString, answer);
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/1"_s)
            .reply(200, seasonWithDates(1, seasonOne));
        if (!seasonTwo.isEmpty()) {
            fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/2"_s)
                .reply(200, seasonWithDates(2, seasonTwo));
        }

        QCOMPARE(test::describe(test::runTask(
                     remapViaAirDateGap(&fake->engine, 1399, details, season, episode))),
                 answer);
        // Only the regular seasons are asked for, never the specials.
        QStringList asked = fake->askedPaths();
        asked.sort();
        QCOMPARE(asked, (QStringList {u"1399/season/1"_s, u"1399/season/2"_s}));
    }

    void airDateGapWithoutRegularSeasonAsksNothing()
    {
        QCOMPARE(test::describe(test::runTask(remapViaAirDateGap(
                     &fake->engine, 1399, test::seriesWithSeasons({{0, 4}}), 1, 1))),
                 u"none"_s);
        QVERIFY(fake->tmdbServer.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAirGapStrategies)
#include "tst_airgapstrategies.moc"
