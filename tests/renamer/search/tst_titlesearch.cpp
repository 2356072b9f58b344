#include "FakeTMDBSearch.h"
#include "core/models/TMDBError.h"
#include "platform/Http.h"
#include "renamer/RenamerError.h"
#include "renamer/search/TitleSearch.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/SettingsStoreFixture.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;
using test::FakeTMDBSearch;

using SearchAnswers = QHash<QString, QList<TMDBSearchResult>>;
Q_DECLARE_METATYPE(SearchAnswers)
Q_DECLARE_METATYPE(std::optional<TMDBMediaKind>)

namespace {

class FakeFranchise final : public FranchiseMovieSearch
{
public:
    std::optional<TMDBSearchResult> answer;
    QStringList asked; // file names

    QCoro::Task<std::optional<TMDBSearchResult>> searchFranchiseMovie(QString fileName,
                                                                      ParsedInfo) override
    {
        asked << fileName;
        co_return std::optional<TMDBSearchResult>(answer);
    }
};

class RecordingSeriesSteps final : public SeriesResultSteps
{
public:
    QList<TitleSearchState> seen;

    QCoro::Task<TitleSearchState> widenSeriesResults(TitleSearchState state) override
    {
        seen << state;
        co_return state;
    }
};

// Takes the first result, as the real outcome does when nothing else decides.
class RecordingConclusion final : public TitleSearchConclusion
{
public:
    QList<TitleSearchState> seen;

    QCoro::Task<TitleMatchOutcome> conclude(TitleSearchState state) override
    {
        seen << state;
        if (state.results.isEmpty())
            throw RenamerError::tmdbLookupFailed(state.workingInfo);
        co_return TitleMatchOutcome {state.results.first(), state.results, state.workingInfo,
                                     std::nullopt};
    }
};

ParsedInfo parsed(const QString &title, MediaType type, std::optional<QString> year = {})
{
    ParsedInfo info;
    info.title = title;
    info.mediaType = type;
    info.year = std::move(year);
    return info;
}

QList<qint64> idsOf(const QList<TMDBSearchResult> &rows)
{
    QList<qint64> ids;
    for (const TMDBSearchResult &row : rows)
        ids << row.id;
    return ids;
}

// The searches' titles in order, each run of one title (a search's own year retries) once.
QStringList searchedTitles(const QStringList &searches)
{
    QStringList titles;
    for (const QString &search : searches) {
        const QString title = search.section(u':', 1).section(u'|', 0, 0);
        if (titles.isEmpty() || titles.last() != title)
            titles << title;
    }
    return titles;
}

// The title search's own info lines, without those of the year-filtered searches.
QStringList searchLines(const QStringList &lines)
{
    QStringList own;
    for (const QString &line : lines) {
        if (line.startsWith(u"[INFO] "_s) && !line.contains(u"Retrying without year."_s))
            own << line.mid(7);
    }
    return own;
}

} // namespace

class TestTitleSearch : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<FakeTMDBSearch> tmdb;
    FakeFranchise franchise;
    RecordingSeriesSteps seriesSteps;
    RecordingConclusion conclusion;
    std::unique_ptr<TitleSearch> search;

    KivoSettingsStore &settings() { return *settingsFixture.store; }

    TitleMatchOutcome run(const ParsedInfo &info, const QString &fileName = u"file.mkv"_s)
    {
        return test::runTask(
            search->searchAndMatchTMDB(info, fileName, std::nullopt, std::nullopt));
    }

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init()
    {
        tmdb = std::make_unique<FakeTMDBSearch>();
        franchise = FakeFranchise();
        seriesSteps = RecordingSeriesSteps();
        conclusion = RecordingConclusion();
        settings().setUserRematches({});
        search = std::make_unique<TitleSearch>(tmdb->client(), settings(), franchise, seriesSteps,
                                               conclusion);
    }
    void cleanup()
    {
        search.reset();
        tmdb.reset();
    }
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void savedOverrideAppliesOnlyToItsKind_data()
    {
        QTest::addColumn<std::optional<TMDBMediaKind>>("savedKind");
        QTest::addColumn<MediaType>("fileType");
        QTest::addColumn<QString>("firstRequest");
        QTest::addColumn<bool>("applied");

        QTest::newRow("series override, series file")
            << std::optional(TMDBMediaKind::series) << MediaType::series << u"tv/77"_s << true;
        QTest::newRow("series override, anime file")
            << std::optional(TMDBMediaKind::series) << MediaType::anime << u"tv/77"_s << true;
        QTest::newRow("film override, film file")
            << std::optional(TMDBMediaKind::movie) << MediaType::movie << u"movie/77"_s << true;
        QTest::newRow("series override is never fetched as a film")
            << std::optional(TMDBMediaKind::series) << MediaType::movie << u"movie:The Office|"_s
            << false;
        QTest::newRow("film override is never fetched as a series")
            << std::optional(TMDBMediaKind::movie) << MediaType::series << u"tv:The Office|"_s
            << false;
        QTest::newRow("record without a kind follows the file")
            << std::optional<TMDBMediaKind>() << MediaType::movie << u"movie/77"_s << true;
    }

    void savedOverrideAppliesOnlyToItsKind()
    {
        QFETCH(std::optional<TMDBMediaKind>, savedKind);
        QFETCH(MediaType, fileType);
        QFETCH(QString, firstRequest);
        QFETCH(bool, applied);

        settings().recordUserRematch(
            {u"The Office"_s, std::nullopt, {77, u"The Office"_s, {}, savedKind}});
        tmdb->movieDetails[77] = {{u"id"_s, 77}, {u"title"_s, u"Office Film"_s}};
        tmdb->tvDetails[77] = {{u"id"_s, 77}, {u"name"_s, u"Office Series"_s}};
        tmdb->movies[u"The Office|"_s] = {FakeTMDBSearch::row(5, u"The Office"_s, u"2005"_s)};
        tmdb->series[u"The Office|"_s] = {FakeTMDBSearch::row(6, u"The Office"_s)};

        const TitleMatchOutcome outcome = run(parsed(u"The Office "_s, fileType));
        QCOMPARE(tmdb->requests().first(), firstRequest);
        if (applied) {
            QCOMPARE(tmdb->requests().size(), 1);
            QCOMPARE(outcome.match.id, 77);
            QCOMPARE(outcome.alternatives, QList<TMDBSearchResult> {outcome.match});
            QCOMPARE(outcome.match.isSeries(), fileType != MediaType::movie);
            QVERIFY(conclusion.seen.isEmpty());
        } else {
            QCOMPARE(outcome.match.id, fileType == MediaType::movie ? 5 : 6);
        }
    }

    void failedOverrideFetchFallsBackToSearch()
    {
        settings().recordUserRematch({u"Dune"_s, std::nullopt, {438631, u"Dune"_s, {}, {}}});
        tmdb->movies[u"Dune|2021"_s] = {FakeTMDBSearch::row(1, u"Dune"_s, u"2021"_s)};
        const test::LogWatch log;
        const TitleMatchOutcome outcome = run(parsed(u"Dune"_s, MediaType::movie, u"2021"_s));
        QCOMPARE(outcome.match.id, 1);
        QCOMPARE(tmdb->requests(), (QStringList {u"movie/438631"_s, u"movie:Dune|2021"_s}));
        QCOMPARE(franchise.asked, QStringList {u"file.mkv"_s});
        QCOMPARE(log.lines().filter(u"saved TMDB ID"_s).size(), 1);
        QVERIFY(log.lines()
                    .filter(u"saved TMDB ID"_s)
                    .first()
                    .startsWith(u"[WARNING] Failed to fetch details for saved TMDB ID 438631. "
                                u"Falling back to search. "
                                u"Error: "_s));
    }

    void franchiseFilmEndsTheSearch_data()
    {
        QTest::addColumn<MediaType>("fileType");
        QTest::addColumn<bool>("asked");
        QTest::newRow("film") << MediaType::movie << true;
        QTest::newRow("anime") << MediaType::anime << true;
        QTest::newRow("series never asks") << MediaType::series << false;
    }

    void franchiseFilmEndsTheSearch()
    {
        QFETCH(MediaType, fileType);
        QFETCH(bool, asked);
        franchise.answer = FakeTMDBSearch::row(9, u"Starling the Movie 3"_s, u"2019"_s);
        tmdb->series[u"Starling Movie 3|"_s] = {FakeTMDBSearch::row(2, u"Starling"_s)};
        const TitleMatchOutcome outcome =
            run(parsed(u"Starling Movie 3"_s, fileType), u"Starling.Movie.03.1080p.mkv"_s);
        QCOMPARE(franchise.asked.size(), asked ? 1 : 0);
        QCOMPARE(outcome.match.id, asked ? 9 : 2);
        QCOMPARE(tmdb->searches().isEmpty(), asked);
        if (asked)
            QCOMPARE(outcome.alternatives.size(), 1);
    }

    void titleIsCleanedBeforeTheSearch_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<QString>("episodeTitle");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("lines");

        const std::optional<int> none;
        QTest::newRow("camel case split")
            << u"RedFox Stories"_s << none << QString() << u"Red Fox Stories"_s
            << QStringList {u"Splitting camel-cased title from AI for "
                            u"better search: 'RedFox Stories' -> "
                            u"'Red Fox Stories'"_s};
        QTest::newRow("symbols become one blank")
            << u"Title!? (2019)"_s << none << QString() << u"Title 2019"_s << QStringList {};
        QTest::newRow("all capitals stay whole")
            << u"SHOW √ NAME"_s << none << QString() << u"SHOW NAME"_s << QStringList {};
        QTest::newRow("OVA episode title stripped")
            << u"Show Name the lost night"_s << std::optional(0) << u"The Lost Night"_s
            << u"Show Name"_s
            << QStringList {u"Stripped OVA episode title 'The Lost Night' from search query: "
                            u"'Show Name the lost night' → 'Show Name'"_s};
        QTest::newRow("OVA episode title that is the whole query stays")
            << u"The Lost Night"_s << std::optional(0) << u"The Lost Night"_s << u"The Lost Night"_s
            << QStringList {};
        QTest::newRow("episode title outside season 0 stays")
            << u"Show Name the lost night"_s << std::optional(1) << u"The Lost Night"_s
            << u"Show Name the lost night"_s << QStringList {};
    }

    void titleIsCleanedBeforeTheSearch()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<int>, season);
        QFETCH(QString, episodeTitle);
        QFETCH(QString, query);
        QFETCH(QStringList, lines);

        ParsedInfo info = parsed(title, MediaType::series);
        info.season = season;
        if (!episodeTitle.isEmpty())
            info.episodeTitle = episodeTitle;
        tmdb->series[query + u'|'] = {FakeTMDBSearch::row(1, query)};
        const test::LogWatch log;
        run(info);
        QCOMPARE(tmdb->searches().first(), u"tv:"_s + query + u'|');
        QCOMPARE(conclusion.seen.first().normalizedQuery, query);
        QCOMPARE(searchLines(log.lines()), lines);
    }

    void filmRoadRetriesWithTheFullFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<SearchAnswers>("answers");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QList<qint64>>("results");
        QTest::addColumn<QStringList>("lines");

        const auto row = [](qint64 id, const QString &title, std::optional<QString> year = {}) {
            return FakeTMDBSearch::row(id, title, std::move(year));
        };
        const QString file = u"Kestrel.Run.2011.1080p.mkv"_s;
        const QString full = u"Kestrel Run 2011 1080p"_s;
        QTest::newRow("first hit with a year")
            << u"Kestrel Run"_s
            << SearchAnswers {{u"Kestrel Run|"_s,
                               {row(1, u"Kestrel Run"_s, u"2011"_s), row(2, u"Kestrel"_s)}}}
            << QStringList {u"movie:Kestrel Run|"_s} << QList<qint64> {1, 2} << QStringList {};
        QTest::newRow("a later hit with a year becomes the only one")
            << u"Kestrel Run"_s
            << SearchAnswers {{u"Kestrel Run|"_s, {row(1, u"Kestrel Run"_s, u""_s)}},
                              {full + u'|',
                               {row(3, u"Short"_s), row(4, u"Other"_s),
                                row(5, u"Kestrel Run"_s, u"2011"_s)}}}
            << QStringList {u"movie:Kestrel Run|"_s, u"movie:"_s + full + u'|'} << QList<qint64> {5}
            << QStringList {u"Movie result 'Kestrel Run' has no year. Retrying with full "
                            u"filename: 'Kestrel Run 2011 1080p'."_s,
                            u"Full filename search found 'Kestrel Run' (2011) — promoting as "
                            u"sole result."_s};
        QTest::newRow("no hit with a year keeps the first answer")
            << u"Kestrel Run"_s
            << SearchAnswers {{u"Kestrel Run|"_s, {row(1, u"Kestrel Run"_s)}},
                              {full + u'|', {row(3, u"Short"_s)}}}
            << QStringList {u"movie:Kestrel Run|"_s, u"movie:"_s + full + u'|'} << QList<qint64> {1}
            << QStringList {u"Movie result 'Kestrel Run' has no year. Retrying with full "
                            u"filename: 'Kestrel Run 2011 1080p'."_s};
        QTest::newRow("placeholder title searches the file name once")
            << u"Video"_s << SearchAnswers {{full + u'|', {row(1, u"Kestrel Run"_s)}}}
            << QStringList {u"movie:"_s + full + u'|'} << QList<qint64> {1} << QStringList {};
    }

    void filmRoadRetriesWithTheFullFileName()
    {
        QFETCH(QString, title);
        QFETCH(SearchAnswers, answers);
        QFETCH(QStringList, searches);
        QFETCH(QList<qint64>, results);
        QFETCH(QStringList, lines);

        tmdb->movies = answers;
        const test::LogWatch log;
        run(parsed(title, MediaType::movie), u"Kestrel.Run.2011.1080p.mkv"_s);
        QCOMPARE(tmdb->searches(), searches);
        QCOMPARE(idsOf(conclusion.seen.first().results), results);
        QCOMPARE(searchLines(log.lines()), lines);
        QVERIFY(seriesSteps.seen.isEmpty());
    }

    void seriesFallbacksRunInOrder()
    {
        const test::LogWatch log;
        QVERIFY(test::failureOf<RenamerError>(
            search->searchAndMatchTMDB(parsed(u"Alpha Beta Gamma Delta"_s, MediaType::series),
                                       u"a.mkv"_s, std::nullopt, std::nullopt)));
        QCOMPARE(
            searchedTitles(tmdb->searches()),
            (QStringList {u"Alpha Beta Gamma Delta"_s, u"Alpha Beta Gamma"_s, u"Alpha Beta"_s,
                          u"Alpha"_s, u"AlphaBeta Gamma Delta"_s, u"Alpha BetaGamma Delta"_s,
                          u"Alpha Beta GammaDelta"_s, u"Beta Gamma Delta"_s, u"Gamma Delta"_s}));
        QCOMPARE(
            searchLines(log.lines()),
            (QStringList {u"Progressive word-drop fallback: trying 'Alpha Beta Gamma'"_s,
                          u"Progressive word-drop fallback: trying 'Alpha Beta'"_s,
                          u"Progressive word-drop fallback: trying 'Alpha'"_s,
                          u"Prefix-strip fallback: trying 'Beta Gamma Delta' (dropped 1 leading "
                          u"word(s) from 'Alpha Beta Gamma Delta')"_s,
                          u"Prefix-strip fallback: trying 'Gamma Delta' (dropped 2 leading word(s) "
                          u"from 'Alpha Beta Gamma Delta')"_s}));
        QCOMPARE(seriesSteps.seen.size(), 1);
        QCOMPARE(seriesSteps.seen.first().normalizedQuery, u"Alpha Beta Gamma Delta"_s);
    }

    void fallbackAnswersAreJudged_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<SearchAnswers>("answers");
        QTest::addColumn<QList<qint64>>("results");
        QTest::addColumn<QStringList>("lines"); // those not announcing a try

        const auto row = [](qint64 id, const QString &title, std::optional<QString> year = {}) {
            return FakeTMDBSearch::row(id, title, std::move(year));
        };
        QTest::newRow("two-word retry without shared word trusted as romaji")
            << u"Alpha Beta Gamma Delta"_s
            << SearchAnswers {{u"Alpha Beta|"_s, {row(1, u"Omega Ray"_s), row(2, u"Alpha"_s)}}}
            << QList<qint64> {1, 2}
            << QStringList {u"Word-drop result 'Omega Ray' has zero word overlap with 'Alpha "
                            u"Beta' but original title had 4 words — trusting TMDB search for "
                            u"likely Japanese romaji title."_s};
        QTest::newRow("one-word retry without shared word rejected, later rows unseen")
            << u"Alpha Beta Gamma Delta"_s
            << SearchAnswers {{u"Alpha|"_s, {row(1, u"Omega"_s), row(2, u"Alpha"_s)}}}
            << QList<qint64> {}
            << QStringList {u"Word-drop result 'Omega' has zero word overlap with 'Alpha'. "
                            u"Skipping as false positive."_s};
        QTest::newRow("repeated word counts once")
            << u"Go Go Power Rangers"_s << SearchAnswers {{u"Go Go|"_s, {row(1, u"Other"_s)}}}
            << QList<qint64> {}
            << QStringList {u"Word-drop result 'Other' has zero word overlap with 'Go Go'. "
                            u"Skipping as false positive."_s};
        QTest::newRow("punctuation and case do not hide a shared word")
            << u"Alpha Beta Gamma Delta"_s
            << SearchAnswers {{u"Alpha Beta|"_s, {row(1, u"ALPHA: The Beginning"_s)}}}
            << QList<qint64> {1} << QStringList {};
        QTest::newRow("compound merge accepted through a hyphen")
            << u"Star Gazer"_s << SearchAnswers {{u"StarGazer|"_s, {row(1, u"Star-Gazer"_s)}}}
            << QList<qint64> {1}
            << QStringList {u"Compound-word merge: 'Star Gazer' -> 'StarGazer' found "
                            u"'Star-Gazer'."_s};
        QTest::newRow("compound answer that fails is dropped silently")
            << u"Star Gazer"_s
            << SearchAnswers {{u"StarGazer|"_s, {row(1, u"Moon"_s), row(2, u"StarGazer"_s)}},
                              {u"Gazer|"_s, {row(3, u"Gazer"_s)}}}
            << QList<qint64> {3}
            << QStringList {u"Prefix-strip fallback matched: 'Gazer' found 'Gazer' (ID: 3)."_s};
        QTest::newRow("long stripped query without shared word rejected, short one kept")
            << u"Xy Moon Harbor Chronicles"_s
            << SearchAnswers {{u"Moon Harbor Chronicles|"_s, {row(1, u"Blue Lagoon"_s)}},
                              {u"Harbor Chronicles|"_s, {row(2, u"Blue Lagoon"_s)}}}
            << QList<qint64> {2}
            << QStringList {u"Prefix-strip result 'Blue Lagoon' has no word overlap with 'Moon "
                            u"Harbor Chronicles'. Skipping."_s,
                            u"Prefix-strip fallback matched: 'Harbor Chronicles' found 'Blue "
                            u"Lagoon' (ID: 2)."_s};
    }

    void fallbackAnswersAreJudged()
    {
        QFETCH(QString, title);
        QFETCH(SearchAnswers, answers);
        QFETCH(QList<qint64>, results);
        QFETCH(QStringList, lines);

        tmdb->series = answers;
        const test::LogWatch log;
        try {
            run(parsed(title, MediaType::series));
        } catch (const RenamerError &) {
            QVERIFY(results.isEmpty());
        }
        QCOMPARE(idsOf(seriesSteps.seen.first().results), results);
        QStringList judged = searchLines(log.lines());
        judged.removeIf([](const QString &line) { return line.contains(u": trying '"_s); });
        QCOMPARE(judged, lines);
    }

    void sevenWordsSkipTheCompoundMerge()
    {
        QVERIFY(test::failureOf<RenamerError>(
            search->searchAndMatchTMDB(parsed(u"A1 B2 C3 D4 E5 F6 G7"_s, MediaType::series),
                                       u"a.mkv"_s, std::nullopt, std::nullopt)));
        const QStringList titles = searchedTitles(tmdb->searches());
        QCOMPARE(titles.mid(titles.size() - 3),
                 (QStringList {u"A1"_s, u"B2 C3 D4 E5 F6 G7"_s, u"C3 D4 E5 F6 G7"_s}));
    }

    void failedFallbackSearchEndsTheSearch()
    {
        tmdb->failing = {u"tv:Alpha Beta|"_s};
        QVERIFY(test::failureOf<TMDB::TMDBError>(
            search->searchAndMatchTMDB(parsed(u"Alpha Beta Gamma Delta"_s, MediaType::series),
                                       u"a.mkv"_s, std::nullopt, std::nullopt)));
        QCOMPARE(searchedTitles(tmdb->searches()).last(), u"Alpha Beta"_s);
        QVERIFY(seriesSteps.seen.isEmpty());
        QVERIFY(conclusion.seen.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTitleSearch)
#include "tst_titlesearch.moc"
