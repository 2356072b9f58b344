#include "AirGapFixtures.h"
#include "renamer/RenamerError.h"
#include "renamer/episodes/ResolutionFlow.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Stands in for the naming stage: keeps what it was handed and says which door was used.
class RecordingConfirmation final : public EpisodeConfirmation
{
public:
    QCoro::Task<RenamerResult> confirmAndPlace(EpisodeHandOver file) override
    {
        doors << u"place"_s;
        last = file;
        co_return RenamerResult();
    }
    QCoro::Task<std::optional<RenamerResult>> seasonZeroTitleMatch(EpisodeHandOver file) override
    {
        doors << u"season 0 title"_s;
        last = file;
        co_return std::nullopt;
    }
    QCoro::Task<RenamerResult> airDateLookup(EpisodeHandOver file) override
    {
        doors << u"air date"_s;
        last = file;
        co_return RenamerResult();
    }

    QStringList doors;
    std::optional<EpisodeHandOver> last;
};

// Seasons as number:episodeCount pairs.
QJsonObject detailsJson(qint64 id, const QList<std::pair<qint64, qint64>> &seasons,
                        const QString &firstAired = u"2004-01-01"_s, bool anime = false)
{
    QJsonArray list;
    for (const auto &[number, count] : seasons)
        list.append(QJsonObject {{u"season_number"_s, number}, {u"episode_count"_s, count}});
    QJsonObject details {{u"id"_s, id},
                         {u"name"_s, u"Show"_s},
                         {u"first_air_date"_s, firstAired},
                         {u"seasons"_s, list}};
    if (anime) {
        details.insert(u"genres"_s,
                       QJsonArray {QJsonObject {{u"id"_s, 16}, {u"name"_s, u"Animation"_s}}});
        details.insert(u"original_language"_s, u"ja"_s);
    }
    return details;
}

void serveDetails(test::FakeHttpServer &server, const QJsonObject &details)
{
    server.on("GET", u"/v1/renamer/tmdb/tv/%1"_s.arg(details.value(u"id"_s).toInteger()))
        .reply(200, details);
}

// Search rows as id:name:firstAirDate.
void serveSearch(test::FakeHttpServer &server, const QStringList &rows)
{
    QJsonArray results;
    for (const QString &row : rows) {
        const QStringList parts = row.split(u':');
        results.append(QJsonObject {{u"id"_s, parts.at(0).toLongLong()},
                                    {u"name"_s, parts.at(1)},
                                    {u"first_air_date"_s, parts.at(2)}});
    }
    server.on("GET", u"/v1/renamer/tmdb/search/tv"_s)
        .reply(200, QJsonObject {{u"results"_s, results}});
}

TMDBSearchResult show(qint64 id = 1399, TMDBMediaKind kind = TMDBMediaKind::series)
{
    TMDBSearchResult match;
    match.id = id;
    match.title = u"Show"_s;
    match.kind = kind;
    return match;
}

ParsedInfo parsed(std::optional<int> season, std::optional<int> episode, bool sxxexx = false,
                  bool explicitSeason = false, MediaType type = MediaType::series)
{
    ParsedInfo info;
    info.title = u"Show"_s;
    info.season = season;
    info.episode = episode;
    info.seasonFromSxxExxPattern = sxxexx;
    info.seasonExplicitInFilename = explicitSeason;
    info.mediaType = type;
    return info;
}

QString numbers(const ParsedInfo &info)
{
    return u"S%1E%2"_s.arg(info.season ? QString::number(*info.season) : u"-"_s,
                           info.episode ? QString::number(*info.episode) : u"-"_s);
}

const QUrl file = QUrl::fromLocalFile(u"/media/in/Show.mkv"_s);

} // namespace

class TestResolutionFlow : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;
    std::unique_ptr<RecordingConfirmation> confirmation;
    std::unique_ptr<ResolutionFlow> flow;

    EpisodeHandOver run(const TMDBSearchResult &match, const ParsedInfo &info)
    {
        test::runTask(flow->finalizeResult(match, {match}, file, info, QUrl(), std::nullopt));
        return *confirmation->last;
    }

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init()
    {
        settingsFixture.store->setEnableAnimeAirGapLogic(true);
        settingsFixture.store->setAirGapRemapToTMDB(true);
        fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store);
        confirmation = std::make_unique<RecordingConfirmation>();
        flow = std::make_unique<ResolutionFlow>(fake->engine, *confirmation);
    }
    void cleanup()
    {
        flow.reset();
        confirmation.reset();
        fake.reset();
    }
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void filesWithoutEpisode_data()
    {
        QTest::addColumn<TMDBMediaKind>("kind");
        QTest::addColumn<ParsedInfo>("info");
        QTest::addColumn<QStringList>("doors");
        QTest::addColumn<MediaType>("placedAs");
        QTest::addColumn<QString>("line");

        ParsedInfo special = parsed(0, std::nullopt);
        special.episodeTitle = u"The Lost Tape"_s;
        QTest::newRow("special of a series kept at season 0 after its title search")
            << TMDBMediaKind::series << special << QStringList {u"season 0 title"_s, u"place"_s}
            << MediaType::series
            << u"[INFO] OVA/Special (Season 0) of series 'Show' with no resolved episode for "
               u"'Show.mkv'. Keeping as series."_s;
        ParsedInfo dated = parsed(std::nullopt, std::nullopt, false, false, MediaType::movie);
        dated.airDate = u"2020-05-01"_s;
        QTest::newRow("dated file of a series goes to the air-date lookup")
            << TMDBMediaKind::series << dated << QStringList {u"air date"_s} << MediaType::movie
            << u"[INFO] 📅 Date-based episode detected: 2020-05-01. Searching TMDB seasons for "
               u"matching air date..."_s;
        QTest::newRow("season 0 anime matched to a film becomes a film")
            << TMDBMediaKind::movie << parsed(0, std::nullopt, false, false, MediaType::anime)
            << QStringList {u"place"_s} << MediaType::movie
            << u"[INFO] OVA keyword detected but TMDB matched a movie ('Show'). Treating as "
               u"standalone OVA movie, not S00."_s;
        QTest::newRow("series-typed file matched to a film becomes a film")
            << TMDBMediaKind::movie << parsed(2, std::nullopt) << QStringList {u"place"_s}
            << MediaType::movie << QString();
    }

    void filesWithoutEpisode()
    {
        QFETCH(TMDBMediaKind, kind);
        QFETCH(ParsedInfo, info);
        QFETCH(QStringList, doors);
        QFETCH(MediaType, placedAs);
        QFETCH(QString, line);

        const test::LogWatch log;
        const EpisodeHandOver handed = run(show(1399, kind), info);
        QCOMPARE(confirmation->doors, doors);
        QCOMPARE(handed.working.mediaType, placedAs);
        QCOMPARE(handed.working.season, info.season);
        QVERIFY(!handed.working.episode);
        if (!line.isEmpty())
            QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join(u'\n')));
        QVERIFY(fake->tmdbServer.requests().isEmpty());
    }

    // A series file with neither an episode nor a season cannot be named: it is refused with the
    // text the user sees, and nothing is placed.
    void seriesFileWithoutEpisodeIsRefused()
    {
        const test::LogWatch log;
        const std::optional<RenamerError> error =
            test::failureOf<RenamerError>(flow->finalizeResult(
                show(), {}, file, parsed(std::nullopt, std::nullopt), QUrl(), std::nullopt));
        QVERIFY(error);
        QCOMPARE(error->errorCase(), RenamerError::Case::fileNotProcessable);
        QVERIFY(log.lines().contains(u"[WARNING] "_s + error->reason()));
        QVERIFY(confirmation->doors.isEmpty());
    }

    void filmWithEpisodeAsksNothing()
    {
        const ParsedInfo info = parsed(1, 4);
        QCOMPARE(run(show(603, TMDBMediaKind::movie), info).working, info);
        QVERIFY(fake->tmdbServer.requests().isEmpty());
    }

    // Debug lines are not written at the logger's default level, so a route that only logs at
    // debug level shows itself through the numbers and the lines of the step it leads to.
    void seasonRoutes_data()
    {
        QTest::addColumn<ParsedInfo>("info");
        QTest::addColumn<qint64>("tmdbSeasons");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("absent");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QString>("result");

        const QString merged = u"[INFO] Merged-season resolution: S03E05 → S03E05 '(no title)'"_s;
        const QString mergedRoute =
            u"[INFO] Filename has explicit season 3 but TMDB only has 2 season(s). Likely "
            u"merged-season anime. Will resolve to correct TMDB episode."_s;
        QTest::newRow("episode 0 without season forced to S01E00")
            << parsed(std::nullopt, 0) << qint64(2) << QStringList() << u"No season"_s << false
            << u"S1E0"_s;
        QTest::newRow("season 0 wins over episode 0")
            << parsed(0, 0) << qint64(2) << QStringList() << u"S01E00"_s << false << u"S0E0"_s;
        QTest::newRow("SxxExx season beyond TMDB goes to the air-gap chain")
            << parsed(3, 5, true, true) << qint64(2) << QStringList {merged}
            << u"Likely merged-season"_s << true << u"S3E5"_s;
        QTest::newRow("explicit season beyond TMDB: merged-season line")
            << parsed(3, 5, false, true) << qint64(2) << QStringList {mergedRoute, merged}
            << QString() << true << u"S3E5"_s;
        QTest::newRow("season without flags skips the revival search")
            << parsed(3, 5) << qint64(2) << QStringList {mergedRoute, merged} << QString() << false
            << u"S3E5"_s;
        QTest::newRow("season TMDB has is trusted")
            << parsed(3, 5, true, true) << qint64(5) << QStringList() << u"Merged-season"_s << false
            << u"S3E5"_s;
    }

    void seasonRoutes()
    {
        QFETCH(ParsedInfo, info);
        QFETCH(qint64, tmdbSeasons);
        QFETCH(QStringList, present);
        QFETCH(QString, absent);
        QFETCH(bool, searched);
        QFETCH(QString, result);
        QList<std::pair<qint64, qint64>> seasons {{0, 3}};
        for (qint64 season = 1; season <= tmdbSeasons; ++season)
            seasons.append({season, 12});
        serveDetails(fake->tmdbServer, detailsJson(1399, seasons));
        serveSearch(fake->tmdbServer, {u"1399:Show:2004-01-01"_s});

        const test::LogWatch log;
        const EpisodeHandOver handed = run(show(), info);
        const QStringList lines = log.lines();
        for (const QString &line : present)
            QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
        if (!absent.isEmpty())
            QVERIFY2(lines.filter(absent).isEmpty(), qPrintable(lines.join(u'\n')));
        QCOMPARE(numbers(handed.working), result);
        bool asked = false;
        for (const test::RecordedRequest &request : fake->tmdbServer.requests())
            asked = asked || request.path.endsWith(u"search/tv"_s);
        QCOMPARE(asked, searched);
        QVERIFY(!handed.remappingNote);
        QCOMPARE(handed.seasonCount, tmdbSeasons);
    }

    // The confirmation checks the episode against TMDB's own answer, so that answer travels with
    // the file.
    void handsOverTMDBsAnswerForTheEpisode()
    {
        serveDetails(fake->tmdbServer, detailsJson(1399, {{1, 12}}));
        test::serveEpisode(fake->tmdbServer, 1, 3, u"Pilot"_s);
        const EpisodeHandOver handed = run(show(), parsed(1, 3, true, true));
        QVERIFY(handed.episodeDetails);
        QCOMPARE(handed.episodeDetails->title, u"Pilot"_s);
        QCOMPARE(handed.episodeDetails->episodeNumber, 3);
    }

    // TMDB decides whether a series is anime: a parsed anime that TMDB does not call one is
    // downgraded with a line, the other way round is silent.
    void animeFollowsTMDB_data()
    {
        QTest::addColumn<MediaType>("parsedAs");
        QTest::addColumn<bool>("tmdbAnime");
        QTest::addColumn<MediaType>("placedAs");
        QTest::addColumn<int>("downgradeLines");

        QTest::newRow("anime without TMDB's word becomes series")
            << MediaType::anime << false << MediaType::series << 1;
        QTest::newRow("series TMDB calls anime becomes anime")
            << MediaType::series << true << MediaType::anime << 0;
    }

    void animeFollowsTMDB()
    {
        QFETCH(MediaType, parsedAs);
        QFETCH(bool, tmdbAnime);
        QFETCH(MediaType, placedAs);
        QFETCH(int, downgradeLines);
        serveDetails(fake->tmdbServer,
                     detailsJson(1399, {{1, 12}, {2, 12}, {3, 12}}, u"2004-01-01"_s, tmdbAnime));
        test::serveEpisodes(fake->tmdbServer, {u"3:5:Title"_s});

        const test::LogWatch log;
        const EpisodeHandOver handed = run(show(), parsed(3, 5, true, true, parsedAs));
        QCOMPARE(handed.working.mediaType, placedAs);
        const QStringList downgrades = log.lines().filter(u"Downgrading"_s);
        QCOMPARE(downgrades.size(), downgradeLines);
        if (downgradeLines)
            QCOMPARE(downgrades.first(),
                     u"[INFO] Downgrading 'Show' from anime to series — TMDB indicates this is "
                     u"not anime (originalLanguage: nil, genres: none)."_s);
    }

    // The same title filed by TMDB as a first run (2004, four seasons) and a revival (2022, one
    // season): the file's season counts across both.
    void revivalRemapping_data()
    {
        QTest::addColumn<int>("season");
        QTest::addColumn<QString>("revivalAired");
        QTest::addColumn<qint64>("matchId");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("line");

        QTest::newRow("season inside the revival")
            << 5 << u"2022-03-01"_s << qint64(200) << u"S1E3"_s
            << u"[INFO] Revival/reboot detected: 'Show' has 2 entries. Parsed S05 falls into "
               u"'SHOW' (2022, ID: 200) as S01."_s;
        QTest::newRow("season beyond every entry lands on the latest")
            << 7 << u"2022-03-01"_s << qint64(200) << u"S3E3"_s
            << u"[INFO] Revival/reboot detected: S07 exceeds all known entries (total 5 seasons). "
               u"Mapping to latest entry 'SHOW' (2022) as S03."_s;
        QTest::newRow("duplicate entry of the same year changes nothing")
            << 5 << u"2004-09-01"_s << qint64(100) << u"S5E3"_s
            << u"[INFO] Merged-season resolution: S05E03 → S05E03 '(no title)'"_s;
    }

    void revivalRemapping()
    {
        QFETCH(int, season);
        QFETCH(QString, revivalAired);
        QFETCH(qint64, matchId);
        QFETCH(QString, result);
        QFETCH(QString, line);
        serveDetails(fake->tmdbServer,
                     detailsJson(100, {{0, 2}, {1, 10}, {2, 10}, {3, 10}, {4, 10}}));
        serveDetails(fake->tmdbServer, detailsJson(200, {{1, 8}}, revivalAired));
        serveDetails(fake->tmdbServer, detailsJson(300, {{1, 8}}, u"2010-01-01"_s));
        serveSearch(fake->tmdbServer,
                    {u"100:Show:2004-01-01"_s, u"300:Show Returns:2010-01-01"_s,
                     u"200:SHOW:"_s + revivalAired});

        const test::LogWatch log;
        const EpisodeHandOver handed = run(show(100), parsed(season, 3, true, true));
        QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join(u'\n')));
        QCOMPARE(handed.match.id, matchId);
        QCOMPARE(handed.seriesDetails->id, std::optional<qint64>(matchId));
        QCOMPARE(numbers(handed.working), result);
        // Only titles equal to the match's are looked at.
        QVERIFY(!fake->askedPaths().contains(u"300"_s));
    }

    void flatResolution_data()
    {
        QTest::addColumn<std::optional<int>>("fileSeason");
        QTest::addColumn<int>("episode");
        QTest::addColumn<bool>("seasonsServed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("line");

        QTest::newRow("unresolved 7")
            << std::optional<int>() << 7 << false << u"S1E7"_s
            << u"[WARNING]   ✗ Could not resolve episode 7 to TMDB season. Defaulting to "
               u"S01E07."_s;
        QTest::newRow("unresolved 150 keeps three digits")
            << std::optional<int>() << 150 << false << u"S1E150"_s
            << u"[WARNING]   ✗ Could not resolve episode 150 to TMDB season. Defaulting to "
               u"S01E150."_s;
        QTest::newRow("walk takes TMDB's own continuing number")
            << std::optional<int>() << 15 << true << u"S2E15"_s
            << u"[INFO]   ✓ TMDB Season Resolution complete: episode 15 → S02E15"_s;
        QTest::newRow("season 1 of a continuously numbered series is walked too")
            << std::optional<int>(1) << 15 << true << u"S2E15"_s
            << u"[INFO] Series uses continuous episode numbering on TMDB. Will resolve episode 15 "
               u"to correct TMDB season."_s;
    }

    void flatResolution()
    {
        QFETCH(std::optional<int>, fileSeason);
        QFETCH(int, episode);
        QFETCH(bool, seasonsServed);
        QFETCH(QString, result);
        QFETCH(QString, line);
        serveDetails(fake->tmdbServer, detailsJson(1399, {{0, 1}, {1, 12}, {2, 12}}));
        if (seasonsServed) {
            for (const qint64 season : {1, 2}) {
                QJsonArray episodes;
                for (qint64 number = 1; number <= 12; ++number)
                    episodes.append(test::episodeJson((season - 1) * 12 + number,
                                                      u"Chapter %1"_s.arg(number), season));
                fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/%1"_s.arg(season))
                    .reply(200,
                           QJsonObject {{u"season_number"_s, season}, {u"episodes"_s, episodes}});
            }
        }

        const test::LogWatch log;
        const EpisodeHandOver handed = run(show(), parsed(fileSeason, episode));
        QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join(u'\n')));
        QCOMPARE(numbers(handed.working), result);
    }

    // An anime file whose season TMDB has: the air-gap chain may move it, and only a move leaves
    // a note for the user.
    void airGapDetectionNote_data()
    {
        QTest::addColumn<qint64>("firstSeasonsLength");
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<QString>("result");
        QTest::addColumn<std::optional<QString>>("note");

        // Three one-episode seasons: the file's episode 5 runs on into season 4.
        QTest::newRow("moved past short seasons")
            << qint64(1) << QStringList {u"4:2:Reunion"_s} << u"S4E2"_s
            << std::optional<QString>(u"Mapped S03E05 → S04E02 via air-gap detection"_s);
        QTest::newRow("confirmed pair leaves no note")
            << qint64(12) << QStringList {u"3:5:Title"_s} << u"S3E5"_s << std::optional<QString>();
    }

    void airGapDetectionNote()
    {
        QFETCH(QStringList, served);
        QFETCH(QString, result);
        QFETCH(std::optional<QString>, note);
        QFETCH(qint64, firstSeasonsLength);
        serveDetails(fake->tmdbServer,
                     detailsJson(1399,
                                 {{1, firstSeasonsLength},
                                  {2, firstSeasonsLength},
                                  {3, firstSeasonsLength},
                                  {4, 12}},
                                 u"2004-01-01"_s, true));
        test::serveEpisodes(fake->tmdbServer, served);
        ParsedInfo info = parsed(3, 5);
        info.endEpisode = 6;

        const EpisodeHandOver handed = run(show(), info);
        QCOMPARE(numbers(handed.working), result);
        QCOMPARE(handed.working.mediaType, MediaType::anime);
        QCOMPARE(handed.remappingNote, note);
        QVERIFY(!handed.working.endEpisode);
    }

    // Once a merged season was resolved, the air-gap check asks about the numbers it produced, not
    // about the new season with the file's old episode.
    void mergedSeasonThenAirGapUseOnePair()
    {
        serveDetails(fake->tmdbServer,
                     detailsJson(1399, {{1, 12}, {2, 12}}, u"2004-01-01"_s, true));
        test::serveEpisodes(fake->tmdbServer, {u"2:1:Opening"_s});

        const test::LogWatch log;
        const EpisodeHandOver handed = run(show(), parsed(3, 13));
        QCOMPARE(numbers(handed.working), u"S2E1"_s);
        QCOMPARE(handed.working.episodeTitle, std::optional<QString>(u"Opening"_s));
        QCOMPARE(handed.remappingNote,
                 std::optional<QString>(u"Mapped S03E13 → S02E01 via merged-season resolution"_s));
        QVERIFY(
            log.lines().contains(u"[INFO] Merged-season resolution: S03E13 → S02E01 'Opening'"_s));
    }
};

QTEST_GUILESS_MAIN(TestResolutionFlow)
#include "tst_resolutionflow.moc"
