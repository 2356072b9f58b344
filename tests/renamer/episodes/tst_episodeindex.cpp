#include "EngineOnFakeTMDB.h"
#include "renamer/episodes/EpisodeIndex.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TaskProbe.h"

#include <QTest>

using namespace kivora;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

using Entry = AppRenamerEngine::TMDBEpisodeIndexEntry;
using Index = QList<Entry>;

const QString prefix = u"/v1/renamer/tmdb/tv/"_s;

QJsonObject ordered(qint64 order, qint64 season, qint64 episode, const QString &name)
{
    QJsonObject json = test::episodeJson(episode, name, season);
    if (order >= 0)
        json.insert(u"order"_s, order);
    return json;
}

QJsonObject seasonJson(qint64 number, const QJsonArray &episodes)
{
    return {{u"season_number"_s, number}, {u"episodes"_s, episodes}};
}

QJsonObject seriesJson(const QList<qint64> &seasons)
{
    QJsonArray list;
    for (const qint64 number : seasons)
        list.append(QJsonObject {{u"season_number"_s, number}});
    return {{u"id"_s, 1399}, {u"name"_s, u"Show"_s}, {u"seasons"_s, list}};
}

} // namespace

class TestEpisodeIndex : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;

    void serveSeasons()
    {
        fake->tmdbServer.on("GET", prefix + u"1399"_s).reply(200, seriesJson({2, 0, 1}));
        fake->tmdbServer.on("GET", prefix + u"1399/season/0"_s)
            .reply(200, seasonJson(0, {test::episodeJson(1, u"Special"_s)}));
        fake->tmdbServer.on("GET", prefix + u"1399/season/1"_s)
            .reply(200,
                   seasonJson(
                       1, {test::episodeJson(2, u"Second"_s), test::episodeJson(1, u"First"_s)}));
        fake->tmdbServer.on("GET", prefix + u"1399/season/2"_s)
            .reply(200, seasonJson(2, {test::episodeJson(1, u"Third"_s)}));
    }

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init() { fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store); }
    void cleanup() { fake.reset(); }

    // The first flat-ordering group gives the order; each entry keeps TMDB's own numbers.
    void flatGroupGivesTheOrder()
    {
        fake->tmdbServer.on("GET", prefix + u"1399/episode_groups"_s)
            .reply(
                200,
                QJsonObject {{u"results"_s,
                              QJsonArray {QJsonObject {{u"id"_s, u"dvd"_s}, {u"type"_s, 3}},
                                          QJsonObject {{u"id"_s, u"flat"_s}, {u"type"_s, 1}},
                                          QJsonObject {{u"id"_s, u"other"_s}, {u"type"_s, 1}}}}});
        const QJsonArray late {ordered(1, 2, 2, u" Episode IX "_s), ordered(0, 2, 1, u"Rise"_s)};
        const QJsonArray early {ordered(-1, 0, 1, u"Pilot"_s), ordered(0, 1, 1, u"  "_s),
                                ordered(1, 1, 2, u"Fall"_s)};
        fake->tmdbServer.on("GET", prefix + u"episode_group/flat"_s)
            .reply(200,
                   QJsonObject {{u"groups"_s,
                                 QJsonArray {QJsonObject {{u"order"_s, 2}, {u"episodes"_s, late}},
                                             QJsonObject {{u"order"_s, 5}},
                                             QJsonObject {{u"episodes"_s, early}}}}});

        const test::LogWatch log;
        const std::optional<Index> index = test::runTask(buildEpisodeIndex(&fake->engine, 1399));
        // Unordered entries sort as order 0 and keep the answer's order; a blank name stays an
        // empty title, a placeholder none.
        const Index expected {{1, 0, 1, u"Pilot"_s},
                              {2, 1, 1, u""_s},
                              {3, 1, 2, u"Fall"_s},
                              {4, 2, 1, u"Rise"_s},
                              {5, 2, 2, std::nullopt}};
        QCOMPARE(index, std::optional(expected));
        QCOMPARE(fake->askedPaths(),
                 (QStringList {u"1399/episode_groups"_s, u"episode_group/flat"_s}));
        QCOMPARE(log.lines(),
                 QStringList {u"[INFO] Episode Index: Built index with 5 episodes for "
                              u"series 1399"_s});
        QCOMPARE(fake->engine.episodeIndexCache().value(1399), index);
    }

    // Without a usable group the regular seasons are walked in order; a season that fails leaves
    // no hole in the numbering.
    void seasonsStandInForTheGroup_data()
    {
        QTest::addColumn<test::FakeAnswer>("groupDetails");
        QTest::addColumn<bool>("groupWarning");
        QTest::newRow("group lists no episodes")
            << test::FakeAnswer::json(200, QJsonObject {{u"groups"_s, QJsonArray {QJsonObject()}}})
            << false;
        QTest::newRow("group details fail") << test::FakeAnswer(404) << true;
    }

    void seasonsStandInForTheGroup()
    {
        QFETCH(test::FakeAnswer, groupDetails);
        QFETCH(bool, groupWarning);
        fake->tmdbServer.on("GET", prefix + u"1399/episode_groups"_s)
            .reply(200,
                   QJsonObject {{u"results"_s,
                                 QJsonArray {QJsonObject {{u"id"_s, u"flat"_s}, {u"type"_s, 1}}}}});
        fake->tmdbServer.on("GET", prefix + u"episode_group/flat"_s).reply(groupDetails);
        serveSeasons();
        fake->tmdbServer.on("GET", prefix + u"1399"_s).reply(200, seriesJson({3, 2, 0, 1}));
        fake->tmdbServer.on("GET", prefix + u"1399/season/2"_s).reply(404);
        fake->tmdbServer.on("GET", prefix + u"1399/season/3"_s)
            .reply(200, seasonJson(3, {test::episodeJson(1, u"Later"_s)}));

        const test::LogWatch log;
        const std::optional<Index> index = test::runTask(buildEpisodeIndex(&fake->engine, 1399));
        QCOMPARE(index,
                 std::optional(
                     Index {{1, 1, 1, u"First"_s}, {2, 1, 2, u"Second"_s}, {3, 3, 1, u"Later"_s}}));
        const QStringList lines = log.lines();
        QCOMPARE(lines.filter(u"Episode Groups fetch failed for series 1399: "_s).size(),
                 groupWarning ? 1 : 0);
        QCOMPARE(
            lines.filter(u"[WARNING] Episode Index: Failed fetching season 2 for series 1399: "_s)
                .size(),
            1);
        QVERIFY(!fake->askedPaths().contains(u"1399/season/0"_s));
    }

    void nothingBuiltIsTriedAgain()
    {
        fake->tmdbServer.on("GET", prefix + u"1399"_s).reply(200, seriesJson({0}));
        const test::LogWatch log;
        QCOMPARE(test::runTask(buildEpisodeIndex(&fake->engine, 1399)), std::optional<Index>());
        QCOMPARE(log.lines().last(),
                 u"[WARNING] Episode Index: Could not build index for series 1399"_s);
        // The claim is given back from the event loop, so the next call builds again.
        AppRenamerEngine::EpisodeIndexBuilder &builder = fake->engine.episodeIndexBuilder();
        const auto released = [&builder] {
            const bool claimed = builder.beginBuilding(1399);
            if (claimed)
                builder.finishBuilding(1399);
            return claimed;
        };
        QTRY_VERIFY(released());
        fake->tmdbServer.clearRequests();
        QCOMPARE(test::runTask(buildEpisodeIndex(&fake->engine, 1399)), std::optional<Index>());
        QVERIFY(!fake->tmdbServer.requests().isEmpty());
    }

    // A second caller waits for the first one's build instead of asking TMDB itself; later
    // callers take the cached index without a request or a line.
    void concurrentCallsBuildOnce()
    {
        serveSeasons();
        const auto first = test::start(buildEpisodeIndex(&fake->engine, 1399));
        const auto second = test::start(buildEpisodeIndex(&fake->engine, 1399));
        QTRY_VERIFY(first->done);
        QVERIFY(!second->done);
        const qsizetype asked = fake->tmdbServer.requests().size();

        fake->clock.advance(100ms);
        QTRY_VERIFY(second->done);
        QVERIFY(first->value && *first->value);
        QCOMPARE(*second->value, *first->value);

        const test::LogWatch log;
        QCOMPARE(test::runTask(buildEpisodeIndex(&fake->engine, 1399)), *first->value);
        QCOMPARE(fake->tmdbServer.requests().size(), asked);
        QVERIFY(log.lines().isEmpty());
    }

    // A waiter whose builder never stores an index gives up after its 50th look into the cache.
    void waiterGivesUpAfterFiftyPolls()
    {
        QVERIFY(fake->engine.episodeIndexBuilder().beginBuilding(1399));
        const test::LogWatch log;
        const auto waiter = test::start(buildEpisodeIndex(&fake->engine, 1399));
        for (int poll = 1; poll <= 50; ++poll) {
            QTRY_COMPARE(fake->clock.pendingSleepers(), 1);
            QVERIFY(!waiter->done);
            fake->clock.advance(100ms);
        }
        QTRY_VERIFY(waiter->done);
        QCOMPARE(*waiter->value, std::optional<Index>());
        QCOMPARE(log.lines(),
                 QStringList {u"[WARNING] Episode Index: Timed out waiting for another "
                              u"task to build index for series 1399."_s});
        QVERIFY(fake->tmdbServer.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEpisodeIndex)
#include "tst_episodeindex.moc"
