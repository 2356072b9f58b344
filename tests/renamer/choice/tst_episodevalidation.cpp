#include "core/models/TMDBError.h"
#include "renamer/choice/EpisodeValidation.h"
#include "renamer/parsing/MatchingPredicates.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

TMDB::TMDBSeasonDetails season(std::optional<qint64> number, int episodes)
{
    TMDB::TMDBSeasonDetails details;
    details.seasonNumber = number;
    details.episodes = QList<TMDB::TMDBEpisode>(episodes);
    return details;
}

const QList<TMDB::TMDBSeasonDetails> twelveTwelveTen {season(1, 12), season(2, 12), season(3, 10)};

// A series with seasons of 12, 12 and 10 episodes, of which only `existing` ("season:episode")
// answer; the rest answer 404, or `failure` when it is set. Records what it was asked.
class FakeSeries : public EpisodeValidationSources
{
public:
    QStringList existing;
    std::optional<int> episodeFailure; // the status episode lookups fail with
    std::optional<qint64> failingSeason; // only this season's lookups fail, when set
    std::optional<int> seasonsFailure;
    QStringList requests;

    QCoro::Task<TMDB::TMDBEpisode> episodeDetails(qint64, qint64 season, qint64 episode) override
    {
        const QString key = u"%1:%2"_s.arg(season).arg(episode);
        requests.append(key);
        if (episodeFailure && (!failingSeason || *failingSeason == season))
            throw TMDB::TMDBError::requestFailed(*episodeFailure);
        if (!existing.contains(key))
            throw TMDB::TMDBError::requestFailed(404);
        co_return TMDB::TMDBEpisode {};
    }
    QCoro::Task<QList<TMDB::TMDBSeasonDetails>> allSeasonDetails(qint64,
                                                                 TMDB::TMDBTVDetails) override
    {
        requests.append(u"seasons"_s);
        if (seasonsFailure)
            throw TMDB::TMDBError::requestFailed(*seasonsFailure);
        co_return twelveTwelveTen;
    }
};

ScoredCandidate candidate(bool usesFlatNumbering = false)
{
    ScoredCandidate scored;
    scored.result.id = 42;
    scored.result.title = u"Show"_s;
    scored.score = 1200;
    scored.usesFlatNumbering = usesFlatNumbering;
    return scored;
}

ParsedInfo parsedSeason(int seasonNumber, bool explicitInName = false)
{
    ParsedInfo parsed;
    if (seasonNumber >= 0)
        parsed.season = seasonNumber;
    parsed.seasonExplicitInFilename = explicitInName;
    return parsed;
}

} // namespace

class TestEpisodeValidation : public QObject
{
    Q_OBJECT

private slots:
    void mapFlatEpisode_data()
    {
        QTest::addColumn<qint64>("flatEpisode");
        QTest::addColumn<qint64>("season"); // 0: no mapping
        QTest::addColumn<qint64>("episode");
        QTest::newRow("last of the first season") << 12LL << 1LL << 12LL;
        QTest::newRow("first of the second season") << 13LL << 2LL << 1LL;
        QTest::newRow("inside the third season") << 30LL << 3LL << 6LL;
        QTest::newRow("beyond every season") << 35LL << 0LL << 0LL;
        QTest::newRow("zero") << 0LL << 0LL << 0LL;
        QTest::newRow("negative") << -3LL << 0LL << 0LL;
    }
    void mapFlatEpisode()
    {
        QFETCH(qint64, flatEpisode);
        QFETCH(qint64, season);
        QFETCH(qint64, episode);
        const auto mapped = kivora::mapFlatEpisode(flatEpisode, twelveTwelveTen);
        QCOMPARE(mapped.value_or(std::pair<qint64, qint64>(0, 0)),
                 (std::pair<qint64, qint64>(season, episode)));
    }

    void seasonsWithoutNumberOrEpisodesDoNotCount()
    {
        TMDB::TMDBSeasonDetails unlisted;
        unlisted.seasonNumber = 2;
        const QList<TMDB::TMDBSeasonDetails> seasons {season(std::nullopt, 5), season(1, 3),
                                                      unlisted, season(3, 4)};
        QCOMPARE(kivora::mapFlatEpisode(4, seasons), (std::pair<qint64, qint64>(3, 1)));
    }

    void checkRoads_data()
    {
        QTest::addColumn<int>("season"); // -1: the file names none
        QTest::addColumn<bool>("seasonInName");
        QTest::addColumn<bool>("flatNumbering");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<QStringList>("requests");

        QTest::newRow("flat numbering asks nothing")
            << 1 << false << true << 5LL << QStringList {} << true << false << QStringList {};
        QTest::newRow("episode exists") << 1 << false << false << 5LL << QStringList {u"1:5"_s}
                                        << true << false << QStringList {u"1:5"_s};
        QTest::newRow("special also in season one upgrades")
            << 0 << false << false << 3LL << QStringList {u"0:3"_s, u"1:3"_s} << true << true
            << QStringList {u"0:3"_s, u"1:3"_s};
        QTest::newRow("season 0 named in the file stays")
            << 0 << true << false << 3LL << QStringList {u"0:3"_s, u"1:3"_s} << true << false
            << QStringList {u"0:3"_s};
        QTest::newRow("special only") << 0 << false << false << 3LL << QStringList {u"0:3"_s}
                                      << true << false << QStringList {u"0:3"_s, u"1:3"_s};
        QTest::newRow("missing episode found by running number")
            << 2 << false << false << 30LL << QStringList {u"3:6"_s} << true << false
            << QStringList {u"2:30"_s, u"seasons"_s, u"3:6"_s};
        QTest::newRow("no season, mapped episode missing")
            << -1 << false << false << 13LL << QStringList {} << false << false
            << QStringList {u"seasons"_s, u"2:1"_s};
        QTest::newRow("no season, out of range") << -1 << false << false << 35LL << QStringList {}
                                                 << false << false << QStringList {u"seasons"_s};
    }
    void checkRoads()
    {
        QFETCH(int, season);
        QFETCH(bool, seasonInName);
        QFETCH(bool, flatNumbering);
        QFETCH(qint64, episode);
        QFETCH(QStringList, existing);
        QFETCH(bool, passed);
        QFETCH(bool, upgrade);
        QFETCH(QStringList, requests);
        FakeSeries series;
        series.existing = existing;
        const EpisodeValidation validation = test::runTask(validateEpisode(
            &series, candidate(flatNumbering), parsedSeason(season, seasonInName), episode));
        QCOMPARE(validation.passed, passed);
        QCOMPARE(validation.upgradesToSeasonOne, upgrade);
        QCOMPARE(series.requests, requests);
    }

    void failureLines_data()
    {
        QTest::addColumn<int>("season");
        QTest::addColumn<std::optional<int>>("seasonsFailure");
        QTest::addColumn<QString>("line");
        QTest::newRow("no season, out of range")
            << -1 << std::optional<int>()
            << u"[WARNING]     - Flat episode 35 out of range for 'Show'."_s;
        QTest::newRow("after the season check, out of range")
            << 2 << std::optional<int>()
            << u"[WARNING]     - Flat episode 35 could not be mapped to a season/episode. Out of "
               u"range for 'Show'."_s;
        QTest::newRow("no season, season list refused")
            << -1 << std::optional(404)
            << u"[WARNING]     - Could not validate 'Show' for flat episode 35. Error: "_s;
        QTest::newRow("after the season check, season list refused")
            << 2 << std::optional(404)
            << u"[WARNING]     - Could not fetch season details for flat episode remapping of "
               u"'Show'. Error: "_s;
    }
    void failureLines()
    {
        QFETCH(int, season);
        QFETCH(std::optional<int>, seasonsFailure);
        QFETCH(QString, line);
        FakeSeries series;
        series.seasonsFailure = seasonsFailure;
        const test::LogWatch log;
        const EpisodeValidation validation =
            test::runTask(validateEpisode(&series, candidate(), parsedSeason(season), 35));
        QVERIFY(!validation.passed);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.first().startsWith(line), qPrintable(lines.first()));
        QCOMPARE(lines.last(), u"[WARNING] Validation FAILED for candidate 'Show' (ID: 42)."_s);
    }

    void outageIsThrownNotFailed_data()
    {
        QTest::addColumn<int>("season");
        QTest::addColumn<bool>("inEpisodeLookup");
        QTest::newRow("503 on the episode") << 1 << true;
        QTest::newRow("503 on the season-one look of a special") << 0 << true;
        QTest::newRow("503 on the season list") << -1 << false;
    }
    void outageIsThrownNotFailed()
    {
        QFETCH(int, season);
        QFETCH(bool, inEpisodeLookup);
        FakeSeries series;
        series.existing = {u"0:3"_s};
        if (inEpisodeLookup) {
            series.episodeFailure = 503;
            if (season == 0)
                series.failingSeason = 1; // the special exists; the season-one look fails
        } else {
            series.seasonsFailure = 503;
        }
        const auto error = test::failureOf<TMDB::TMDBError>(
            validateEpisode(&series, candidate(), parsedSeason(season), 3));
        QVERIFY(error);
        QVERIFY(isTMDBUnreachable(*error));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestEpisodeValidation)
#include "tst_episodevalidation.moc"
