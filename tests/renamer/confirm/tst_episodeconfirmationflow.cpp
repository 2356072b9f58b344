#include "ConfirmFixtures.h"
#include "core/settings/KivoSettingsStore.h"
#include "renamer/RenamerError.h"
#include "renamer/confirm/EpisodeConfirmationFlow.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

#include <memory>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

TMDBSearchResult show(TMDBMediaKind kind = TMDBMediaKind::series)
{
    TMDBSearchResult match;
    match.id = 1399;
    match.title = u"Show"_s;
    match.kind = kind;
    return match;
}

// A series file resolved to `season` and `episode`, as the resolution hands it over.
EpisodeHandOver resolved(int season, int episode)
{
    EpisodeHandOver file;
    file.match = show();
    file.fileURL = QUrl::fromLocalFile(u"/media/in/Show.mkv"_s);
    file.scopeURL = QUrl::fromLocalFile(u"/media/in"_s);
    file.tracks = AudioTrackLanguages {};
    file.parsed.title = u"Show"_s;
    file.parsed.season = season;
    file.parsed.episode = episode;
    file.parsed.mediaType = MediaType::series;
    file.working = file.parsed;
    return file;
}

EpisodeMatchResult detailsTitled(const QString &title)
{
    EpisodeMatchResult details;
    details.title = title;
    return details;
}

QJsonObject seriesJson(const QList<int> &seasons)
{
    QJsonArray list;
    for (const int number : seasons)
        list.append(QJsonObject {{u"season_number"_s, number}, {u"episode_count"_s, 2}});
    return {{u"id"_s, 1399}, {u"name"_s, u"Show"_s}, {u"seasons"_s, list}};
}

// "number|airDate|name" rows; an empty number leaves it out.
void serveAired(test::FakeHttpServer &server, int season, const QStringList &rows)
{
    QJsonArray episodes;
    for (const QString &row : rows) {
        const QStringList parts = row.split(u'|');
        QJsonObject episode {{u"air_date"_s, parts.at(1)}, {u"name"_s, parts.at(2)}};
        if (!parts.at(0).isEmpty())
            episode.insert(u"episode_number"_s, parts.at(0).toInt());
        episodes.append(episode);
    }
    server.on("GET", u"/v1/renamer/tmdb/tv/1399/season/%1"_s.arg(season))
        .reply(200, QJsonObject {{u"season_number"_s, season}, {u"episodes"_s, episodes}});
}

} // namespace

class TestEpisodeConfirmationFlow : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;
    std::unique_ptr<EpisodeConfirmationFlow> flow;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init();
    void cleanup();

    void gatesSeasonsTheSeriesDoesNotHave_data();
    void gatesSeasonsTheSeriesDoesNotHave();
    void takesTMDBsNumberWithinTheSeason_data();
    void takesTMDBsNumberWithinTheSeason();
    void rejectsAnEpisodeThatIsAShortExtra();
    void placesAFilmWithoutAskingForEpisodes();
    void anAnimeSeasonNamedInTheFileIsLookedUpUnderItsRunningNumber();
    void findsASpecialByItsTitle_data();
    void findsASpecialByItsTitle();
    void findsAnEpisodeByItsAirDate_data();
    void findsAnEpisodeByItsAirDate();
};

void TestEpisodeConfirmationFlow::init()
{
    fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store);
    flow = std::make_unique<EpisodeConfirmationFlow>(fake->engine, AudioLanguageLookup {});
}

void TestEpisodeConfirmationFlow::cleanup()
{
    flow.reset();
    fake.reset();
}

void TestEpisodeConfirmationFlow::gatesSeasonsTheSeriesDoesNotHave_data()
{
    QTest::addColumn<int>("seasonCount");
    QTest::addColumn<int>("season");
    QTest::addColumn<bool>("fromSxxExx");
    QTest::addColumn<bool>("explicitSeason");
    QTest::addColumn<bool>("refused");

    QTest::newRow("season 5 of 3, from nowhere in the name") << 3 << 5 << false << false << true;
    QTest::newRow("season 5 of 3, SxxEyy") << 3 << 5 << true << false << false;
    QTest::newRow("season 5 of 3, named") << 3 << 5 << false << true << false;
    QTest::newRow("last season") << 3 << 3 << false << false << false;
    QTest::newRow("no count from TMDB") << 0 << 5 << false << false << false;
}

void TestEpisodeConfirmationFlow::gatesSeasonsTheSeriesDoesNotHave()
{
    QFETCH(int, seasonCount);
    QFETCH(int, season);
    QFETCH(bool, fromSxxExx);
    QFETCH(bool, explicitSeason);
    QFETCH(bool, refused);

    WatchlistItem item;
    item.tmdbId = 1399;
    item.sonarrId = 42;
    fake->engine.sourceTitleToWatchlistItem().insert(u"show"_s, item);
    SonarrFullEpisode sonarr;
    sonarr.seasonNumber = season;
    sonarr.episodeNumber = 2;
    sonarr.title = u"Lost Key"_s;
    fake->engine.sonarrEpisodeCache().insert(42, {sonarr});

    EpisodeHandOver file = resolved(season, 2);
    file.parsed.seasonFromSxxExxPattern = fromSxxExx;
    file.parsed.seasonExplicitInFilename = explicitSeason;
    file.seasonCount = seasonCount;
    file.titleInHand = u"The Lost Key"_s;
    file.working.episodeTitle = file.titleInHand;

    test::LogWatch log;
    const std::optional<RenamerError> error =
        test::failureOf<RenamerError>(flow->confirmAndPlace(file));
    QCOMPARE(bool(error), refused);
    if (error) {
        QCOMPARE(error->errorCase(), RenamerError::Case::tmdbLookupFailed);
        QCOMPARE(error->parsed(), file.working);
    }
    // The cross-check has its say before the gate.
    QVERIFY(log.lines().contains(
        u"[INFO] Sonarr cross-validation: CONFIRMED. TMDB title 'The Lost Key' matches Sonarr "
        u"title 'Lost Key' (66% overlap)."_s));
}

void TestEpisodeConfirmationFlow::takesTMDBsNumberWithinTheSeason_data()
{
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<int>("episode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tmdbEpisodeNumber"); // -1: none

    QTest::newRow("season numbered on from the last")
        << QList<int> {13, 14, 15} << 2 << u"Show - S02E14 Pilot.mkv"_s << 14;
    QTest::newRow("season listing an episode 0 keeps E01")
        << QList<int> {0, 1, 2, 3} << 1 << u"Show - S02E01 Pilot.mkv"_s << -1;
}

void TestEpisodeConfirmationFlow::takesTMDBsNumberWithinTheSeason()
{
    QFETCH(QList<int>, listed);
    QFETCH(int, episode);
    QFETCH(QString, name);
    QFETCH(int, tmdbEpisodeNumber);

    test::serveSeason(fake->tmdbServer, 2, listed);
    EpisodeHandOver file = resolved(2, episode);
    file.episodeDetails = detailsTitled(u"Pilot"_s);
    file.working.episodeTitle = u"Pilot"_s;

    const RenamerResult result = test::runTask(flow->confirmAndPlace(file));
    QCOMPARE(result.newURL.fileName(), name);
    QCOMPARE(result.parsedInfo.tmdbEpisodeNumber,
             tmdbEpisodeNumber < 0 ? std::nullopt : std::optional(tmdbEpisodeNumber));
}

void TestEpisodeConfirmationFlow::rejectsAnEpisodeThatIsAShortExtra()
{
    fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/1"_s).reply(404);
    EpisodeHandOver file = resolved(1, 3);
    file.episodeDetails = detailsTitled(u"Behind the Scenes"_s);
    file.episodeDetails->runtime = 5;
    fake->engine.fileDurationCache().insert(file.fileURL, 70 * 60);

    const std::optional<RenamerError> error =
        test::failureOf<RenamerError>(flow->confirmAndPlace(file));
    QVERIFY(error);
    QCOMPARE(error->errorCase(), RenamerError::Case::fileNotProcessable);
}

void TestEpisodeConfirmationFlow::placesAFilmWithoutAskingForEpisodes()
{
    EpisodeHandOver file = resolved(1, 3);
    file.match = show(TMDBMediaKind::movie);
    file.match.year = u"2019"_s;
    file.working.mediaType = MediaType::movie;

    const RenamerResult result = test::runTask(flow->confirmAndPlace(file));
    QCOMPARE(result.newURL.fileName(), u"Show (2019) {tmdb-1399}.mkv"_s);
    QCOMPARE(fake->askedPaths(), QStringList());
}

void TestEpisodeConfirmationFlow::anAnimeSeasonNamedInTheFileIsLookedUpUnderItsRunningNumber()
{
    test::serveSeason(fake->tmdbServer, 1, {1, 2, 3});
    test::serveSeason(fake->tmdbServer, 2, {1, 2});
    test::serveEpisode(fake->tmdbServer, 3, 9, u"Reunion"_s);

    EpisodeHandOver file = resolved(3, 4);
    file.parsed.seasonExplicitInFilename = true;
    file.working.mediaType = MediaType::anime;
    const RenamerResult anime = test::runTask(flow->confirmAndPlace(file));
    QCOMPARE(anime.newURL.fileName(), u"Show - S03E09 - Reunion.mkv"_s);

    // A series file in the same place is named as it is.
    file.working.mediaType = MediaType::series;
    const QStringList before = fake->askedPaths();
    const RenamerResult series = test::runTask(flow->confirmAndPlace(file));
    QCOMPARE(series.newURL.fileName(), u"Show - S03E04.mkv"_s);
    QCOMPARE(fake->askedPaths(), before);
}

void TestEpisodeConfirmationFlow::findsASpecialByItsTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("seasonZero"); // "number|name"; "!fail": the request fails
    QTest::addColumn<int>("episode"); // -1: no match
    QTest::addColumn<QString>("episodeTitle");
    QTest::addColumn<QString>("lastLine");

    const QStringList example {u"1|Recap"_s, u"2|The Lost Village (Director's Cut)"_s,
                               u"3|The Village"_s};
    QTest::newRow("best share of the title's words")
        << u"The Lost Village!"_s << example << 2 << u"The Lost Village"_s
        << u"[INFO] OVA title match found: 'The Lost Village!' → S00E02 'The Lost Village' "
           u"(score: 100%)"_s;
    QTest::newRow("equal shares: the first listed")
        << u"lost village"_s << QStringList {u"4|The Lost Village Again"_s, u"5|Lost Village"_s}
        << 4 << u"The Lost Village Again"_s
        << u"[INFO] OVA title match found: 'lost village' → S00E04 'The Lost Village Again' "
           u"(score: 100%)"_s;
    QTest::newRow("half the words is enough, the last bracket goes")
        << u"OVA Special"_s << QStringList {u"6|OVA (Uncut)"_s, u"7|Door (A)"_s} << 6 << u"OVA"_s
        << u"[INFO] OVA title match found: 'OVA Special' → S00E06 'OVA' (score: 50%)"_s;
    QTest::newRow("only a bracket at the very end goes")
        << u"Lost Door"_s << QStringList {u"7|Lost Door (A)(B)"_s} << 7 << u"Lost Door (A)"_s
        << u"[INFO] OVA title match found: 'Lost Door' → S00E07 'Lost Door (A)' (score: 100%)"_s;
    QTest::newRow("a third is not")
        << u"Lost Key Door"_s << QStringList {u"1|Lost"_s} << -1 << QString()
        << u"[WARNING] No matching episode found in TMDB Season 0 for title 'Lost Key Door'. "
           u"Best score: 33%"_s;
    QTest::newRow("another script shares nothing")
        << u"鍵"_s << QStringList {u"1|鍵"_s} << -1 << QString()
        << u"[WARNING] No matching episode found in TMDB Season 0 for title '鍵'. Best score: "
           u"0%"_s;
    QTest::newRow("request fails")
        << u"Lost Key"_s << QStringList {u"!fail"_s} << -1 << QString()
        << u"[WARNING] Could not fetch TMDB Season 0 for episode title matching: "_s;
}

void TestEpisodeConfirmationFlow::findsASpecialByItsTitle()
{
    QFETCH(QString, title);
    QFETCH(QStringList, seasonZero);
    QFETCH(int, episode);
    QFETCH(QString, episodeTitle);
    QFETCH(QString, lastLine);

    if (seasonZero == QStringList {u"!fail"_s}) {
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/0"_s).reply(404);
    } else {
        QJsonArray episodes;
        for (const QString &row : seasonZero) {
            const QStringList parts = row.split(u'|');
            episodes.append(test::episodeJson(parts.at(0).toInt(), parts.at(1)));
        }
        episodes.append(QJsonObject {{u"name"_s, title}}); // no number: never chosen
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399/season/0"_s)
            .reply(200, QJsonObject {{u"episodes"_s, episodes}});
    }
    EpisodeHandOver file = resolved(0, 0);
    file.parsed.episode.reset();
    file.working = file.parsed;
    file.working.episodeTitle = title;

    test::LogWatch log;
    const std::optional<RenamerResult> result = test::runTask(flow->seasonZeroTitleMatch(file));
    QCOMPARE(bool(result), episode > 0);
    if (result) {
        QCOMPARE(result->parsedInfo.season, 0);
        QCOMPARE(result->parsedInfo.episode, episode);
        QCOMPARE(result->parsedInfo.episodeTitle, std::optional(episodeTitle));
    }
    QVERIFY2(log.lines().last().startsWith(lastLine), qPrintable(log.lines().last()));
}

void TestEpisodeConfirmationFlow::findsAnEpisodeByItsAirDate_data()
{
    QTest::addColumn<QList<int>>("seasons"); // served: 0 is never asked for
    QTest::addColumn<QStringList>("second"); // season 2: "number|airDate|name"
    QTest::addColumn<QStringList>("third"); // season 3
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");

    const QString date = u"2024-03-15"_s;
    QTest::newRow("the lowest season wins")
        << QList<int> {0, 3, 2} << QStringList {u"4|2024-03-15|Guest"_s}
        << QStringList {u"1|2024-03-15|Other"_s} << u"Night Shift - S02E04 Guest.mkv"_s
        << u"[INFO] 📅 Date resolved via TMDB: 2024-03-15 → S02E04 - Guest"_s;
    QTest::newRow("double episode: the first listed")
        << QList<int> {2} << QStringList {u"11|2024-03-15|Second"_s, u"10|2024-03-15|First"_s}
        << QStringList() << u"Night Shift - S02E11 Second.mkv"_s
        << u"[INFO] 📅 Date resolved via TMDB: 2024-03-15 → S02E11 - Second"_s;
    QTest::newRow("a stand-in title is none, and the file's own goes")
        << QList<int> {2} << QStringList {u"112|2024-03-15| TBA \n"_s} << QStringList()
        << u"Night Shift - S02E112.mkv"_s
        << u"[INFO] 📅 Date resolved via TMDB: 2024-03-15 → S02E112"_s;
    QTest::newRow("first match without a number finds nothing")
        << QList<int> {2} << QStringList {u"|2024-03-15|First"_s, u"5|2024-03-15|Second"_s}
        << QStringList() << u"Night Shift - 2024-03-15 Guest.mkv"_s
        << u"[INFO] 📅 No TMDB episode found for air date 2024-03-15. Will use date directly "
           u"in filename."_s;
    QTest::newRow("dates are compared as written")
        << QList<int> {2} << QStringList {u"5|2024-3-15|Second"_s} << QStringList()
        << u"Night Shift - 2024-03-15 Guest.mkv"_s
        << u"[INFO] 📅 No TMDB episode found for air date 2024-03-15. Will use date directly "
           u"in filename."_s;
    QTest::newRow("details fail") << QList<int>() << QStringList() << QStringList()
                                  << u"Night Shift - 2024-03-15 Guest.mkv"_s
                                  << u"[WARNING] 📅 TMDB lookup failed for date-based episode: "_s;
}

void TestEpisodeConfirmationFlow::findsAnEpisodeByItsAirDate()
{
    QFETCH(QList<int>, seasons);
    QFETCH(QStringList, second);
    QFETCH(QStringList, third);
    QFETCH(QString, name);
    QFETCH(QString, line);

    if (seasons.isEmpty())
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399"_s).reply(404);
    else
        fake->tmdbServer.on("GET", u"/v1/renamer/tmdb/tv/1399"_s).reply(200, seriesJson(seasons));
    serveAired(fake->tmdbServer, 0, {u"1|2024-03-15|Special"_s});
    serveAired(fake->tmdbServer, 2, second);
    serveAired(fake->tmdbServer, 3, third);

    EpisodeHandOver file = resolved(0, 0);
    file.match.title = u"Night Shift"_s;
    file.parsed.season.reset();
    file.parsed.episode.reset();
    file.parsed.airDate = u"2024-03-15"_s;
    file.parsed.episodeTitle = u"Guest"_s;
    file.working = file.parsed;

    test::LogWatch log;
    const RenamerResult result = test::runTask(flow->airDateLookup(file));
    QCOMPARE(result.newURL.fileName(), name);
    QVERIFY2(log.lines().last().startsWith(line), qPrintable(log.lines().last()));
    QVERIFY(!fake->askedPaths().contains(u"1399/season/0"_s));
    // The file named no season or episode.
    QCOMPARE(result.parsedInfo.originalSeason, std::nullopt);
}

QTEST_GUILESS_MAIN(TestEpisodeConfirmationFlow)
#include "tst_episodeconfirmationflow.moc"
