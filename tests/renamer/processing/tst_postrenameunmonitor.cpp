#include "ProcessingFixture.h"
#include "renamer/processing/PostRenameUnmonitor.h"
#include "support/LogWatch.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct Fixture : test::ProcessingFixture
{
    PostRenameUnmonitor unmonitor {store(), requestItems, radarr, sonarr, AppLogger::shared()};

    qsizetype radarrWrites()
    {
        return radarrServer.server().requests("PUT", u"/api/v3/movie/5"_s).size();
    }
    qsizetype sonarrWrites()
    {
        return sonarrServer.server().requests("PUT", u"/api/v3/episode/*"_s).size();
    }
};

WatchlistItem film(const QString &title, std::optional<int> radarrId = 5)
{
    WatchlistItem item = test::requestItem(title, 949, MediaType::movie);
    item.radarrId = radarrId;
    return item;
}

} // namespace

class TestPostRenameUnmonitor : public QObject
{
    Q_OBJECT

private slots:
    // The service is left alone when the connection keeps files monitored for upgrades or does
    // not want unmonitoring; the item is flagged either way.
    void gate_data()
    {
        QTest::addColumn<std::optional<bool>>("unmonitorAfterPlex");
        QTest::addColumn<std::optional<bool>>("upgradeExistingFiles");
        QTest::addColumn<bool>("open");

        const std::optional<bool> unset;
        QTest::newRow("both unset") << unset << unset << true;
        QTest::newRow("unmonitor on, upgrades off")
            << std::optional(true) << std::optional(false) << true;
        QTest::newRow("unmonitor off") << std::optional(false) << unset << false;
        QTest::newRow("upgrades on") << std::optional(true) << std::optional(true) << false;
        QTest::newRow("unmonitor unset, upgrades on") << unset << std::optional(true) << false;
    }

    void gate()
    {
        QFETCH(std::optional<bool>, unmonitorAfterPlex);
        QFETCH(std::optional<bool>, upgradeExistingFiles);
        QFETCH(bool, open);
        Fixture f;
        f.radarrConnection.unmonitorAfterPlex = unmonitorAfterPlex;
        f.radarrConnection.upgradeExistingFiles = upgradeExistingFiles;
        f.sonarrConnection.unmonitorAfterPlex = unmonitorAfterPlex;
        f.sonarrConnection.upgradeExistingFiles = upgradeExistingFiles;
        f.connectRadarr();
        f.connectSonarr();
        f.radarrHolds(949);
        WatchlistItem series = test::requestItem(u"Dark"_s, 949, MediaType::series);
        series.sonarrId = 31;
        f.requestItems.list = {film(u"Heat"_s), series};
        f.sonarrServer.episodes = {QJsonObject {{u"id"_s, 400},
                                                {u"seriesId"_s, 31},
                                                {u"seasonNumber"_s, 1},
                                                {u"episodeNumber"_s, 5},
                                                {u"monitored"_s, true}}};
        const test::LogWatch watch;

        test::runTask(f.unmonitor.unmonitorMovieAfterRename(949));
        ParsedInfo parsed;
        parsed.season = 1;
        parsed.episode = 5;
        test::runTask(f.unmonitor.unmonitorEpisodeAfterRename(949, parsed));

        QCOMPARE(f.radarrWrites(), open ? 1 : 0);
        QCOMPARE(f.sonarrWrites(), open ? 1 : 0);
        QCOMPARE(f.requestItems.calls,
                 (QStringList {u"markArrUnmonitored Heat"_s, u"markArrUnmonitored Dark"_s}));
        QCOMPARE(watch.lines().filter(u"Post-rename unmonitor"_s),
                 QStringList {open ? u"[INFO] Post-rename unmonitor: successfully unmonitored "
                                     u"'Heat' in Radarr (ID: 5)"_s
                                   : u"[INFO] Post-rename unmonitor: 'Heat' marked internally as "
                                     u"unmonitored (unmonitorAfterPlex disabled, radarrId=5)"_s});
    }

    void movieSkips_data()
    {
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<bool>("connection");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("line");

        QTest::newRow("no item") << false << true << true
                                 << u"[INFO] Post-rename unmonitor: no watchlist item found for "
                                    u"tmdbId=949 — skipping Radarr unmonitor (item may have been "
                                    u"removed)"_s;
        QTest::newRow("no connection") << true << false << false
                                       << u"[WARNING] Post-rename unmonitor: Radarr not available "
                                          u"for 'Heat' (hasConnection=false, isConnected=false) — "
                                          u"skipping"_s;
        QTest::newRow("not connected") << true << true << false
                                       << u"[WARNING] Post-rename unmonitor: Radarr not available "
                                          u"for 'Heat' (hasConnection=true, isConnected=false) — "
                                          u"skipping"_s;
    }

    void movieSkips()
    {
        QFETCH(bool, withItem);
        QFETCH(bool, connection);
        QFETCH(bool, connected);
        QFETCH(QString, line);
        Fixture f;
        f.radarrConnection.isConnected = connected;
        if (connection)
            f.connectRadarr();
        // A series item of the same TMDB id is never taken for the film.
        f.requestItems.list = {test::requestItem(u"Dark"_s, 949, MediaType::series)};
        if (withItem)
            f.requestItems.list.append(film(u"Heat"_s));
        const test::LogWatch watch;
        test::runTask(f.unmonitor.unmonitorMovieAfterRename(949));
        QCOMPARE(watch.lines(), QStringList {line});
        QVERIFY(f.requestItems.calls.isEmpty());
        QCOMPARE(f.radarrServer.server().requests().size(), 0);
    }

    // A missing Radarr id is looked up; only the first film item counts.
    void movieIdLookup()
    {
        Fixture f;
        f.connectRadarr();
        f.radarrHolds(949);
        f.requestItems.list = {film(u"Heat"_s, std::nullopt), film(u"Heat again"_s)};
        const test::LogWatch watch;
        test::runTask(f.unmonitor.unmonitorMovieAfterRename(949));
        QCOMPARE(f.requestItems.calls, QStringList {u"ensureRadarrId Heat"_s});
        QCOMPARE(watch.lines().last(),
                 u"[INFO] Post-rename unmonitor: 'Heat' (tmdbId=949) has no cached radarrId and "
                 u"API lookup failed — skipping Radarr unmonitor"_s);

        f.requestItems.calls.clear();
        f.requestItems.radarrIdFound = 5;
        test::runTask(f.unmonitor.unmonitorMovieAfterRename(949));
        QCOMPARE(f.requestItems.calls,
                 (QStringList {u"ensureRadarrId Heat"_s, u"markArrUnmonitored Heat"_s}));
        QCOMPARE(f.radarrWrites(), 1);
        QVERIFY(watch.lines().contains(u"[INFO] Post-rename unmonitor: resolved Radarr ID 5 for "
                                       u"'Heat' via API lookup"_s));
    }

    // The same failure on every placement is logged once, and the item stays unflagged.
    void movieFailureLoggedOnce()
    {
        Fixture f;
        f.connectRadarr();
        f.radarrHolds(949);
        f.radarrServer.server().on("PUT", u"/api/v3/movie/5"_s).reply(500, "down");
        f.requestItems.list = {film(u"Heat"_s)};
        const test::LogWatch watch;
        test::runTask(f.unmonitor.unmonitorMovieAfterRename(949));
        test::runTask(f.unmonitor.unmonitorMovieAfterRename(949));
        const QStringList failures =
            watch.lines().filter(u"Post-rename unmonitor: failed to unmonitor 'Heat' in Radarr "
                                 u"(ID: 5): "_s);
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().startsWith(u"[WARNING] "_s));
        QVERIFY(f.requestItems.calls.isEmpty());
    }

    // Sonarr is asked in the release's numbering; the failure key spells the numbers plainly.
    void episodePreRemapNumbers_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("done") << false;
        QTest::newRow("failed") << true;
    }

    void episodePreRemapNumbers()
    {
        QFETCH(bool, fails);
        Fixture f;
        f.connectSonarr();
        WatchlistItem series = test::requestItem(u"Dark"_s, 949, MediaType::anime);
        series.sonarrId = 31;
        f.requestItems.list = {film(u"Heat"_s), series};
        f.sonarrServer.episodes = {QJsonObject {{u"id"_s, 400},
                                                {u"seriesId"_s, 31},
                                                {u"seasonNumber"_s, 0},
                                                {u"episodeNumber"_s, 12},
                                                {u"monitored"_s, true}}};
        if (fails)
            f.sonarrServer.server().on("GET", u"/api/v3/episode"_s).reply(500, "down");
        ParsedInfo parsed;
        parsed.season = 1;
        parsed.episode = 5;
        parsed.originalSeason = 0;
        parsed.originalEpisode = 12;
        const test::LogWatch watch;

        test::runTask(f.unmonitor.unmonitorEpisodeAfterRename(949, parsed));
        test::runTask(f.unmonitor.unmonitorEpisodeAfterRename(949, parsed));

        if (!fails) {
            QCOMPARE(f.sonarrServer.server().requests("PUT", u"/api/v3/episode/400"_s).size(), 2);
            QCOMPARE(f.requestItems.calls.first(), u"markArrUnmonitored Dark"_s);
            QVERIFY(watch.lines().filter(u"Post-rename unmonitor"_s).isEmpty());
            return;
        }
        QVERIFY(f.requestItems.calls.isEmpty());
        const QStringList lines = watch.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"[WARNING] Post-rename unmonitor: failed to unmonitor "
                                          u"S00E12 in Sonarr (series ID: 31): "_s),
                 qPrintable(lines.first()));
        // The key uses plain numbers, so forgetting it lets the same line through again.
        AppLogger::shared().forgetLastLogged(u"unmonitor-sonarr-31-S0E12"_s);
        test::runTask(f.unmonitor.unmonitorEpisodeAfterRename(949, parsed));
        QCOMPARE(watch.lines().size(), 2);
    }

    // Every early stop of the episode road is silent and touches nothing.
    void episodeSilentStops_data()
    {
        QTest::addColumn<bool>("sonarrId");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("numbered");
        QTest::newRow("no Sonarr id") << false << true << true;
        QTest::newRow("not connected") << true << false << true;
        QTest::newRow("no episode number") << true << true << false;
    }

    void episodeSilentStops()
    {
        QFETCH(bool, sonarrId);
        QFETCH(bool, connected);
        QFETCH(bool, numbered);
        Fixture f;
        f.sonarrConnection.isConnected = connected;
        f.connectSonarr();
        WatchlistItem series = test::requestItem(u"Dark"_s, 949, MediaType::series);
        if (sonarrId)
            series.sonarrId = 31;
        f.requestItems.list = {series};
        ParsedInfo parsed;
        parsed.season = 1;
        if (numbered)
            parsed.episode = 5;
        const test::LogWatch watch;
        test::runTask(f.unmonitor.unmonitorEpisodeAfterRename(949, parsed));
        QVERIFY(watch.lines().isEmpty());
        QVERIFY(f.requestItems.calls.isEmpty());
        QCOMPARE(f.sonarrServer.server().requests().size(), 0);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestPostRenameUnmonitor)
#include "tst_postrenameunmonitor.moc"
