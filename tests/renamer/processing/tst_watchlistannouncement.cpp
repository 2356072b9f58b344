#include "ProcessingFixture.h"
#include "renamer/processing/PlexItemResolution.h"
#include "renamer/processing/WatchlistAnnouncement.h"
#include "support/LogWatch.h"
#include "support/TaskProbe.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Kind = PlexConnectionState::Kind;

struct Fixture
{
    test::FakeRequestItems requestItems;
    test::FakePlexItems plex;
    test::FakePipelineEvents events;
    test::FakePlacedFiles placed;
    test::FakeReGrabWindows windows;
    platform::ManualClock clock;
    PlexItemResolution resolution {plex, events, clock, AppLogger::shared()};
    WatchlistAnnouncement announcement {requestItems, resolution,         placed, windows, events,
                                        clock,        AppLogger::shared()};

    // Runs `task` while moving the clock on by the Plex pauses until it ends.
    template<typename T>
    void finish(QCoro::Task<T> task)
    {
        const auto probe = test::start(std::move(task));
        for (int pause = 0; pause < PlexItemResolution::attempts && !probe->done; ++pause)
            clock.advance(PlexItemResolution::pause);
        QTRY_VERIFY(probe->done);
    }
};

RenamerResult episodeResult(std::optional<int> season, std::optional<int> episode)
{
    return test::placedResult(QUrl::fromLocalFile(u"/library/Dark/Dark - S01E05.mkv"_s), 1399,
                              MediaType::series, season, episode);
}

} // namespace

class TestWatchlistAnnouncement : public QObject
{
    Q_OBJECT

private slots:
    void filmRoad_data()
    {
        QTest::addColumn<WatchlistStatus>("status");
        QTest::addColumn<bool>("plexKnowsIt");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("ledger");

        QTest::newRow("active, in Plex")
            << WatchlistStatus::downloaded << true
            << QStringList {u"markDownloadedInPlex Heat"_s, u"updateStatus Heat"_s} << false;
        QTest::newRow("active, not in Plex yet")
            << WatchlistStatus::requested << false << QStringList {u"updateStatus Heat"_s} << true;
        for (WatchlistStatus status :
             {WatchlistStatus::organized, WatchlistStatus::failed, WatchlistStatus::watchlist,
              WatchlistStatus::unmatchable, WatchlistStatus::skipped, WatchlistStatus::unavailable})
            QTest::addRow("status %s", qPrintable(json::rawValue(status)))
                << status << true << QStringList() << false;
    }

    void filmRoad()
    {
        QFETCH(WatchlistStatus, status);
        QFETCH(bool, plexKnowsIt);
        QFETCH(QStringList, calls);
        QFETCH(bool, ledger);
        Fixture f;
        f.requestItems.list = {test::requestItem(u"Dark"_s, 949, MediaType::series),
                               test::requestItem(u"Heat"_s, 949, MediaType::movie, status),
                               test::requestItem(u"Heat 2"_s, 949, MediaType::movie)};
        if (!plexKnowsIt)
            f.plex.state.kind = Kind::disconnected;
        f.plex.titleAnswers = {test::foundInPlex(u"77"_s)};
        const RenamerResult result =
            test::placedResult(QUrl::fromLocalFile(u"/library/Heat.mkv"_s), 949, MediaType::movie);
        const test::LogWatch watch;
        f.finish(f.announcement.announceWatchlistMatch(result));
        QCOMPARE(f.requestItems.calls, calls);
        QCOMPARE(f.placed.noted, ledger ? QStringList {u"/library/Heat.mkv"_s} : QStringList());
        if (calls.isEmpty()) {
            QVERIFY(watch.lines().isEmpty());
            return;
        }
        QCOMPARE(watch.lines().first(),
                 u"[INFO] Watchlist match found: 'Heat.mkv' matches watchlist item 'Heat'"_s);
        QCOMPARE(f.plex.verified, plexKnowsIt ? QStringList {u"77"_s} : QStringList());
        QCOMPARE(f.requestItems.statusChanges.first().first, WatchlistStatus::organized);
        QCOMPARE(f.requestItems.statusChanges.first().second.plexRatingKey,
                 plexKnowsIt ? std::optional(u"77"_s) : std::nullopt);
    }

    // A result that counts as anime looks among series items, even when parsed as a film.
    void animeLooksAmongSeries()
    {
        Fixture f;
        f.requestItems.list = {test::requestItem(u"Akira"_s, 149, MediaType::movie)};
        RenamerResult result =
            test::placedResult(QUrl::fromLocalFile(u"/library/Akira.mkv"_s), 149, MediaType::movie);
        result.isAnime = true;
        const test::LogWatch watch;
        f.finish(f.announcement.announceWatchlistMatch(result));
        QVERIFY(watch.lines().isEmpty());
        QVERIFY(f.requestItems.calls.isEmpty());
    }

    // An organized series announces a new episode once; a replaced file is announced again only
    // while the episode's re-grab window is open.
    void organizedSeries_data()
    {
        QTest::addColumn<QString>("knownUnder");
        QTest::addColumn<std::optional<int>>("sonarrId");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<bool>("plexKnowsIt");
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("remembered");

        const std::optional<int> none;
        QTest::newRow("new episode, key") << QString() << none << false << true << true << true;
        QTest::newRow("new episode, no key")
            << QString() << none << false << false << true << false;
        QTest::newRow("known under tmdb id only, no Sonarr id")
            << u"tmdb"_s << none << false << true << false << false;
        QTest::newRow("known under item id, window closed")
            << u"item"_s << std::optional(412) << false << true << false << false;
        QTest::newRow("known, window open")
            << u"tmdb"_s << std::optional(412) << true << true << true << true;
    }

    void organizedSeries()
    {
        QFETCH(QString, knownUnder);
        QFETCH(std::optional<int>, sonarrId);
        QFETCH(bool, windowOpen);
        QFETCH(bool, plexKnowsIt);
        QFETCH(bool, event);
        QFETCH(bool, remembered);
        Fixture f;
        WatchlistItem item =
            test::requestItem(u"Dark"_s, 1399, MediaType::series, WatchlistStatus::organized);
        item.sonarrId = sonarrId;
        f.requestItems.list = {item};
        if (knownUnder == u"tmdb")
            f.requestItems.known.insert(u"tmdb-1399"_s, {u"S01E05"_s});
        if (knownUnder == u"item")
            f.requestItems.known.insert(watchlistIdText(item.id), {u"S01E05"_s});
        if (windowOpen)
            f.windows.open.insert(u"412-S01E05"_s);
        if (plexKnowsIt)
            f.plex.episodeAnswers = {test::episodes({test::plexEpisode(1, 5, u"50"_s)})};
        RenamerResult result = episodeResult(1, 5);
        result.parsedInfo.episodeTitle = u"Secrets"_s;
        result.parsedInfo.tmdbEpisodeNumber = 6;
        const test::LogWatch watch;

        f.finish(f.announcement.announceWatchlistMatch(result));

        QCOMPARE(f.events.recorded.size(), event ? 1 : 0);
        QCOMPARE(f.requestItems.calls,
                 remembered ? QStringList {u"rememberKnownPlexEpisode Dark S01E05"_s}
                            : QStringList());
        QVERIFY(f.requestItems.statusChanges.isEmpty());
        if (!event) {
            QCOMPARE(watch.lines().last(),
                     u"[INFO] Dark S01E05 was already announced; this import replaced the file, "
                     u"so no new Ready to Watch"_s);
            return;
        }
        const PipelineEvent &ready = f.events.recorded.first().second;
        QCOMPARE(ready.type, PipelineEvent::EventType::statusChanged);
        QCOMPARE(ready.oldStatus, std::optional(WatchlistStatus::processing));
        QCOMPARE(ready.newStatus, std::optional(WatchlistStatus::organized));
        QCOMPARE(ready.message, std::optional(u"Dark S01E05 is ready to be watched"_s));
        QCOMPARE(ready.episodeTag, std::optional(u"S01E05"_s));
        QCOMPARE(ready.episodeTitle, std::optional(u"Secrets"_s));
        QCOMPARE(ready.tmdbEpisodeTag, std::optional(u"S01E06"_s));
        QCOMPARE(ready.plexRatingKey, plexKnowsIt ? std::optional(u"50"_s) : std::nullopt);
    }

    void seriesNotOrganized_data()
    {
        QTest::addColumn<std::optional<int>>("episode");
        QTest::addColumn<bool>("plexKnowsIt");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("ledger");

        QTest::newRow("in Plex") << std::optional(5) << true
                                 << QStringList {u"markDownloadedInPlex Dark"_s,
                                                 u"updateStatus Dark"_s,
                                                 u"rememberKnownPlexEpisode Dark S01E05"_s}
                                 << false;
        QTest::newRow("not in Plex yet")
            << std::optional(5) << false << QStringList {u"updateStatus Dark"_s} << true;
        QTest::newRow("no episode number")
            << std::optional<int>() << true << QStringList {u"updateStatus Dark"_s} << true;
    }

    void seriesNotOrganized()
    {
        QFETCH(std::optional<int>, episode);
        QFETCH(bool, plexKnowsIt);
        QFETCH(QStringList, calls);
        QFETCH(bool, ledger);
        Fixture f;
        // A series item goes on in any status, failed included.
        f.requestItems.list = {
            test::requestItem(u"Dark"_s, 1399, MediaType::series, WatchlistStatus::failed)};
        if (plexKnowsIt)
            f.plex.episodeAnswers = {test::episodes({test::plexEpisode(1, 5, u"50"_s)})};
        RenamerResult result = episodeResult(1, episode);
        result.parsedInfo.episodeTitle = u""_s;
        f.finish(f.announcement.announceWatchlistMatch(result));
        QCOMPARE(f.requestItems.calls, calls);
        QCOMPARE(f.placed.noted.size(), ledger ? 1 : 0);
        // Without an episode number Plex is not asked.
        QCOMPARE(f.plex.episodeLookups > 0, episode.has_value());
        const RequestItems::StatusDetails details = f.requestItems.statusChanges.first().second;
        QCOMPARE(details.episodeTag, episode ? std::optional(u"S01E05"_s) : std::nullopt);
        QCOMPARE(details.episodeTitle, std::nullopt);
    }

    void episodelessOrganizedSeries()
    {
        Fixture f;
        f.requestItems.list = {
            test::requestItem(u"Dark"_s, 1399, MediaType::series, WatchlistStatus::organized)};
        f.finish(f.announcement.announceWatchlistMatch(episodeResult(1, std::nullopt)));
        QCOMPARE(f.plex.episodeLookups, 0);
        QCOMPARE(f.events.recorded.size(), 1);
        QCOMPARE(f.events.recorded.first().second.message,
                 std::optional(u"Dark is ready to be watched"_s));
        QCOMPARE(f.events.recorded.first().second.episodeTag, std::nullopt);
        QVERIFY(f.requestItems.calls.isEmpty());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestWatchlistAnnouncement)
#include "tst_watchlistannouncement.moc"
