#include "core/models/TMDBSearchResult.h"

#include <QSet>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

using OptionalText = std::optional<QString>;
using OptionalYear = std::optional<qint64>;

namespace {

TMDBSearchResult row(qint64 id, const QString &title, const OptionalText &year)
{
    TMDBSearchResult result;
    result.id = id;
    result.title = title;
    result.year = year;
    return result;
}

} // namespace

class TestTMDBSearchResult : public QObject
{
    Q_OBJECT

private slots:
    void kindNames()
    {
        TMDBSearchResult series = row(1399, u"Game of Thrones"_s, u"2011"_s);
        series.kind = TMDBMediaKind::series;
        const TMDBSearchResult film = row(603, u"The Matrix"_s, u"1999"_s);
        QCOMPARE(series.itemKey(), u"series-1399"_s);
        QCOMPARE(film.itemKey(), u"movie-603"_s);
        QCOMPARE(series.tmdbType(), u"tv"_s);
        QCOMPARE(film.tmdbType(), u"movie"_s);
        QCOMPARE(series.symbolName(), u"tv"_s);
        QCOMPARE(film.symbolName(), u"film"_s);
    }

    void isUpcoming_data()
    {
        QTest::addColumn<OptionalText>("releaseDate");
        QTest::addColumn<bool>("expected");

        QTest::newRow("absent") << OptionalText() << true;
        QTest::newRow("empty") << OptionalText(u""_s) << true;
        QTest::newRow("month 13") << OptionalText(u"2026-13-01"_s) << true;
        QTest::newRow("past") << OptionalText(u"2026-03-04"_s) << false;
        QTest::newRow("today") << OptionalText(u"2026-03-05"_s) << false;
        QTest::newRow("tomorrow") << OptionalText(u"2026-03-06"_s) << true;
    }

    void isUpcoming()
    {
        QFETCH(OptionalText, releaseDate);
        QFETCH(bool, expected);
        TMDBSearchResult result = row(1, u"T"_s, std::nullopt);
        result.releaseDate = releaseDate;
        const QDateTime now(QDate(2026, 3, 5), QTime(0, 0, 1), Qt::UTC);
        QCOMPARE(result.isUpcoming(now), expected);
    }

    void earlierYear_data()
    {
        QTest::addColumn<OptionalText>("year");
        QTest::addColumn<OptionalYear>("candidate");
        QTest::addColumn<OptionalText>("expected");

        QTest::newRow("earlier candidate")
            << OptionalText(u"2019"_s) << OptionalYear(2017) << OptionalText(u"2017"_s);
        QTest::newRow("same year")
            << OptionalText(u"2019"_s) << OptionalYear(2019) << OptionalText(u"2019"_s);
        QTest::newRow("later candidate")
            << OptionalText(u"2019"_s) << OptionalYear(2021) << OptionalText(u"2019"_s);
        QTest::newRow("candidate too early")
            << OptionalText(u"2019"_s) << OptionalYear(1700) << OptionalText(u"2019"_s);
        QTest::newRow("candidate too late")
            << OptionalText(u"2019"_s) << OptionalYear(2300) << OptionalText(u"2019"_s);
        QTest::newRow("first possible year")
            << OptionalText(u"2019"_s) << OptionalYear(1888) << OptionalText(u"1888"_s);
        QTest::newRow("no candidate")
            << OptionalText(u"2019"_s) << OptionalYear() << OptionalText(u"2019"_s);
        QTest::newRow("absent year stays absent")
            << OptionalText() << OptionalYear(2017) << OptionalText();
        QTest::newRow("empty year stays empty")
            << OptionalText(u""_s) << OptionalYear(2017) << OptionalText(u""_s);
        QTest::newRow("not a number")
            << OptionalText(u"TBA"_s) << OptionalYear(2017) << OptionalText(u"TBA"_s);
        QTest::newRow("signed year")
            << OptionalText(u"+2019"_s) << OptionalYear(2017) << OptionalText(u"2017"_s);
    }

    void earlierYear()
    {
        QFETCH(OptionalText, year);
        QFETCH(OptionalYear, candidate);
        QFETCH(OptionalText, expected);
        QCOMPARE(TMDBSearchResult::earlierYear(year, candidate), expected);
    }

    void bestMatch_data()
    {
        QTest::addColumn<QList<TMDBSearchResult>>("rows");
        QTest::addColumn<QString>("title");
        QTest::addColumn<OptionalYear>("year");
        QTest::addColumn<qint64>("expectedId");

        const QList<TMDBSearchResult> dunes {row(1, u"Dune"_s, u"2021"_s),
                                             row(2, u"Dune"_s, u"1984"_s)};
        QTest::newRow("year picks the pool")
            << dunes << u"Dune"_s << OptionalYear(1984) << qint64(2);
        QTest::newRow("unknown year uses all rows")
            << dunes << u"Dune"_s << OptionalYear(2000) << qint64(1);
        QTest::newRow("no year") << dunes << u"Dune"_s << OptionalYear() << qint64(1);
        QTest::newRow("trailing year and case ignored")
            << QList {row(1, u"Other"_s, {}), row(2, u"Solaris (1972)"_s, {}),
                      row(3, u"Solaris"_s, {})}
            << u"solaris"_s << OptionalYear() << qint64(2);
        QTest::newRow("accents and punctuation ignored")
            << QList {row(1, u"Other"_s, {}), row(2, u"  AMÉLIE:  le film "_s, {})}
            << u"amelie le-film"_s << OptionalYear() << qint64(2);
        QTest::newRow("no title match: first row of the year")
            << QList {row(1, u"A"_s, u"2020"_s), row(2, u"B"_s, u"2021"_s),
                      row(3, u"C"_s, u"2021"_s)}
            << u"Z"_s << OptionalYear(2021) << qint64(2);
        QTest::newRow("title match outside the year pool is ignored")
            << QList {row(1, u"Z"_s, u"2020"_s), row(2, u"B"_s, u"2021"_s)} << u"Z"_s
            << OptionalYear(2021) << qint64(2);
        QTest::newRow("unreadable years left out of the pool")
            << QList {row(1, u"X"_s, u"TBA"_s), row(2, u"X"_s, {}), row(3, u"Y"_s, u"2021"_s)}
            << u"X"_s << OptionalYear(2021) << qint64(3);
    }

    void bestMatch()
    {
        QFETCH(QList<TMDBSearchResult>, rows);
        QFETCH(QString, title);
        QFETCH(OptionalYear, year);
        QFETCH(qint64, expectedId);
        const std::optional<TMDBSearchResult> found =
            TMDBSearchResult::bestMatch(rows, title, year);
        QVERIFY(found);
        QCOMPARE(found->id, expectedId);
    }

    void bestMatchOfNothingIsNothing()
    {
        QVERIFY(!TMDBSearchResult::bestMatch({}, u"Dune"_s, 2021));
    }

    void jsonRoundTripLeavesAbsentFieldsOut()
    {
        TMDBSearchResult series = row(1399, u"Game of Thrones"_s, u"2011"_s);
        series.kind = TMDBMediaKind::series;
        series.voteCount = 20000;
        series.certification = u"TV-MA"_s;
        const QByteArray encoded = json::encode(series);
        QVERIFY(encoded.contains(R"("kind":"series")"));
        QVERIFY(!encoded.contains("null"));
        QVERIFY(!encoded.contains("posterPath"));
        QCOMPARE(json::decode<TMDBSearchResult>(encoded), series);

        TMDBSearchResult other = series;
        other.certification = u"TV-14"_s;
        QVERIFY(other != series);
        QCOMPARE(QSet<TMDBSearchResult>({series, other, series}).size(), 2);
    }

    void decodeRejects_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("unknown kind")
            << QByteArray(R"({"id":1,"title":"T","voteCount":0,"kind":"tv"})");
        QTest::newRow("missing vote count") << QByteArray(R"({"id":1,"title":"T","kind":"movie"})");
    }

    void decodeRejects()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(json::DecodingError, (void)json::decode<TMDBSearchResult>(body));
    }
};

QTEST_GUILESS_MAIN(TestTMDBSearchResult)
#include "tst_tmdbsearchresult.moc"
