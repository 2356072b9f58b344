#include "FakeTMDBSearch.h"
#include "core/models/TMDBError.h"
#include "platform/Http.h"
#include "renamer/search/YearFilteredSearch.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)
using SearchAnswers = QHash<QString, QList<kivora::TMDBSearchResult>>;
Q_DECLARE_METATYPE(SearchAnswers)

using namespace kivora;
using namespace Qt::Literals::StringLiterals;
using test::FakeTMDBSearch;

class TestYearFilteredSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTMDBSearch> tmdb;
    std::unique_ptr<YearFilteredSearch> search;

    static QStringList titles(const QList<TMDBSearchResult> &rows)
    {
        QStringList out;
        for (const TMDBSearchResult &row : rows)
            out << row.title + u' ' + row.year.value_or(u"-"_s);
        return out;
    }

    static QStringList infoLines(const QStringList &lines)
    {
        return lines.filter(QRegularExpression(u"^\\[INFO\\] "_s))
            .replaceInStrings(u"[INFO] "_s, QString());
    }

private slots:
    void init()
    {
        tmdb = std::make_unique<FakeTMDBSearch>();
        search = std::make_unique<YearFilteredSearch>(tmdb->client());
    }
    void cleanup()
    {
        search.reset();
        tmdb.reset();
    }
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void movieYearFallbacks_data()
    {
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<QString>("foundUnder"); // the "title|year" key that has a film
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("found for the year after")
            << std::optional(u"2010"_s) << u"T|2011"_s
            << QStringList {u"movie:T|2010"_s, u"movie:T|2009"_s, u"movie:T|2011"_s}
            << QStringList {u"Initial TMDB movie search for 'T' (Year: 2010) returned no "
                            u"results. Retrying with year 2009."_s,
                            u"Retrying movie search for 'T' with year 2011."_s};
        QTest::newRow("found for the year itself")
            << std::optional(u"2010"_s) << u"T|2010"_s << QStringList {u"movie:T|2010"_s}
            << QStringList {};
        QTest::newRow("nothing for any year")
            << std::optional(u"+2010"_s) << u"T|none"_s
            << QStringList {u"movie:T|+2010"_s, u"movie:T|2009"_s, u"movie:T|2011"_s, u"movie:T|"_s}
            << QStringList {u"Initial TMDB movie search for 'T' (Year: +2010) returned no "
                            u"results. Retrying with year 2009."_s,
                            u"Retrying movie search for 'T' with year 2011."_s,
                            u"All year-based movie searches failed for 'T'. Retrying without "
                            u"year."_s};
        QTest::newRow("year that is no number")
            << std::optional(u"2010a"_s) << u"T|"_s
            << QStringList {u"movie:T|2010a"_s, u"movie:T|"_s}
            << QStringList {u"All year-based movie searches failed for 'T'. Retrying without "
                            u"year."_s};
        QTest::newRow("empty year asks the same twice")
            << std::optional(QString()) << u"T|none"_s << QStringList {u"movie:T|"_s, u"movie:T|"_s}
            << QStringList {u"All year-based movie searches failed for 'T'. Retrying without "
                            u"year."_s};
        QTest::newRow("no year asks once") << std::optional<QString>() << u"T|none"_s
                                           << QStringList {u"movie:T|"_s} << QStringList {};
    }

    void movieYearFallbacks()
    {
        QFETCH(std::optional<QString>, year);
        QFETCH(QString, foundUnder);
        QFETCH(QStringList, searches);
        QFETCH(QStringList, lines);

        tmdb->movies[foundUnder] = {FakeTMDBSearch::row(1, u"T"_s, u"2011"_s)};
        const test::LogWatch log;
        const QList<TMDBSearchResult> found = test::runTask(search->searchTMDBMovie(u"T"_s, year));
        QCOMPARE(tmdb->searches(), searches);
        QCOMPARE(infoLines(log.lines()), lines);
        QCOMPARE(found.size(), foundUnder.endsWith(u"none"_s) ? 0 : 1);
    }

    void moviesOrderedByYearProximity_data()
    {
        QTest::addColumn<QString>("foundUnder");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("expected");

        // Nearest year first, then more votes; a film without a year counts as year 0.
        const QStringList byProximity {u"A 2000"_s, u"B 2000"_s, u"C 1999"_s, u"D 2001"_s,
                                       u"E -"_s};
        QTest::newRow("year-filtered answer") << u"T|2000"_s << u"2000"_s << byProximity;
        QTest::newRow("answer without year keeps the caller's target")
            << u"T|"_s << u"2000"_s << byProximity;
        QTest::newRow("year that is no number keeps TMDB's order")
            << u"T|"_s << u"y2k"_s
            << QStringList {u"D 2001"_s, u"E -"_s, u"C 1999"_s, u"B 2000"_s, u"A 2000"_s};
    }

    void moviesOrderedByYearProximity()
    {
        QFETCH(QString, foundUnder);
        QFETCH(QString, year);
        QFETCH(QStringList, expected);

        tmdb->movies[foundUnder] = {FakeTMDBSearch::row(1, u"D"_s, u"2001"_s, 10),
                                    FakeTMDBSearch::row(2, u"E"_s, {}, 90),
                                    FakeTMDBSearch::row(3, u"C"_s, u"1999"_s, 20),
                                    FakeTMDBSearch::row(4, u"B"_s, u"2000"_s, 5),
                                    FakeTMDBSearch::row(5, u"A"_s, u"2000"_s, 50)};
        QCOMPARE(titles(test::runTask(search->searchTMDBMovie(u"T"_s, year))), expected);
    }

    void seriesFallbacks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<SearchAnswers>("answers");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<qint64>>("ids");

        const auto row = &FakeTMDBSearch::row;

        QTest::newRow("close match with the year stands")
            << u"Ravel's Agents of F.O.R.G.E."_s << std::optional(u"2013"_s)
            << SearchAnswers {{u"Ravel's Agents of F.O.R.G.E.|2013"_s,
                               {row(7, u"Ravels Agents of FORGE"_s, {}, 0)}}}
            << QStringList {u"tv:Ravel's Agents of F.O.R.G.E.|2013"_s} << QStringList {}
            << QList<qint64> {7};
        QTest::newRow("roman numeral base query, close by containment")
            << u"Ironvale III"_s << std::optional(u"2018"_s)
            << SearchAnswers {{u"Ironvale|2018"_s, {row(3, u"Ironvale"_s, {}, 0)}}}
            << QStringList {u"tv:Ironvale III|2018"_s, u"tv:Ironvale|2018"_s}
            << QStringList {u"Initial series search failed. Found Roman numeral for season 3. "
                            u"Retrying with base query 'Ironvale'."_s}
            << QList<qint64> {3};
        QTest::newRow("no close title merges the unfiltered answer first")
            << u"The Show"_s << std::optional(u"2015"_s)
            << SearchAnswers {{u"The Show|2015"_s,
                               {row(1, u"Another Thing"_s, {}, 0), row(2, u"Other"_s, {}, 0)}},
                              {u"The Show|"_s,
                               {row(2, u"Other"_s, {}, 0), row(5, u"The Show"_s, {}, 0),
                                row(5, u"The Show"_s, {}, 0)}}}
            << QStringList {u"tv:The Show|2015"_s, u"tv:The Show|"_s}
            << QStringList {u"Year-filtered results for 'The Show' have no close title match. "
                            u"Retrying without year."_s}
            << QList<qint64> {2, 5, 5, 1};
        QTest::newRow("no close title and nothing unfiltered keeps the filtered answer")
            << u"The Show"_s << std::optional(u"2015"_s)
            << SearchAnswers {{u"The Show|2015"_s, {row(1, u"Another Thing"_s, {}, 0)}}}
            << QStringList {u"tv:The Show|2015"_s, u"tv:The Show|"_s}
            << QStringList {u"Year-filtered results for 'The Show' have no close title match. "
                            u"Retrying without year."_s}
            << QList<qint64> {1};
        QTest::newRow("neighbouring years after the unfiltered search")
            << u"Show"_s << std::optional(u"2015"_s)
            << SearchAnswers {{u"Show|2016"_s, {row(4, u"Show"_s, {}, 0)}}}
            << QStringList {u"tv:Show|2015"_s, u"tv:Show|"_s, u"tv:Show|2014"_s, u"tv:Show|2016"_s}
            << QStringList {u"Initial TMDB series search for 'Show' (Year: 2015) returned no "
                            u"results. Retrying without year."_s,
                            u"Retrying series search for 'Show' with year 2014."_s,
                            u"Retrying series search for 'Show' with year 2016."_s}
            << QList<qint64> {4};
        QTest::newRow("no year asks the same twice")
            << u"Show"_s << std::optional<QString>() << SearchAnswers {}
            << QStringList {u"tv:Show|"_s, u"tv:Show|"_s}
            << QStringList {u"Initial TMDB series search for 'Show' (Year: any) returned no "
                            u"results. Retrying without year."_s}
            << QList<qint64> {};
    }

    void seriesFallbacks()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, year);
        QFETCH(SearchAnswers, answers);
        QFETCH(QStringList, searches);
        QFETCH(QStringList, lines);
        QFETCH(QList<qint64>, ids);

        tmdb->series = answers;
        const test::LogWatch log;
        const QList<TMDBSearchResult> found = test::runTask(search->searchTMDBSeries(title, year));
        QCOMPARE(tmdb->searches(), searches);
        QCOMPARE(infoLines(log.lines()), lines);
        QList<qint64> foundIds;
        for (const TMDBSearchResult &row : found)
            foundIds << row.id;
        QCOMPARE(foundIds, ids);
    }

    void failedSearchEndsTheCall_data()
    {
        QTest::addColumn<bool>("film");
        QTest::newRow("film") << true;
        QTest::newRow("series") << false;
    }

    void failedSearchEndsTheCall()
    {
        QFETCH(bool, film);
        tmdb->failing = {film ? u"movie:T|2009"_s : u"tv:T|"_s};
        if (film)
            QVERIFY(test::failureOf<TMDB::TMDBError>(search->searchTMDBMovie(u"T"_s, u"2010"_s)));
        else
            QVERIFY(test::failureOf<TMDB::TMDBError>(search->searchTMDBSeries(u"T"_s, u"2010"_s)));
        QCOMPARE(tmdb->searches().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestYearFilteredSearch)
#include "tst_yearfilteredsearch.moc"
