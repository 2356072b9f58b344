#include "ConfirmFixtures.h"
#include "renamer/RenamerError.h"
#include "renamer/confirm/EpisodeDetailsCheck.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

#include <memory>
#include <numeric>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QUrl file = QUrl::fromLocalFile(u"/media/in/Show.S01E05.mkv"_s);

} // namespace

class TestEpisodeDetailsCheck : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init() { fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store); }
    void cleanup() { fake.reset(); }

    void renumbersOnlyASeasonWithoutTheFilesNumber_data();
    void renumbersOnlyASeasonWithoutTheFilesNumber();
    void comparesRuntimes_data();
    void comparesRuntimes();
    void looksUpTheRunningNumber_data();
    void looksUpTheRunningNumber();
};

void TestEpisodeDetailsCheck::renumbersOnlyASeasonWithoutTheFilesNumber_data()
{
    QTest::addColumn<QList<int>>("listed"); // empty: the request fails
    QTest::addColumn<int>("episode");
    QTest::addColumn<int>("renumbered"); // -1: kept

    QTest::newRow("season numbered on from the last") << QList<int> {13, 14, 15, 16} << 2 << 14;
    QTest::newRow("season listing an episode 0 keeps E01") << QList<int> {0, 1, 2, 3} << 1 << -1;
    QTest::newRow("any order") << QList<int> {3, 1, 5, 2, 4, 6} << 5 << -1;
    QTest::newRow("episode 0") << QList<int> {13, 14} << 0 << -1;
    QTest::newRow("beyond the season") << QList<int> {13, 14} << 3 << -1;
    QTest::newRow("entries without numbers") << QList<int> {-1, -1, -1} << 2 << -1;
    QTest::newRow("request fails") << QList<int> {} << 2 << -1;
}

void TestEpisodeDetailsCheck::renumbersOnlyASeasonWithoutTheFilesNumber()
{
    QFETCH(QList<int>, listed);
    QFETCH(int, episode);
    QFETCH(int, renumbered);

    if (listed.isEmpty())
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/2"_s).reply(404);
    else
        test::serveSeason(fake->tmdbServer, 2, listed);
    test::LogWatch log;
    const std::optional<qint64> answer =
        test::runTask(seasonNumberingCheck(&fake->engine, 1399, 2, episode));

    QCOMPARE(answer, renumbered < 0 ? std::nullopt : std::optional<qint64>(renumbered));
    if (renumbered == 14)
        QVERIFY(log.lines().contains(
            u"[INFO] TMDB seasonDetails numbering divergence: file has E02 but seasonDetails "
            u"reports E14 at position 2. Renaming to S02E14."_s));
}

void TestEpisodeDetailsCheck::comparesRuntimes_data()
{
    QTest::addColumn<int>("runtime"); // TMDB, minutes
    QTest::addColumn<double>("seconds"); // the file; negative: not known
    QTest::addColumn<QString>("line"); // empty: nothing logged
    QTest::addColumn<bool>("rejected");

    QTest::newRow("within 5 minutes")
        << 44 << 47.0 * 60
        << u"[INFO] Runtime match: file duration 47m is within 5 min of TMDB runtime 44m. High "
           u"confidence."_s
        << false;
    QTest::newRow("15 minutes is still near")
        << 44 << 59.0 * 60
        << u"[INFO] Runtime near-match: file 59m vs TMDB 44m (15 min difference)."_s << false;
    QTest::newRow("18 minutes")
        << 44 << 62.0 * 60
        << u"[WARNING] Runtime MISMATCH: file 1h 2m vs TMDB 44m (18 min difference). Possible "
           u"wrong episode match or director's cut."_s
        << false;
    QTest::newRow("short extra, 65 minutes apart")
        << 5 << 70.0 * 60
        << u"[ERROR] SEVERE runtime mismatch: file 1h 10m vs TMDB 5m (65 min difference). TMDB "
           u"episode appears to be a promo/featurette, not the actual content. This is likely a "
           u"misclassification — the file may be a movie, not a TV episode."_s
        << true;
    QTest::newRow("10 minutes counts as short")
        << 10 << 71.0 * 60
        << u"[ERROR] SEVERE runtime mismatch: file 1h 11m vs TMDB 10m (61 min difference). TMDB "
           u"episode appears to be a promo/featurette, not the actual content. This is likely a "
           u"misclassification — the file may be a movie, not a TV episode."_s
        << true;
    QTest::newRow("exactly 60 minutes apart")
        << 5 << 65.0 * 60
        << u"[WARNING] Runtime MISMATCH: file 1h 5m vs TMDB 5m (60 min difference). Possible "
           u"wrong episode match or director's cut."_s
        << false;
    QTest::newRow("11 minutes is no extra")
        << 11 << 180.0 * 60
        << u"[WARNING] Runtime MISMATCH: file 3h 0m vs TMDB 11m (169 min difference). Possible "
           u"wrong episode match or director's cut."_s
        << false;
    QTest::newRow("length not known") << 44 << -1.0 << QString() << false;
    QTest::newRow("no runtime") << 0 << 47.0 * 60 << QString() << false;
}

void TestEpisodeDetailsCheck::comparesRuntimes()
{
    QFETCH(int, runtime);
    QFETCH(double, seconds);
    QFETCH(QString, line);
    QFETCH(bool, rejected);

    if (seconds >= 0)
        fake->engine.fileDurationCache().insert(file, seconds);
    EpisodeMatchResult details;
    details.title = u"Pilot"_s;
    details.runtime = runtime;

    test::LogWatch log;
    std::optional<RenamerError> error;
    try {
        checkEpisodeRuntime(fake->engine, details, file);
    } catch (const RenamerError &thrown) {
        error = thrown;
    }
    QCOMPARE(bool(error), rejected);
    if (error) {
        QCOMPARE(error->errorCase(), RenamerError::Case::fileNotProcessable);
        QVERIFY2(error->reason().endsWith(u"so the episode match is almost certainly wrong"_s),
                 qPrintable(error->reason()));
    }
    QCOMPARE(log.lines(), line.isEmpty() ? QStringList() : QStringList {line});
}

void TestEpisodeDetailsCheck::looksUpTheRunningNumber_data()
{
    QTest::addColumn<bool>("earlierSeasonsLoad"); // seasons 1 and 2: 12 and 13 episodes
    QTest::addColumn<bool>("inSeason"); // TMDB has S03E29
    QTest::addColumn<int>("indexed"); // the flat number the index knows; -1: none
    QTest::addColumn<int>("episode"); // -1: nothing found
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withDetails");

    QTest::newRow("found under the running number in the season")
        << true << true << -1 << 29 << u"Reunion"_s << true;
    QTest::newRow("found in the flat index") << true << false << 29 << 29 << u"Flat 29"_s << false;
    QTest::newRow("earlier seasons fail: the index is asked for the file's number")
        << false << true << 4 << 4 << u"Flat 4"_s << false;
    QTest::newRow("nothing anywhere") << true << false << -1 << -1 << QString() << false;
}

void TestEpisodeDetailsCheck::looksUpTheRunningNumber()
{
    QFETCH(bool, earlierSeasonsLoad);
    QFETCH(bool, inSeason);
    QFETCH(int, indexed);
    QFETCH(int, episode);
    QFETCH(QString, title);
    QFETCH(bool, withDetails);

    if (earlierSeasonsLoad) {
        QList<int> first(12);
        std::iota(first.begin(), first.end(), 1);
        QList<int> second(13);
        std::iota(second.begin(), second.end(), 1);
        test::serveSeason(fake->tmdbServer, 1, first);
        test::serveSeason(fake->tmdbServer, 2, second);
    }
    if (inSeason)
        test::serveEpisode(fake->tmdbServer, 3, 29, u"Reunion"_s);
    QList<AppRenamerEngine::TMDBEpisodeIndexEntry> index {{1, 1, 1, u"First"_s}};
    if (indexed > 0)
        index.append({indexed, 3, 4, u"Flat %1"_s.arg(indexed)});
    fake->engine.episodeIndexCache().insert(1399, index);

    test::LogWatch log;
    const NumberingFallback found =
        test::runTask(numberingFallback(&fake->engine, u"Show"_s, 1399, 3, 4));

    QCOMPARE(found.episode, episode < 0 ? std::nullopt : std::optional<qint64>(episode));
    QCOMPARE(found.title, title.isNull() ? std::nullopt : std::optional(title));
    QCOMPARE(bool(found.details), withDetails);
    const QStringList lines = log.lines();
    if (withDetails)
        QVERIFY(lines.contains(u"[INFO] Continuous-numbering fallback: S03E04 → TMDB S03E29 — "
                               u"title: 'Reunion'. Filename will use E29."_s));
    if (episode < 0)
        QVERIFY(lines.contains(
            u"[WARNING] ⚠️ No usable episode title for 'Show' S03E04 (TMDB ID: 1399) — TMDB "
            u"has "
            u"none, or only a placeholder. Naming the file without one; it will not be revisited "
            u"if TMDB publishes one later. If the numbering also looks wrong, the series match "
            u"may be."_s));
}

QTEST_GUILESS_MAIN(TestEpisodeDetailsCheck)
#include "tst_episodedetailscheck.moc"
