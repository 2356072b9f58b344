#include "../episodes/EngineOnFakeTMDB.h"
#include "core/settings/KivoSettingsStore.h"
#include "renamer/confirm/Placement.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QTest>

#include <memory>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

TMDBSearchResult show()
{
    TMDBSearchResult match;
    match.id = 1399;
    match.title = u"Harbor: Lights"_s; // the folder is the sanitised TMDB title
    match.kind = TMDBMediaKind::series;
    return match;
}

ParsedInfo episodeParse(std::optional<int> season, MediaType kind)
{
    ParsedInfo info;
    info.title = u"Harbor Lights"_s;
    info.season = season;
    info.episode = 2;
    info.mediaType = kind;
    return info;
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;
    std::unique_ptr<test::TempFolder> folders;

    KivoSettingsStore &settings() { return *settingsFixture.store; }
    QUrl url(const QString &relative) const
    {
        return QUrl::fromLocalFile(folders->filePath(relative));
    }
    QString relative(const QUrl &url) const
    {
        return QDir(folders->path()).relativeFilePath(url.toLocalFile());
    }
    // The watched folder "in" holds the download in a subfolder of its own.
    EpisodeHandOver handOver(const ParsedInfo &working)
    {
        EpisodeHandOver file;
        file.match = show();
        file.fileURL = url(u"in/Harbor.Lights.S01E02.1080p-GRP/Harbor.Lights.S01E02.1080p.mkv"_s);
        file.scopeURL = url(u"in"_s);
        file.tracks = AudioTrackLanguages {{u"en"_s}, {}, 1};
        file.parsed = working;
        file.working = working;
        return file;
    }
    RenamerResult place(const EpisodeHandOver &file)
    {
        return test::runTask(placeFile(&fake->engine, file, {}));
    }

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init();
    void cleanup();

    void filesByKindAndSwitches_data();
    void filesByKindAndSwitches();
    void leavesAFileInTheFolderItWasReachedThrough();
    void keepsTheNumbersTheFileNamed_data();
    void keepsTheNumbersTheFileNamed();
    void readsTheFileForLanguagesOnlyWhenNoneAreGiven();
    void sonarrSeriesComesFromTheFirstRequestItemOfTheMatch();
};

void TestPlacement::init()
{
    fake = std::make_unique<test::EngineOnFakeTMDB>(settings());
    folders = std::make_unique<test::TempFolder>();
    folders->write(u"in/Harbor.Lights.S01E02.1080p-GRP/Harbor.Lights.S01E02.1080p.mkv"_s);
    settings().setSeriesTargetURL(QUrl::fromLocalFile(folders->mkdir(u"TV"_s)));
    settings().setAnimeTargetURL(QUrl::fromLocalFile(folders->mkdir(u"Anime"_s)));
    settings().setMoviesTargetURL(QUrl::fromLocalFile(folders->mkdir(u"Movies"_s)));
    settings().setEnableGenreSortRules(false);
}

void TestPlacement::cleanup()
{
    fake.reset();
    folders.reset();
}

void TestPlacement::filesByKindAndSwitches_data()
{
    QTest::addColumn<MediaType>("kind");
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("targetSet");
    QTest::addColumn<bool>("seriesFolder");
    QTest::addColumn<bool>("seasonFolder");
    QTest::addColumn<int>("season"); // -1: none
    QTest::addColumn<QStringList>("existingSeriesFolders"); // under these library folders
    QTest::addColumn<bool>("otherKindMoves");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("scope"); // empty: none

    const MediaType series = MediaType::series;
    const QStringList none;
    QTest::newRow("moving off keeps the watched folder, whatever the switches")
        << series << false << true << true << true << 1 << none << true << u"in"_s << QString();
    QTest::newRow("moving on without a target folder")
        << series << true << false << true << true << 1 << none << true << u"in"_s << QString();
    QTest::newRow("series and season folders")
        << series << true << true << true << true << 2 << none << false
        << u"TV/Harbor Lights/Season 02"_s << u"TV"_s;
    QTest::newRow("season folder straight under the library")
        << series << true << true << false << true << 2 << none << false << u"TV/Season 02"_s
        << u"TV"_s;
    QTest::newRow("specials") << series << true << true << true << true << 0 << none << false
                              << u"TV/Harbor Lights/Season 00"_s << u"TV"_s;
    QTest::newRow("three-digit season") << series << true << true << false << true << 100 << none
                                        << false << u"TV/Season 100"_s << u"TV"_s;
    QTest::newRow("no season, no season folder")
        << series << true << true << true << true << -1 << none << false << u"TV/Harbor Lights"_s
        << u"TV"_s;
    QTest::newRow("series folder only in the anime library, anime moving on")
        << series << true << true << true << false << 1 << QStringList {u"Anime"_s} << true
        << u"Anime/Harbor Lights"_s << u"Anime"_s;
    QTest::newRow("series folder only in the anime library, anime moving off")
        << series << true << true << true << false << 1 << QStringList {u"Anime"_s} << false
        << u"TV/Harbor Lights"_s << u"TV"_s;
    QTest::newRow("series folder in both libraries: the kind's own wins")
        << series << true << true << true << false << 1 << QStringList {u"TV"_s, u"Anime"_s} << true
        << u"TV/Harbor Lights"_s << u"TV"_s;
    QTest::newRow("anime finds its folder in the series library")
        << MediaType::anime << true << true << true << true << 1 << QStringList {u"TV"_s} << true
        << u"TV/Harbor Lights/Season 01"_s << u"TV"_s;
    QTest::newRow("a film never gets series or season folders")
        << MediaType::movie << true << true << true << true << 1 << QStringList {u"Movies"_s}
        << true << u"Movies"_s << u"Movies"_s;
}

void TestPlacement::filesByKindAndSwitches()
{
    QFETCH(MediaType, kind);
    QFETCH(bool, move);
    QFETCH(bool, targetSet);
    QFETCH(bool, seriesFolder);
    QFETCH(bool, seasonFolder);
    QFETCH(int, season);
    QFETCH(QStringList, existingSeriesFolders);
    QFETCH(bool, otherKindMoves);
    QFETCH(QString, target);
    QFETCH(QString, scope);

    for (const QString &library : existingSeriesFolders)
        folders->mkdir(library + u"/Harbor Lights"_s);
    const bool anime = kind == MediaType::anime;
    settings().setAutoMoveMovies(move);
    settings().setAutoMoveSeries(anime ? otherKindMoves : move);
    settings().setAutoMoveAnime(anime ? move : otherKindMoves);
    if (!targetSet)
        settings().setSeriesTargetURL({});
    settings().setCreateSeriesSubfolderForTV(seriesFolder);
    settings().setCreateSeasonSubfolderForTV(seasonFolder);
    settings().setCreateSeriesSubfolderForAnime(seriesFolder);
    settings().setCreateSeasonSubfolderForAnime(seasonFolder);

    EpisodeHandOver file =
        handOver(episodeParse(season < 0 ? std::nullopt : std::optional(season), kind));
    if (kind == MediaType::movie)
        file.match.kind = TMDBMediaKind::movie;
    test::LogWatch log;
    const RenamerResult result = place(file);

    QCOMPARE(relative(result.targetDirectory), target);
    QCOMPARE(result.destinationScopedURL ? relative(*result.destinationScopedURL) : QString(),
             scope);
    QCOMPARE(result.newURL.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash),
             result.targetDirectory);
    QCOMPARE(result.isAnime, anime);

    const QString ownLibrary =
        anime ? u"Anime"_s : (kind == MediaType::movie ? u"Movies"_s : u"TV"_s);
    const bool movedToOtherLibrary = !scope.isEmpty() && scope != ownLibrary;
    const QStringList lines = log.lines().filter(u"already has a folder in"_s);
    QCOMPARE(lines.size(), movedToOtherLibrary ? 1 : 0);
    if (movedToOtherLibrary)
        QCOMPARE(lines.first(),
                 u"[INFO] 'Harbor Lights' already has a folder in %1; filing the episode there "
                 u"rather than under %2"_s.arg(folders->filePath(scope),
                                               folders->filePath(anime ? u"Anime"_s : u"TV"_s)));
}

void TestPlacement::leavesAFileInTheFolderItWasReachedThrough()
{
    settings().setAutoMoveSeries(false);
    EpisodeHandOver file = handOver(episodeParse(1, MediaType::series));
    QCOMPARE(relative(place(file).targetDirectory), u"in"_s);

    file.scopeURL = file.fileURL;
    const RenamerResult result = place(file);
    QCOMPARE(relative(result.targetDirectory), u"in/Harbor.Lights.S01E02.1080p-GRP"_s);
    QCOMPARE(result.securityScopedURL, file.fileURL);
    QCOMPARE(result.newURL.fileName(), u"Harbor Lights - S01E02.mkv"_s);
}

void TestPlacement::keepsTheNumbersTheFileNamed_data()
{
    QTest::addColumn<int>("parsedSeason"); // -1: none
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("episode");
    QTest::addColumn<int>("originalSeason"); // -1: none
    QTest::addColumn<int>("originalEpisode"); // -1: none

    QTest::newRow("resolved to another season") << 1 << 2 << 1 << 1 << 5;
    QTest::newRow("season added") << -1 << 1 << 5 << -1 << 5;
    QTest::newRow("unchanged keeps what was there") << 1 << 1 << 5 << 7 << 7;
}

void TestPlacement::keepsTheNumbersTheFileNamed()
{
    QFETCH(int, parsedSeason);
    QFETCH(int, season);
    QFETCH(int, episode);
    QFETCH(int, originalSeason);
    QFETCH(int, originalEpisode);
    const auto optional = [](int value) {
        return value < 0 ? std::nullopt : std::optional(value);
    };

    ParsedInfo parsed = episodeParse(optional(parsedSeason), MediaType::series);
    parsed.episode = 5;
    EpisodeHandOver file = handOver(parsed);
    file.working.season = season;
    file.working.episode = episode;
    // What an earlier step left stays when the numbers did not change.
    file.working.originalSeason = 7;
    file.working.originalEpisode = 7;

    const ParsedInfo placed = place(file).parsedInfo;
    QCOMPARE(placed.originalSeason, optional(originalSeason));
    QCOMPARE(placed.originalEpisode, optional(originalEpisode));
}

void TestPlacement::readsTheFileForLanguagesOnlyWhenNoneAreGiven()
{
    EpisodeHandOver file = handOver(episodeParse(1, MediaType::series));
    file.tracks = AudioTrackLanguages {};
    QCOMPARE(place(file).audioLanguages, QStringList());

    // An empty file has no audio to read: the result is still made, with no languages.
    file.tracks.reset();
    QCOMPARE(place(file).audioLanguages, QStringList());

    file.tracks = AudioTrackLanguages {{u"ja"_s, u"en"_s}, {}, 2};
    QCOMPARE(place(file).audioLanguages, (QStringList {u"ja"_s, u"en"_s}));
}

void TestPlacement::sonarrSeriesComesFromTheFirstRequestItemOfTheMatch()
{
    QHash<QString, WatchlistItem> &items = fake->engine.sourceTitleToWatchlistItem();
    WatchlistItem other;
    other.tmdbId = 7;
    other.sonarrId = 70;
    WatchlistItem withoutSonarr;
    withoutSonarr.tmdbId = 1399;
    WatchlistItem withSonarr;
    withSonarr.tmdbId = 1399;
    withSonarr.sonarrId = 42;

    items.insert(u"harbor lights s01"_s, withSonarr);
    items.insert(u"other show"_s, other);
    QCOMPARE(sonarrSeriesID(fake->engine, show()), std::optional<qint64>(42));

    items.insert(u"harbor lights complete"_s, withoutSonarr); // sorts first
    QCOMPARE(sonarrSeriesID(fake->engine, show()), std::nullopt);

    items.clear();
    QCOMPARE(sonarrSeriesID(fake->engine, show()), std::nullopt);
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
