#include "../search/FakeTMDBSearch.h"
#include "platform/Http.h"
#include "renamer/choice/SeriesWidening.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kivora::MediaType)
Q_DECLARE_METATYPE(std::optional<int>)

namespace kivora {
namespace {

using test::FakeTMDBSearch;

QList<TMDBSearchResult> rows(const QList<qint64> &ids, const QString &title = u"Row"_s)
{
    QList<TMDBSearchResult> result;
    for (qint64 id : ids)
        result << FakeTMDBSearch::row(id, title);
    return result;
}

QList<qint64> idsOf(const QList<TMDBSearchResult> &results)
{
    QList<qint64> ids;
    for (const TMDBSearchResult &row : results)
        ids << row.id;
    return ids;
}

TitleSearchState searchState(const QString &query, MediaType type, const QList<qint64> &results,
                             std::optional<int> season = {}, std::optional<int> episode = {})
{
    TitleSearchState state;
    state.normalizedQuery = query;
    state.workingInfo.title = query;
    state.workingInfo.mediaType = type;
    state.workingInfo.season = season;
    state.workingInfo.episode = episode;
    state.workingInfo.endEpisode = episode ? std::optional(*episode + 1) : std::nullopt;
    state.parsedInfo = state.workingInfo;
    state.results = rows(results);
    return state;
}

} // namespace

class TestSeriesWidening : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTMDBSearch> tmdb;
    std::unique_ptr<SeriesWidening> widening;

    TitleSearchState widen(const TitleSearchState &state)
    {
        return test::runTask(widening->widenSeriesResults(state));
    }

private slots:
    void init()
    {
        tmdb = std::make_unique<FakeTMDBSearch>();
        widening = std::make_unique<SeriesWidening>(tmdb->client());
    }
    void cleanup()
    {
        widening.reset();
        tmdb.reset();
    }
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void baseSeriesSearch_data()
    {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("answering"); // the base that finds rows 20, 30, 40
        QTest::addColumn<QStringList>("bases"); // the bases searched, in order
        QTest::addColumn<QList<qint64>>("results");
        QTest::newRow("a series title is never cut")
            << MediaType::series << u"a b c d e"_s << u"a b c d"_s << QStringList()
            << QList<qint64> {10, 20};
        QTest::newRow("two words are too few") << MediaType::anime << u"alpha beta"_s << u"alpha"_s
                                               << QStringList() << QList<qint64> {10, 20};
        QTest::newRow("three words: the first word last")
            << MediaType::anime << u"alpha beta gamma"_s << u"alpha"_s
            << QStringList {u"alpha beta"_s, u"alpha"_s} << QList<qint64> {10, 20, 30, 40};
        QTest::newRow("five words stop at the first answer")
            << MediaType::anime << u"alpha beta gamma delta epsilon"_s << u"alpha beta gamma"_s
            << QStringList {u"alpha beta gamma delta"_s, u"alpha beta gamma"_s}
            << QList<qint64> {10, 20, 30, 40};
        QTest::newRow("no answer at all")
            << MediaType::anime << u"alpha beta gamma delta epsilon"_s << u"alpha"_s
            << QStringList {u"alpha beta gamma delta"_s, u"alpha beta gamma"_s, u"alpha beta"_s}
            << QList<qint64> {10, 20};
    }
    void baseSeriesSearch()
    {
        QFETCH(MediaType, type);
        QFETCH(QString, query);
        QFETCH(QString, answering);
        QFETCH(QStringList, bases);
        QFETCH(QList<qint64>, results);
        tmdb->series[answering + u'|'] = rows({20, 30, 20, 40});
        const test::LogWatch log;
        const TitleSearchState widened = widen(searchState(query, type, {10, 20}));
        QCOMPARE(idsOf(widened.results), results);

        QStringList searched;
        QStringList announced;
        for (const QString &search : tmdb->searches()) {
            const QString title = search.section(u':', 1).section(u'|', 0, 0);
            if (searched.isEmpty() || searched.last() != title)
                searched << title;
        }
        for (const QString &base : bases)
            announced << u"[INFO] Detected multi-word title. Also searching for potential base "
                         u"series: '%1'"_s.arg(base);
        QCOMPARE(searched, bases);
        QCOMPARE(log.lines().filter(u"Detected multi-word title."_s), announced);
    }

    void filmFallbacks_data()
    {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<bool>("filmFound");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<bool>("seasonZeroLine");
        const QString filmSearch = u"movie:tale of stars|"_s;
        QTest::newRow("anime found as a film") << MediaType::anime << std::optional<int>() << true
                                               << QStringList {filmSearch} << false;
        QTest::newRow("special of an anime searched as a film twice")
            << MediaType::anime << std::optional<int>(0) << false
            << QStringList {filmSearch, filmSearch} << true;
        QTest::newRow("special of a series") << MediaType::series << std::optional<int>(0) << false
                                             << QStringList {filmSearch} << true;
        QTest::newRow("series episode never")
            << MediaType::series << std::optional<int>(1) << true << QStringList() << false;
    }
    void filmFallbacks()
    {
        QFETCH(MediaType, type);
        QFETCH(std::optional<int>, season);
        QFETCH(bool, filmFound);
        QFETCH(QStringList, searches);
        QFETCH(bool, seasonZeroLine);
        if (filmFound)
            tmdb->movies[u"tale of stars|"_s] = rows({7});
        const test::LogWatch log;
        const TitleSearchState widened = widen(searchState(u"tale of stars"_s, type, {}, season));
        QCOMPARE(tmdb->searches(), searches);
        QCOMPARE(idsOf(widened.results),
                 filmFound && !searches.isEmpty() ? QList<qint64> {7} : QList<qint64> {});
        QCOMPARE(log.lines().contains(u"[INFO] No series matches for Season 0 special 'tale of "
                                      u"stars'. Falling back to TMDB movie search."_s),
                 seasonZeroLine);
    }

    void specialBecomesFilm_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("seriesTitle");
        QTest::addColumn<QString>("filmTitle");
        QTest::addColumn<std::optional<int>>("episode");
        QTest::addColumn<bool>("switched");
        const std::optional<int> none;
        QTest::newRow("no episode: words decide, keywords do not")
            << u"alpha bravo"_s << u"Alpha Zulu"_s << u"Alpha Bravo: Special"_s << none << true;
        QTest::newRow("episode 9") << u"alpha bravo"_s << u"Alpha Zulu"_s << u"Alpha Bravo Night"_s
                                   << std::optional(9) << true;
        QTest::newRow("episode 9 of a recap film")
            << u"alpha bravo"_s << u"Alpha Zulu"_s << u"Alpha Bravo Recap"_s << std::optional(9)
            << false;
        QTest::newRow("a plural is no keyword")
            << u"alpha bravo"_s << u"Alpha Zulu"_s << u"Alpha Bravo Specials"_s << std::optional(9)
            << true;
        QTest::newRow("episode 10") << u"alpha bravo"_s << u"Alpha Zulu"_s << u"Alpha Bravo Night"_s
                                    << std::optional(10) << false;
        QTest::newRow("equal overlaps")
            << u"alpha bravo"_s << u"Alpha Bravo"_s << u"Alpha Bravo Night"_s << none << false;
        QTest::newRow("accents and case ignored")
            << u"elodie bravo"_s << u"Elodie Zulu"_s << u"ÉLODIE Bravo"_s << none << true;
    }
    void specialBecomesFilm()
    {
        QFETCH(QString, query);
        QFETCH(QString, seriesTitle);
        QFETCH(QString, filmTitle);
        QFETCH(std::optional<int>, episode);
        QFETCH(bool, switched);
        tmdb->movies[query + u'|'] = {FakeTMDBSearch::row(7, filmTitle),
                                      FakeTMDBSearch::row(8, u"Other"_s),
                                      FakeTMDBSearch::row(9, u"Third"_s)};
        TitleSearchState state = searchState(query, MediaType::series, {}, 0, episode);
        state.results = {FakeTMDBSearch::row(1, seriesTitle)};

        const test::LogWatch log;
        const TitleSearchState widened = widen(state);
        if (!switched) {
            QCOMPARE(widened, state);
            QVERIFY(log.lines().isEmpty());
            return;
        }
        QCOMPARE(idsOf(widened.results), (QList<qint64> {7, 8, 9}));
        ParsedInfo film = state.workingInfo;
        film.mediaType = MediaType::movie;
        film.season.reset();
        film.episode.reset();
        film.endEpisode.reset();
        QCOMPARE(widened.workingInfo, film);
        QCOMPARE(log.lines(),
                 QStringList {u"[INFO] SPECIAL/OVA override: Movie '%1' matches canonical title "
                              u"'%2' better than series '%3' (2 vs 1 word overlap). Switching "
                              u"to movie."_s.arg(filmTitle, query, seriesTitle)});
    }

    void failedSearchFailsTheStep()
    {
        tmdb->failing.insert(u"tv:alpha beta|"_s);
        const auto failure = test::failureOf<std::exception>(widening->widenSeriesResults(
            searchState(u"alpha beta gamma"_s, MediaType::anime, {1})));
        QVERIFY(failure);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestSeriesWidening)
#include "tst_serieswidening.moc"
