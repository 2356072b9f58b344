#include "AirGapFixtures.h"
#include "renamer/episodes/EpisodeGroups.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

using Group = TMDB::TMDBEpisodeGroup;

// A negative type or count leaves the field out.
Group group(const QString &id, qint64 type, const QString &name, qint64 episodes = -1,
            qint64 groups = -1)
{
    Group result;
    result.id = id;
    result.name = name;
    if (type >= 0)
        result.type = type;
    if (episodes >= 0)
        result.episodeCount = episodes;
    if (groups >= 0)
        result.groupCount = groups;
    return result;
}

QJsonObject groupedSeason(qint64 order, const QJsonArray &episodes)
{
    return {{u"order"_s, order}, {u"episodes"_s, episodes}};
}

// The production grouping of series 1399, its groups listed out of order: a specials group, then
// main groups 1 (three episodes of TMDB's season 1), 2 (two of season 2, the second unnamed) and
// 3 (one of season 3, then one without numbers).
QJsonObject productionGrouping()
{
    QJsonObject unnamed {{u"season_number"_s, 2}, {u"episode_number"_s, 2}};
    QJsonObject unnumbered {{u"name"_s, u"No numbers"_s}};
    const QJsonArray groups {
        groupedSeason(2, {test::episodeJson(1, u"B1"_s, 2), unnamed}),
        groupedSeason(0, {test::episodeJson(1, u"Special"_s, 0)}),
        groupedSeason(1,
                      {test::episodeJson(1, u"A1"_s, 1), test::episodeJson(2, u"A2"_s, 1),
                       test::episodeJson(3, u"A3"_s, 1)}),
        groupedSeason(3, {test::episodeJson(1, u"C1"_s, 3), unnumbered}),
    };
    return {{u"id"_s, u"prod"_s}, {u"groups"_s, groups}};
}

QJsonObject groupList(const QJsonArray &results)
{
    return {{u"results"_s, results}};
}

const QString groupsPath = u"/v1/renamer/tmdb/tv/1399/episode_groups"_s;
const QString productionPath = u"/v1/renamer/tmdb/tv/episode_group/prod"_s;
const QJsonObject productionEntry {{u"id"_s, u"prod"_s}, {u"type"_s, 6}, {u"name"_s, u"Seasons"_s}};

} // namespace

class TestEpisodeGroups : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init() { fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store); }
    void cleanup() { fake.reset(); }

    void bestGroup_data()
    {
        QTest::addColumn<QList<Group>>("groups");
        QTest::addColumn<QString>("chosen"); // empty: none

        QTest::newRow("no production grouping")
            << QList<Group> {group(u"a"_s, 1, u"Seasons"_s, 50), group(u"b"_s, -1, u"Seasons"_s)}
            << QString();
        QTest::newRow("named seasons beats a bigger grouping")
            << QList<Group> {group(u"a"_s, 6, u"Season arcs"_s, 100, 9),
                             group(u"b"_s, 6, u"SEASONS"_s, 10, 1)}
            << u"b"_s;
        QTest::newRow("a name holding season narrows the pool")
            << QList<Group> {group(u"a"_s, 6, u"Production"_s, 100),
                             group(u"b"_s, 6, u"Season order"_s, 10)}
            << u"b"_s;
        QTest::newRow("most episodes")
            << QList<Group> {group(u"a"_s, 6, u"Cut"_s, 10), group(u"b"_s, 6, u"Broadcast"_s, 20)}
            << u"b"_s;
        QTest::newRow("equal episodes fall to the group count")
            << QList<Group> {group(u"a"_s, 6, u"Cut"_s, 20, 2),
                             group(u"b"_s, 6, u"Broadcast"_s, 20, 3)}
            << u"b"_s;
        QTest::newRow("then the name ascending")
            << QList<Group> {group(u"a"_s, 6, u"Zed"_s, 20, 3), group(u"b"_s, 6, u"Alpha"_s, 20, 3)}
            << u"b"_s;
        QTest::newRow("missing episode count ties with 0, listed first")
            << QList<Group> {group(u"a"_s, 6, u"Season x"_s, -1, 1),
                             group(u"b"_s, 6, u"Season y"_s, 0, 5)}
            << u"a"_s;
        QTest::newRow("missing episode count ties with 0, listed second")
            << QList<Group> {group(u"b"_s, 6, u"Season y"_s, 0, 1),
                             group(u"a"_s, 6, u"Season x"_s, -1, 5)}
            << u"b"_s;
    }

    void bestGroup()
    {
        QFETCH(QList<Group>, groups);
        QFETCH(QString, chosen);
        const std::optional<Group> best = bestEpisodeGroup(groups);
        QCOMPARE(best ? best->id.value_or(u"?"_s) : QString(), chosen);
    }

    void groupWalk_data()
    {
        QTest::addColumn<qint64>("season");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<bool>("remapToTMDB");
        QTest::addColumn<QStringList>("served"); // "season:episode:name"
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("episodesAsked");
        QTest::addColumn<QStringList>("warnings");

        const QStringList none;
        const QString outOfBounds = u"[WARNING] [ER.19] Season out of bounds for episode group"_s;
        QTest::newRow("within the first group")
            << qint64(1) << qint64(2) << true << QStringList {u"1:2:Served"_s} << u"S1E2 'Served'"_s
            << QStringList {u"1399/season/1/episode/2"_s} << none;
        QTest::newRow("groups are read in their order, specials left out")
            << qint64(2) << qint64(1) << true << none << u"S2E1 'B1'"_s
            << QStringList {u"1399/season/2/episode/1"_s} << none;
        QTest::newRow("past its group's size runs on into the next")
            << qint64(2) << qint64(3) << true << none << u"S3E1 'C1'"_s
            << QStringList {u"1399/season/3/episode/1"_s} << none;
        QTest::newRow("given numbers kept with TMDB's title")
            << qint64(2) << qint64(3) << false << QStringList {u"3:1:Served"_s}
            << u"S2E3 'Served'"_s << QStringList {u"1399/season/3/episode/1"_s} << none;
        QTest::newRow("no name anywhere") << qint64(2) << qint64(2) << true << none << u"S2E2 -"_s
                                          << QStringList {u"1399/season/2/episode/2"_s} << none;
        QTest::newRow("season 0 is out of bounds")
            << qint64(0) << qint64(1) << true << none << u"none"_s << none
            << QStringList {outOfBounds};
        QTest::newRow("season past the main groups is out of bounds")
            << qint64(4) << qint64(1) << true << none << u"none"_s << none
            << QStringList {outOfBounds};
        QTest::newRow("beyond every group hands the place over")
            << qint64(3) << qint64(5) << true << QStringList {u"1:10:Absolute"_s}
            << u"S1E10 'Absolute'"_s << QStringList {u"1399/season/1/episode/10"_s} << none;
        QTest::newRow("group episode without numbers hands the place over")
            << qint64(3) << qint64(2) << true << QStringList {u"1:7:Seven"_s} << u"S1E7 'Seven'"_s
            << QStringList {u"1399/season/1/episode/7"_s} << none;
        QTest::newRow("episode 0 of season 1 hands over 0")
            << qint64(1) << qint64(0) << true << none << u"none"_s << none << none;
    }

    void groupWalk()
    {
        QFETCH(qint64, season);
        QFETCH(qint64, episode);
        QFETCH(bool, remapToTMDB);
        QFETCH(QStringList, served);
        QFETCH(QString, answer);
        QFETCH(QStringList, episodesAsked);
        QFETCH(QStringList, warnings);
        fake->tmdbServer.on("GET", groupsPath).reply(200, groupList({productionEntry}));
        fake->tmdbServer.on("GET", productionPath).reply(200, productionGrouping());
        test::serveEpisodes(fake->tmdbServer, served);
        const TMDB::TMDBTVDetails details = test::seriesWithSeasons({{1, 12}, {2, 12}});

        const test::LogWatch log;
        QCOMPARE(test::describe(test::runTask(remapViaEpisodeGroups(&fake->engine, 1399, details,
                                                                    season, episode, remapToTMDB))),
                 answer);
        QCOMPARE(fake->askedPaths().mid(2), episodesAsked);
        QCOMPARE(test::traceLines(log.lines()), warnings);
    }

    void noUsableGroup_data()
    {
        QTest::addColumn<test::FakeAnswer>("listAnswer");
        QTest::addColumn<test::FakeAnswer>("detailsAnswer");
        QTest::addColumn<QStringList>("asked");

        const QStringList listOnly {u"1399/episode_groups"_s};
        const QStringList both {u"1399/episode_groups"_s, u"episode_group/prod"_s};
        const test::FakeAnswer details = test::FakeAnswer::json(200, productionGrouping());
        QTest::newRow("list fails") << test::FakeAnswer(500) << details << listOnly;
        QTest::newRow("no production grouping") << test::FakeAnswer::json(
            200, groupList({QJsonObject {{u"id"_s, u"prod"_s}, {u"type"_s, 1}}}))
                                                << details << listOnly;
        QTest::newRow("grouping without an id")
            << test::FakeAnswer::json(200, groupList({QJsonObject {{u"type"_s, 6}}})) << details
            << listOnly;
        QTest::newRow("group details fail")
            << test::FakeAnswer::json(200, groupList({productionEntry})) << test::FakeAnswer(404)
            << both;
        QTest::newRow("group details without groups")
            << test::FakeAnswer::json(200, groupList({productionEntry}))
            << test::FakeAnswer::json(200, QJsonObject {{u"id"_s, u"prod"_s}}) << both;
    }

    void noUsableGroup()
    {
        QFETCH(test::FakeAnswer, listAnswer);
        QFETCH(test::FakeAnswer, detailsAnswer);
        QFETCH(QStringList, asked);
        fake->tmdbServer.on("GET", groupsPath).reply(listAnswer);
        fake->tmdbServer.on("GET", productionPath).reply(detailsAnswer);

        const test::LogWatch log;
        QCOMPARE(test::describe(test::runTask(remapViaEpisodeGroups(
                     &fake->engine, 1399, test::seriesWithSeasons({{1, 12}}), 1, 1, true))),
                 u"none"_s);
        QCOMPARE(fake->askedPaths(), asked);
        QVERIFY(test::traceLines(log.lines()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEpisodeGroups)
#include "tst_episodegroups.moc"
