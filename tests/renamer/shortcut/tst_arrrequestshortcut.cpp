#include "arr/ApiKeyCache.h"
#include "arr/DownloadCompletionLedger.h"
#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "platform/NetworkPathSource.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/FinalResolution.h"
#include "renamer/shortcut/ArrRequestShortcut.h"
#include "renamer/shortcut/RequestItemSource.h"
#include "support/FakeArr.h"
#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/SettingsStoreFixture.h"
#include "support/StubOpenAIClient.h"
#include "support/TempFolder.h"
#include "tmdb/TMDBClient.h"

#include <QTest>

using namespace kivora;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

using EpisodeInfo = ArrRequestShortcut::EpisodeInfo;
Q_DECLARE_METATYPE(std::optional<EpisodeInfo>)

namespace {

class FakeRequestList final : public RequestItemSource
{
public:
    QList<WatchlistItem> items;
    QList<WatchlistItem> requestItems() const override { return items; }
};

// Files every file under /library with the match's title and records what it was given.
class FakeFinalization final : public FinalResolution
{
public:
    struct Call
    {
        TMDBSearchResult match;
        QList<TMDBSearchResult> alternatives;
        ParsedInfo parsed;
    };
    QList<Call> calls;

    QCoro::Task<RenamerResult> finalizeResult(TMDBSearchResult match,
                                              QList<TMDBSearchResult> alternatives, QUrl fileURL,
                                              ParsedInfo parsed, QUrl,
                                              std::optional<AudioTrackLanguages>) override
    {
        calls.append({match, alternatives, parsed});
        RenamerResult result;
        result.originalURL = fileURL;
        result.newURL = QUrl::fromLocalFile(
            u"/library/%1 (%2).mkv"_s.arg(match.title, match.year.value_or(u"?"_s)));
        result.chosenMatch = match;
        result.parsedInfo = parsed;
        co_return result;
    }
};

WatchlistItem requested(const QString &title, qint64 tmdbId, MediaType kind,
                        std::optional<int> arrId, std::optional<int> year = std::nullopt)
{
    WatchlistItem item;
    item.id = QUuid::createUuid();
    item.title = title;
    item.tmdbId = tmdbId;
    item.mediaType = kind;
    item.year = year;
    if (kind == MediaType::movie)
        item.radarrId = arrId;
    else
        item.sonarrId = arrId;
    return item;
}

QJsonObject grab(qint64 id, const QString &idKey, qint64 arrId, const QString &sourceTitle,
                 const QString &eventType = u"grabbed"_s)
{
    return {{u"id"_s, id},
            {idKey, arrId},
            {u"episodeId"_s, id},
            {u"eventType"_s, eventType},
            {u"date"_s, u"2026-12-01T10:00:00Z"_s},
            {u"sourceTitle"_s, sourceTitle}};
}

QJsonObject episode(qint64 season, qint64 number, std::optional<qint64> absolute,
                    const QString &title = {}, const QString &airDate = {})
{
    QJsonObject object {{u"id"_s, season * 1000 + number},
                        {u"seriesId"_s, 7},
                        {u"seasonNumber"_s, season},
                        {u"episodeNumber"_s, number}};
    if (absolute)
        object.insert(u"absoluteEpisodeNumber"_s, *absolute);
    if (!title.isEmpty())
        object.insert(u"title"_s, title);
    if (!airDate.isEmpty())
        object.insert(u"airDateUtc"_s, airDate);
    return object;
}

QJsonObject sonarrParse(std::optional<qint64> season, const QJsonArray &episodes,
                        const QJsonArray &absolutes = {})
{
    QJsonObject info {{u"seriesTitle"_s, u"Show"_s},
                      {u"episodeNumbers"_s, episodes},
                      {u"absoluteEpisodeNumbers"_s, absolutes},
                      {u"isAbsoluteNumbering"_s, !absolutes.isEmpty()}};
    if (season)
        info.insert(u"seasonNumber"_s, *season);
    return {{u"parsedEpisodeInfo"_s, info}, {u"series"_s, QJsonObject {{u"id"_s, 7}}}};
}

bool logged(const test::LogWatch &log, const QString &line)
{
    return log.lines().contains(line);
}

} // namespace

class TestArrRequestShortcut : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    test::FakeHttpServer tmdbServer;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<test::ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ServerRetry> retry;
    std::unique_ptr<TMDB::TMDBClient> tmdb;
    test::StubOpenAIClient ai;
    platform::MemorySecretStore secrets;
    std::unique_ptr<ApiKeyCache> keys;
    std::unique_ptr<AppRenamerEngine> engine;
    std::unique_ptr<test::FakeArr> sonarr;
    std::unique_ptr<test::FakeArr> radarr;
    std::unique_ptr<test::TempFolder> folder;
    std::unique_ptr<DownloadCompletionLedger> ledger;
    FakeRequestList requests;
    FakeFinalization finalization;
    std::unique_ptr<ArrRequestShortcut> shortcut;

    KivoSettingsStore &settings() { return *settingsFixture.store; }

    void connectSonarr(bool connected)
    {
        SonarrConnection connection;
        connection.id = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s);
        connection.serverURL = sonarr->baseUrl();
        connection.isConnected = connected;
        settings().setSonarrConnection(connection);
        test::runTask(engine->sonarrService().saveAPIKey(u"key"_s, connection.id));
    }

    void connectRadarr(bool connected)
    {
        RadarrConnection connection;
        connection.id = QUuid::fromString(u"7f9619ff-8b86-d011-b42d-00cf4fc964ff"_s);
        connection.serverURL = radarr->baseUrl();
        connection.isConnected = connected;
        settings().setRadarrConnection(connection);
        test::runTask(engine->radarrService().saveAPIKey(u"key"_s, connection.id));
    }

    FilePair pair(const QString &name) const
    {
        return {QUrl::fromLocalFile(folder->filePath(name)), QUrl::fromLocalFile(folder->path())};
    }

    qsizetype requestsTo(test::FakeArr &arr, const QString &path)
    {
        return arr.server().requests("GET", path).size();
    }

    void answerMovie(qint64 id, const QString &title, const QString &date)
    {
        tmdbServer.on("GET", u"/v1/renamer/tmdb/movie/%1"_s.arg(id))
            .reply(200,
                   QJsonObject {{u"id"_s, id}, {u"title"_s, title}, {u"release_date"_s, date}});
    }

private slots:
    void initTestCase() { settingsFixture.start(); }

    void init()
    {
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<test::ScriptedTokenSource>();
        clock = std::make_unique<platform::ManualClock>();
        const QUrl base = tmdbServer.url();
        retry = std::make_unique<ServerRetry>(*tokens, *network, base, *clock);
        tmdb = std::make_unique<TMDB::TMDBClient>(base, u"1.0"_s, *tokens, *retry, *clock);
        keys = std::make_unique<ApiKeyCache>(ApiKeyCache::secretStoreReader(secrets));
        engine = std::make_unique<AppRenamerEngine>(*tmdb, ai, secrets, *keys, settings(), *clock);
        sonarr = std::make_unique<test::FakeArr>(test::FakeArr::Kind::sonarr, u"key"_s);
        radarr = std::make_unique<test::FakeArr>(test::FakeArr::Kind::radarr, u"key"_s);
        folder = std::make_unique<test::TempFolder>();
        ledger = std::make_unique<DownloadCompletionLedger>(folder->filePath(u"ledger.json"_s));
        tmdbServer.clearRequests();
        requests = FakeRequestList();
        finalization = FakeFinalization();
        shortcut = std::make_unique<ArrRequestShortcut>(*engine, requests, finalization, *ledger);
        connectSonarr(true);
        connectRadarr(true);
    }

    void cleanup()
    {
        shortcut.reset();
        engine.reset();
        tmdb.reset();
        retry.reset();
        ledger.reset();
        settings().setSonarrConnection(std::nullopt);
        settings().setRadarrConnection(std::nullopt);
    }

    // --- The release map ---

    // Grabs of linked items become lower-cased keys; other events, unknown series and empty
    // titles add nothing; of one title grabbed twice the older grab decides, and Radarr's grab
    // wins over Sonarr's.
    void releaseMapComesFromTheGrabs()
    {
        const WatchlistItem show = requested(u"Show Name"_s, 100, MediaType::series, 7);
        const WatchlistItem other = requested(u"Other"_s, 200, MediaType::series, 8);
        const WatchlistItem film = requested(u"Film"_s, 300, MediaType::movie, 3);
        requests.items = {show, other, film, requested(u"Unlinked"_s, 400, MediaType::movie, {})};
        sonarr->history = {
            grab(1, u"seriesId"_s, 7, u"Show.Name.S01E01.1080p-GRP"_s),
            grab(2, u"seriesId"_s, 7, u"Show.Name.S01E02.1080p-GRP"_s, u"downloadFolderImported"_s),
            grab(3, u"seriesId"_s, 7, u"Show.Name.S01E03.1080p-GRP"_s, u"Grabbed"_s),
            grab(4, u"seriesId"_s, 99, u"Unknown.S01E01"_s),
            grab(5, u"seriesId"_s, 7, u""_s),
            grab(6, u"seriesId"_s, 7, u"Same.Release"_s),
            grab(7, u"seriesId"_s, 8, u"Same.Release"_s),
            grab(8, u"seriesId"_s, 7, u"Shared.Release"_s),
        };
        radarr->history = {grab(1, u"movieId"_s, 3, u"Film.2020.1080p"_s),
                           grab(2, u"movieId"_s, 3, u"Shared.Release"_s)};
        const test::LogWatch log;

        test::runTask(shortcut->refreshReleaseMap());

        const QHash<QString, WatchlistItem> &map = engine->sourceTitleToWatchlistItem();
        QCOMPARE(QSet<QString>(map.keyBegin(), map.keyEnd()),
                 (QSet<QString> {u"show.name.s01e01.1080p-grp"_s, u"same.release"_s,
                                 u"shared.release"_s, u"film.2020.1080p"_s}));
        QCOMPARE(map.value(u"same.release"_s).id, other.id);
        QCOMPARE(map.value(u"shared.release"_s).id, film.id);
        QVERIFY(logged(log,
                       u"[INFO] Watchlist bypass: built 4 sourceTitle→item mappings from "
                       u"Sonarr/Radarr history."_s));
        QCOMPARE(sonarr->server()
                     .requests("GET", u"/api/v3/history"_s)
                     .first()
                     .query.queryItemValue(u"pageSize"_s),
                 u"100"_s);
    }

    // A map with entries serves 120 seconds, an empty one 20, counted on the monotonic clock
    // whatever the wall clock does.
    void releaseMapIsReusedWithinItsWindow_data()
    {
        QTest::addColumn<bool>("withEntries");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("rebuilt");

        QTest::newRow("empty, 10 s") << false << 10 << false;
        QTest::newRow("empty, 20 s") << false << 20 << true;
        QTest::newRow("empty, 30 s") << false << 30 << true;
        QTest::newRow("filled, 100 s") << true << 100 << false;
        QTest::newRow("filled, 120 s") << true << 120 << true;
    }

    void releaseMapIsReusedWithinItsWindow()
    {
        QFETCH(bool, withEntries);
        QFETCH(int, seconds);
        QFETCH(bool, rebuilt);
        requests.items = {requested(u"Show Name"_s, 100, MediaType::series, 7)};
        if (withEntries)
            sonarr->history = {grab(1, u"seriesId"_s, 7, u"Show.Name.S01E01"_s)};
        test::runTask(shortcut->refreshReleaseMap());
        // A wall clock set back an hour changes nothing.
        clock->setNow(clock->now().addSecs(-3600));
        clock->advance(std::chrono::seconds(seconds));

        test::runTask(shortcut->refreshReleaseMap());

        QCOMPARE(requestsTo(*sonarr, u"/api/v3/history"_s), rebuilt ? 2 : 1);
        QCOMPARE(engine->sourceTitleToWatchlistItem().size(), withEntries ? 1 : 0);
    }

    // Only connected services are asked; without linked items nothing is asked, the map is
    // emptied and the build time stays, so the next batch decides again.
    void releaseMapAsksOnlyWhatCanAnswer()
    {
        requests.items = {requested(u"Show Name"_s, 100, MediaType::series, 7)};
        connectSonarr(false);
        test::runTask(shortcut->refreshReleaseMap());
        QCOMPARE(requestsTo(*sonarr, u"/api/v3/history"_s), 0);
        QCOMPARE(requestsTo(*radarr, u"/api/v3/history"_s), 1);
        const auto builtAt = engine->sourceTitleCacheTime();
        QVERIFY(builtAt);

        clock->advance(120s);
        engine->sourceTitleToWatchlistItem().insert(u"gone"_s, requests.items.first());
        requests.items.clear();
        test::runTask(shortcut->refreshReleaseMap());
        QCOMPARE(requestsTo(*radarr, u"/api/v3/history"_s), 1);
        QVERIFY(engine->sourceTitleToWatchlistItem().isEmpty());
        QCOMPARE(engine->sourceTitleCacheTime(), builtAt);
    }

    // A service that fails leaves the other's grabs, and the build still counts.
    void releaseMapSurvivesAFailingService()
    {
        requests.items = {requested(u"Film"_s, 300, MediaType::movie, 3)};
        sonarr->server().on("GET", u"/api/v3/history"_s).reply(500, QByteArray("down"));
        radarr->history = {grab(1, u"movieId"_s, 3, u"Film.2020"_s)};
        const ArrRequestShortcut::Histories histories = test::runTask(shortcut->fetchGrabHistories(
            settings().realSonarrConnection(), settings().realRadarrConnection()));
        QVERIFY(!histories.sonarr);
        QCOMPARE(histories.radarr->size(), 1);

        test::runTask(shortcut->refreshReleaseMap());
        QCOMPARE(engine->sourceTitleToWatchlistItem().keys(), QStringList {u"film.2020"_s});
    }

    // --- Validation ---

    // `highest` is the highest episode of the cached list; -1 for no cached list. (The lines
    // saying why are DEBUG lines, which the logger never writes.)
    void validation_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<MediaType>("kind");
        QTest::addColumn<int>("highest");
        QTest::addColumn<bool>("rejected");

        QTest::newRow("anime group for a plain series")
            << u"[Group] Show - 05 [1080p].mkv"_s << MediaType::series << -1 << true;
        QTest::newRow("anime group for an anime")
            << u"[Group] Show - 05 [1080p].mkv"_s << MediaType::anime << 24 << false;
        QTest::newRow("leading year bracket")
            << u"[2023] Show - 05.mkv"_s << MediaType::series << -1 << false;
        QTest::newRow("dual audio for a plain series")
            << u"Show.S01E05.Dual-Audio.1080p.mkv"_s << MediaType::series << -1 << true;
        QTest::newRow("episode 150 of 24")
            << u"Show.S01E150.mkv"_s << MediaType::series << 24 << true;
        QTest::newRow("episode 48 of 24")
            << u"Show.S01E48.mkv"_s << MediaType::series << 24 << false;
        QTest::newRow("episode 201 of 100")
            << u"Show.S02E201.mkv"_s << MediaType::series << 100 << true;
        QTest::newRow("episode 200 of 100")
            << u"Show.S02E200.mkv"_s << MediaType::series << 100 << false;
        QTest::newRow("episode 201, no cached list")
            << u"Show.S02E201.mkv"_s << MediaType::series << -1 << false;
        QTest::newRow("episode 201, empty cached list")
            << u"Show.S02E201.mkv"_s << MediaType::series << 0 << false;
        QTest::newRow("no episode number")
            << u"Show 1080p.mkv"_s << MediaType::series << 24 << false;
    }

    void validation()
    {
        QFETCH(QString, fileName);
        QFETCH(MediaType, kind);
        QFETCH(int, highest);
        QFETCH(bool, rejected);
        const WatchlistItem show = requested(u"Show"_s, 100, kind, 7);
        if (highest > 0) {
            // The highest number is an absolute one, listed between lower episode numbers.
            QList<SonarrFullEpisode> list(3);
            list[0].seasonNumber = 1;
            list[0].episodeNumber = 1;
            list[1].seasonNumber = 2;
            list[1].episodeNumber = 1;
            list[1].absoluteEpisodeNumber = highest;
            list[2].seasonNumber = 2;
            list[2].episodeNumber = 2;
            engine->sonarrEpisodeCache().insert(7, list);
        } else if (highest == 0) {
            engine->sonarrEpisodeCache().insert(7, {});
        }
        QCOMPARE(shortcut->shouldRejectBypass(show, fileName), rejected);
    }

    // A rejected file goes to the AI with the rejection line, asking nobody.
    void rejectedFileGoesToTheAI()
    {
        const WatchlistItem show = requested(u"Show"_s, 100, MediaType::series, 7);
        const test::LogWatch log;
        const RequestListShortcut::Outcome outcome =
            test::runTask(shortcut->identify(pair(u"Show.S01E05.Dual-Audio.1080p.mkv"_s), show));
        QVERIFY(!outcome.result && !outcome.error);
        QVERIFY(logged(log,
                       u"[INFO] ⚡ Watchlist bypass rejected for "
                       u"'Show.S01E05.Dual-Audio.1080p.mkv' — anime/episode-count mismatch with "
                       u"'Show' (TMDb ID: 100). Falling back to AI."_s));
        QVERIFY(sonarr->server().requests().isEmpty() && finalization.calls.isEmpty());
    }

    // --- The film branch ---

    // A grab of the film confirms the file: its download counts as finished and, under the
    // request's own title, Radarr's parse gives the release year, which dates the match when
    // TMDB's is a later re-release.
    void filmConfirmedByRadarr()
    {
        const WatchlistItem film = requested(u"Blade Runner"_s, 78, MediaType::movie, 3, 1982);
        radarr->history = {
            QJsonObject {{u"id"_s, 1},
                         {u"movieId"_s, 3},
                         {u"eventType"_s, u"grabbed"_s},
                         {u"date"_s, u"2026-12-01T10:00:00Z"_s},
                         {u"sourceTitle"_s, u"Blade.Runner.1982.Final.Cut.1080p-GRP"_s},
                         {u"downloadId"_s, u"ABC123"_s},
                         {u"movie"_s,
                          QJsonObject {{u"id"_s, 3},
                                       {u"tmdbId"_s, 78},
                                       {u"title"_s, u"Blade Runner"_s},
                                       {u"year"_s, 1982}}}}};
        radarr->parses.insert(
            u"Blade.Runner.1982.Final.Cut.1080p-GRP.mkv"_s,
            QJsonObject {{u"parsedMovieInfo"_s,
                          QJsonObject {{u"movieTitle"_s, u"Blade Runner"_s}, {u"year"_s, 1982}}},
                         {u"movie"_s, QJsonObject {{u"id"_s, 3}, {u"tmdbId"_s, 78}}}});
        answerMovie(78, u"Blade Runner"_s, u"2007-10-05"_s);
        const test::LogWatch log;

        const RequestListShortcut::Outcome outcome = test::runTask(
            shortcut->identify(pair(u"Blade.Runner.1982.Final.Cut.1080p-GRP.mkv"_s), film));

        QVERIFY(outcome.result);
        QCOMPARE(outcome.result->newURL.fileName(), u"Blade Runner (1982).mkv"_s);
        QVERIFY(ledger->wasSeenCompleted(u"Radarr"_s, u"ABC123"_s));
        QCOMPARE(finalization.calls.size(), 1);
        const FakeFinalization::Call &call = finalization.calls.first();
        QCOMPARE(call.alternatives, QList<TMDBSearchResult> {call.match});
        QCOMPARE(call.parsed.title, u"Blade Runner"_s);
        QCOMPARE(call.parsed.year, u"1982"_s);
        QCOMPARE(call.parsed.releaseGroup, u"GRP"_s);
        QCOMPARE(call.parsed.season, std::nullopt);
        const QStringList lines = log.lines();
        const QStringList expected {
            u"[INFO] ⚡ Radarr history confirmed 'Blade.Runner.1982.Final.Cut.1080p-GRP.mkv' → "
            u"'Blade Runner' (1982)"_s,
            u"[INFO] ⚡ Radarr parse confirmed 'Blade.Runner.1982.Final.Cut.1080p-GRP.mkv' → "
            u"'Blade Runner' (1982)"_s,
            u"[INFO] ⚡ Watchlist bypass: 'Blade.Runner.1982.Final.Cut.1080p-GRP.mkv' matched to "
            u"'Blade Runner' (TMDb ID: 78). Skipping AI classification and search. Release group: "
            u"GRP"_s,
            u"[INFO] ⚡ 'Blade Runner': TMDB year 2007 is a later re-release; naming with the "
            u"release's year 1982 so Plex matches the original film."_s,
            u"[INFO] ⚡ Watchlist bypass succeeded for 'Blade.Runner.1982.Final.Cut.1080p-GRP.mkv'. "
            u"New name: 'Blade Runner (1982).mkv'"_s,
        };
        for (const QString &line : expected)
            QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
    }

    // A grab under another title is taken as it is, without asking the parse.
    void filmGrabbedUnderAnotherTitleSkipsTheParse()
    {
        const WatchlistItem film = requested(u"Leon"_s, 101, MediaType::movie, 3, 1994);
        radarr->history = {QJsonObject {{u"id"_s, 1},
                                        {u"movieId"_s, 3},
                                        {u"eventType"_s, u"grabbed"_s},
                                        {u"date"_s, u"2026-12-01T10:00:00Z"_s},
                                        {u"sourceTitle"_s, u"Leon.The.Professional.1994.1080p"_s},
                                        {u"movie"_s,
                                         QJsonObject {{u"id"_s, 3},
                                                      {u"tmdbId"_s, 101},
                                                      {u"title"_s, u"Léon: The Professional"_s}}}}};
        answerMovie(101, u"Léon: The Professional"_s, u"1994-09-14"_s);

        const RequestListShortcut::Outcome outcome = test::runTask(
            shortcut->identify(pair(u"Leon.The.Professional.1994.1080p.mkv"_s), film));

        QVERIFY(outcome.result);
        QCOMPARE(radarr->parsedTitles, QStringList());
        QCOMPARE(finalization.calls.first().parsed.title, u"Léon: The Professional"_s);
        QCOMPARE(finalization.calls.first().parsed.year, u"1994"_s);
    }

    // A name that fits the request's title but that Radarr reads as another film (an original
    // and its remake) goes to the AI rather than under the request.
    void filmRadarrReadsAsAnotherFilmGoesToTheAI()
    {
        const WatchlistItem dune = requested(u"Dune"_s, 438631, MediaType::movie, 5, 2021);
        requests.items = {dune};
        QCOMPARE(test::runTask(shortcut->itemForFileName(u"Dune.1984.mkv"_s))->id, dune.id);
        radarr->parses.insert(
            u"Dune.1984.mkv"_s,
            QJsonObject {
                {u"parsedMovieInfo"_s,
                 QJsonObject {{u"movieTitle"_s, u"Dune"_s}, {u"year"_s, 1984}}},
                {u"movie"_s,
                 QJsonObject {{u"id"_s, 9}, {u"tmdbId"_s, 841}, {u"title"_s, u"Dune"_s}}}});
        answerMovie(438631, u"Dune"_s, u"2021-09-15"_s);
        const test::LogWatch log;

        const RequestListShortcut::Outcome outcome =
            test::runTask(shortcut->identify(pair(u"Dune.1984.mkv"_s), dune));

        QVERIFY(!outcome.result && !outcome.error);
        QVERIFY(finalization.calls.isEmpty());
        QVERIFY2(logged(log,
                        u"[INFO] ⚡ Radarr names another film (TMDB ID: 841) for "
                        u"'Dune.1984.mkv' than 'Dune' (TMDB ID: 438631). Falling back to AI."_s),
                 qPrintable(log.lines().join(u'\n')));
    }

    // A film Radarr is not connected for keeps the request's title and year.
    void filmWithoutRadarrKeepsTheRequest()
    {
        connectRadarr(false);
        const WatchlistItem film = requested(u"Alien"_s, 348, MediaType::movie, 3, 1979);
        answerMovie(348, u"Alien"_s, u"1979-05-25"_s);
        const RequestListShortcut::Outcome outcome =
            test::runTask(shortcut->identify(pair(u"Alien.1979.mkv"_s), film));
        QVERIFY(outcome.result);
        QVERIFY(radarr->server().requests().isEmpty());
        QCOMPARE(finalization.calls.first().parsed.title, u"Alien"_s);
        QCOMPARE(finalization.calls.first().parsed.year, u"1979"_s);
    }

    // TMDB out of reach fails the file without the AI; TMDB answering "no such title" sends it
    // to the AI.
    void tmdbFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("line");

        QTest::newRow("server error")
            << 500 << true
            << u"[WARNING] ⚡ Watchlist bypass could not reach TMDB for 'Alien.1979.mkv': "_s;
        QTest::newRow("not found")
            << 404 << false << u"[WARNING] ⚡ Watchlist bypass failed for 'Alien.1979.mkv': "_s;
    }

    void tmdbFailure()
    {
        QFETCH(int, status);
        QFETCH(bool, fails);
        QFETCH(QString, line);
        connectRadarr(false);
        const WatchlistItem film = requested(u"Alien"_s, 348, MediaType::movie, 3, 1979);
        tmdbServer.on("GET", u"/v1/renamer/tmdb/movie/348"_s)
            .reply(status, QByteArray(R"({"status_message":"nope"})"));
        const test::LogWatch log;

        const RequestListShortcut::Outcome outcome =
            test::runTask(shortcut->identify(pair(u"Alien.1979.mkv"_s), film));

        QVERIFY(!outcome.result);
        QCOMPARE(bool(outcome.error), fails);
        QVERIFY(finalization.calls.isEmpty());
        const QString suffix = fails ? u". Not sent to AI."_s : u". Falling back to AI."_s;
        const QStringList lines = log.lines();
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&](const QString &logged) {
                                 return logged.startsWith(line) && logged.endsWith(suffix);
                             }),
                 qPrintable(lines.join(u'\n')));
    }

    // --- The series branch ---

    // A grab of the file in the series' history decides, and its download counts as finished.
    void seriesGrabDecides()
    {
        const WatchlistItem show = requested(u"Show"_s, 100, MediaType::series, 7);
        QJsonObject record = grab(1, u"seriesId"_s, 7, u"Show.S01E02.1080p-GRP"_s);
        record.insert(u"downloadId"_s, u"HASH1"_s);
        record.insert(u"episode"_s,
                      QJsonObject {{u"id"_s, 1002},
                                   {u"seasonNumber"_s, 1},
                                   {u"episodeNumber"_s, 2},
                                   {u"title"_s, u"Second"_s}});
        sonarr->history = {record};
        const test::LogWatch log;

        const std::optional<EpisodeInfo> info =
            test::runTask(shortcut->resolveBypassEpisode(show, u"Show.S01E02.1080p-GRP.mkv"_s));

        QCOMPARE(info, std::optional(EpisodeInfo {1, 2, std::nullopt, u"Second"_s, {}, false}));
        QVERIFY(ledger->wasSeenCompleted(u"Sonarr"_s, u"HASH1"_s));
        QVERIFY(logged(log,
                       u"[INFO] ⚡ Sonarr history matched 'Show.S01E02.1080p-GRP.mkv' → "
                       u"S01E02 - Second"_s));
        QCOMPARE(sonarr->parsedTitles, QStringList());
    }

    // Without a grab: Sonarr's parse, its absolute numbers read through the episode list, then
    // the name's own numbers through the same list. `parse` empty: Sonarr recognises nothing.
    void seriesEpisode_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QJsonObject>("parse");
        QTest::addColumn<QJsonArray>("episodes");
        QTest::addColumn<std::optional<EpisodeInfo>>("expected");
        QTest::addColumn<QString>("line");

        const QJsonArray list {episode(1, 12, 12, u"Twelve"_s, u"2024-03-08T01:00:00Z"_s),
                               episode(2, 1, 13, u"Thirteen"_s, u"2024-03-16T01:00:00Z"_s),
                               episode(2, 2, 14, QString(), u"2024-03-22T20:00:00Z"_s)};
        const auto none = std::optional<EpisodeInfo>();

        QTest::newRow("parse with a range")
            << u"Show.S03E04E05E06.mkv"_s << sonarrParse(3, {4, 5, 6}) << list
            << std::optional(EpisodeInfo {3, 4, 6, {}, {}, true})
            << u"[INFO] ⚡ Sonarr parse resolved 'Show.S03E04E05E06.mkv' → S03E04-E06"_s;
        QTest::newRow("parse with a season only goes to the AI")
            << u"Show.S02.mkv"_s << sonarrParse(2, {}) << list << none
            << u"[WARNING] ⚡ Watchlist bypass: season 2 found but no episode number for "
               u"'Show.S02.mkv'. Falling back to AI for proper resolution."_s;
        QTest::newRow("absolute number mapped, Sonarr's no-season -1")
            << u"[Grp] Show - 13.mkv"_s << sonarrParse(-1, {}, {13}) << list
            << std::optional(EpisodeInfo {2, 1, {}, u"Thirteen"_s, {}, false})
            << u"[INFO] ⚡ Sonarr parse + absolute mapping: '[Grp] Show - 13.mkv' → S02E01 - "
               u"Thirteen"_s;
        QTest::newRow("absolute number mapped, season 0 without episodes")
            << u"[Grp] Show - 13.mkv"_s << sonarrParse(0, {}, {13}) << list
            << std::optional(EpisodeInfo {2, 1, {}, u"Thirteen"_s, {}, false})
            << u"[INFO] ⚡ Sonarr parse resolved '[Grp] Show - 13.mkv' → S02E01"_s;
        QTest::newRow("absolute number in another season keeps the name's")
            << u"Show.S03.13.mkv"_s << sonarrParse(3, {}, {13}) << list << none
            << u"[INFO] ⚡ Sonarr absolute mapping would change S03E00 → S02E01. Keeping filename "
               u"season for air-gap/Episode Groups resolution."_s;
        QTest::newRow("absolute number Sonarr does not list")
            << u"[Grp] Show - 40.mkv"_s << sonarrParse(-1, {}, {40}) << list
            << std::optional(EpisodeInfo {{}, 40, {}, {}, {}, false})
            << u"[INFO] ⚡ Sonarr absolute episode 40 not found in episode cache. Clearing season "
               u"for TMDB resolution."_s;
        QTest::newRow("absolute range within a season")
            << u"[Grp] Show - 13-14.mkv"_s << sonarrParse(-1, {}, {13, 14}) << list
            << std::optional(EpisodeInfo {2, 1, 2, u"Thirteen"_s, {}, false})
            << u"[INFO] ⚡ Sonarr parse resolved '[Grp] Show - 13-14.mkv' → S02E01-E02"_s;
        QTest::newRow("absolute range across seasons loses its end")
            << u"[Grp] Show - 12-13.mkv"_s << sonarrParse(-1, {}, {12, 13}) << list
            << std::optional(EpisodeInfo {1, 12, {}, u"Twelve"_s, {}, false})
            << u"[INFO] ⚡ Sonarr range end S02E01 lies outside the range starting at S01E12. "
               u"Leaving the end episode out."_s;
        QTest::newRow("name's absolute number through the list")
            << u"[Grp] Show - 13 [1080p].mkv"_s << QJsonObject() << list
            << std::optional(EpisodeInfo {2, 1, {}, u"Thirteen"_s, {}, false})
            << u"[INFO] ⚡ Sonarr absolute mapping: 13 → S02E01"_s;
        QTest::newRow("name's absolute range across seasons loses its end")
            << u"[Grp] Show - 12-13 [1080p].mkv"_s << QJsonObject() << list
            << std::optional(EpisodeInfo {1, 12, {}, u"Twelve"_s, {}, false})
            << u"[INFO] ⚡ Sonarr range end S02E01 lies outside the range starting at S01E12. "
               u"Leaving the end episode out."_s;
        QTest::newRow("name's absolute number Sonarr does not list")
            << u"[Grp] Show - 40 [1080p].mkv"_s << QJsonObject() << list
            << std::optional(EpisodeInfo {{}, 40, {}, {}, {}, false})
            << u"[INFO] ⚡ Sonarr could not map absolute episode 40. Forwarding as flat episode "
               u"for TMDB resolution."_s;
        QTest::newRow("name's air date through the list")
            << u"Show.2024.03.08.mkv"_s << QJsonObject() << list
            << std::optional(EpisodeInfo {1, 12, {}, u"Twelve"_s, {}, false})
            << u"[INFO] ⚡ Sonarr date-based mapping: 2024-03-08 → S01E12"_s;
        QTest::newRow("name's air date, Sonarr's UTC date differs")
            << u"Show.2024.03.15.mkv"_s << QJsonObject() << list
            << std::optional(EpisodeInfo {{}, {}, {}, {}, u"2024-03-15"_s, false})
            << u"[INFO] ⚡ Sonarr has no episode matching air date 2024-03-15. Will resolve via "
               u"TMDB in finalizeResult."_s;
        QTest::newRow("name's season and episode take the title")
            << u"Show.S02E01.mkv"_s << QJsonObject() << list
            << std::optional(EpisodeInfo {2, 1, {}, u"Thirteen"_s, {}, true})
            << u"[INFO] ⚡ Sonarr episode metadata: S02E01 - Thirteen"_s;
        QTest::newRow("nothing anywhere")
            << u"Show.mkv"_s << QJsonObject() << list << std::optional(EpisodeInfo {})
            << u"[WARNING] ⚡ Watchlist bypass: no episode info resolved for series/anime file "
               u"'Show.mkv' after all strategies (Sonarr history → parse → regex). Episode number "
               u"will be missing."_s;
    }

    void seriesEpisode()
    {
        QFETCH(QString, fileName);
        QFETCH(QJsonObject, parse);
        QFETCH(QJsonArray, episodes);
        QFETCH(std::optional<EpisodeInfo>, expected);
        QFETCH(QString, line);
        const WatchlistItem show = requested(u"Show"_s, 100, MediaType::anime, 7);
        if (!parse.isEmpty())
            sonarr->parses.insert(fileName, parse);
        sonarr->episodes = episodes;
        const test::LogWatch log;

        const std::optional<EpisodeInfo> info =
            test::runTask(shortcut->resolveBypassEpisode(show, fileName));

        QCOMPARE(info, expected);
        QVERIFY2(logged(log, line), qPrintable(log.lines().join(u'\n')));
    }

    // Sonarr not connected: only the name is read, and an absolute number goes on flat.
    void seriesWithoutSonarrReadsTheName()
    {
        connectSonarr(false);
        const WatchlistItem show = requested(u"Show"_s, 100, MediaType::anime, 7);
        const std::optional<EpisodeInfo> info =
            test::runTask(shortcut->resolveBypassEpisode(show, u"[Grp] Show - 13 [1080p].mkv"_s));
        QCOMPARE(info, std::optional(EpisodeInfo {{}, 13, {}, {}, {}, false}));
        QVERIFY(sonarr->server().requests().isEmpty());
    }

    // A failed list load is tried again by the next file; a stored list is not fetched again.
    void episodeListLoadsOnceItLoads()
    {
        const WatchlistItem show = requested(u"Show"_s, 100, MediaType::anime, 7);
        sonarr->server().on("GET", u"/api/v3/episode"_s).replySequence({500, {200, "[]"}});
        const test::LogWatch log;
        for (int file = 0; file < 3; ++file)
            test::runTask(shortcut->resolveBypassEpisode(show, u"Show.S01E01.mkv"_s));
        QCOMPARE(requestsTo(*sonarr, u"/api/v3/episode"_s), 2);
        const QStringList lines = log.lines();
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.startsWith(u"[WARNING] ⚡ Sonarr episode fetch failed for seriesId=7: "_s);
        }));
        QVERIFY(logged(log, u"[INFO] ⚡ Sonarr episode cache loaded: 0 episodes for seriesId=7"_s));
    }

    // --- Pre-warm ---

    // Each series' episode list not yet held is fetched, and the TMDB details of every item.
    void prewarmFetchesWhatIsMissing()
    {
        const WatchlistItem show = requested(u"Show"_s, 100, MediaType::series, 7);
        const WatchlistItem held = requested(u"Held"_s, 200, MediaType::anime, 8);
        const WatchlistItem film = requested(u"Film"_s, 300, MediaType::movie, 3);
        engine->sonarrEpisodeCache().insert(8, {});
        sonarr->episodes = {episode(1, 1, 1)};
        answerMovie(300, u"Film"_s, u"2020-01-01"_s);
        tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/*"_s)
            .reply(200, QJsonObject {{u"id"_s, 100}, {u"name"_s, u"Show"_s}});
        const test::LogWatch log;

        test::runTask(shortcut->prewarmEpisodeLists({show, held, film}));

        const QList<test::RecordedRequest> lists =
            sonarr->server().requests("GET", u"/api/v3/episode"_s);
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().query.queryItemValue(u"seriesId"_s), u"7"_s);
        QCOMPARE(engine->sonarrEpisodeCache().value(7)->size(), 1);
        QCOMPARE(tmdbServer.requests("GET", u"/v1/renamer/tmdb/tv/*"_s).size(), 2);
        QCOMPARE(tmdbServer.requests("GET", u"/v1/renamer/tmdb/movie/300"_s).size(), 1);
        QVERIFY(logged(log,
                       u"[INFO] ⚡ Pre-warmed Sonarr episode cache: 1 episodes for 'Show' "
                       u"(seriesId=7)"_s));
    }

    // --- Through the engine ---

    // A batch finds the file's request through the grabbed release and files it under it.
    void engineFilesAGrabbedRelease()
    {
        const WatchlistItem film = requested(u"Film"_s, 300, MediaType::movie, 3, 2020);
        requests.items = {film};
        radarr->history = {grab(1, u"movieId"_s, 3, u"Some.Release.Name.2020.1080p-GRP"_s)};
        answerMovie(300, u"Film"_s, u"2020-01-01"_s);
        engine->setStages({shortcut.get(), nullptr, nullptr, nullptr});
        settings().setSkipKeywordsEnabled(false);
        settings().setMinimumMediaDurationEnabled(false);

        RenamerBatchStream stream =
            engine->processFiles({pair(u"Some.Release.Name.2020.1080p-GRP.mkv"_s)});
        const std::optional<RenamerBatchElement> element = test::runTask(stream.next());

        QVERIFY(element && element->succeeded());
        QCOMPARE(element->result->newURL.fileName(), u"Film (2020).mkv"_s);
        QCOMPARE(element->result->chosenMatch.id, 300);
    }
};

QTEST_GUILESS_MAIN(TestArrRequestShortcut)
#include "tst_arrrequestshortcut.moc"
