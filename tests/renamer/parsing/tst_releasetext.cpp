#include "core/models/TMDBDetails.h"
#include "renamer/RenamerError.h"
#include "renamer/parsing/ReleaseText.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

class TestReleaseText : public QObject
{
    Q_OBJECT

private slots:
    void releaseGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;

        QTest::newRow("leading bracket, trimmed")
            << u"[ SubsPlease ] Show - 01 (1080p).mkv"_s << std::optional(u"SubsPlease"_s);
        QTest::newRow("bracket of 30 characters")
            << u"[%1] Show - 01.mkv"_s.arg(QString(30, u'a')) << std::optional(QString(30, u'a'));
        QTest::newRow("bracket over 30 falls to the dash forms")
            << u"[%1] Show - 01-GRP.mkv"_s.arg(QString(31, u'a')) << std::optional(u"GRP"_s);
        QTest::newRow("bracket counts characters, not units")
            << u"[%1] Show.mkv"_s.arg(u"e\u0301"_s.repeated(20))
            << std::optional(u"e\u0301"_s.repeated(20));
        QTest::newRow("empty bracket") << u"[ ] Show-NTb.mkv"_s << std::optional(u"NTb"_s);
        QTest::newRow("trailing group keeps its case")
            << u"Show.S01E02.1080p.WEB-DL-NTb.mkv"_s << std::optional(u"NTb"_s);
        QTest::newRow("trailing codec tag is no group") << u"Show.S01E02.1080p-x265.mkv"_s << none;
        QTest::newRow("trailing tag in capitals") << u"Show.S01E02-1080P.mkv"_s << none;
        QTest::newRow("leading prefix even when it is a tag")
            << u"x265-Show.S01E02-1080p.mkv"_s << std::optional(u"x265"_s);
        QTest::newRow("one-character trailing group") << u"Show.S01E02-X.mkv"_s << none;
        QTest::newRow("21-character trailing group")
            << u"Show.S01E02-%1.mkv"_s.arg(QString(21, u'g')) << none;
        QTest::newRow("20-character trailing group")
            << u"Show.S01E02-%1.mkv"_s.arg(QString(20, u'g')) << std::optional(QString(20, u'g'));
        QTest::newRow("the extension goes first") << u"Show.S01E02-GRP"_s << none;
        QTest::newRow("nothing") << u"Show.S01E02.1080p.mkv"_s << none;
    }

    void releaseGroup()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(kivora::releaseGroup(name), expected);
    }

    void romanNumeralSeason_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("expected");

        QTest::newRow("trailing numeral") << u"Show II"_s << std::optional(2);
        QTest::newRow("trailing numeral in lower case") << u"Show iv  "_s << std::optional(4);
        QTest::newRow("lower-case lone i") << u"Show i"_s << std::optional<int>();
        QTest::newRow("numeral after Season") << u"Show Season III - 05"_s << std::optional(3);
        QTest::newRow("numeral in a bracket") << u"Show [VI] 05"_s << std::optional(6);
        QTest::newRow("lower-case numeral inside is ignored")
            << u"Show part iii 05"_s << std::optional<int>();
        QTest::newRow("the later of two numerals")
            << u"Book II The Show Part V - 01"_s << std::optional(5);
        QTest::newRow("numeral glued to a word") << u"ShowIII 05"_s << std::optional<int>();
        QTest::newRow("no numeral") << u"Show 05"_s << std::optional<int>();
    }

    void romanNumeralSeason()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(kivora::romanNumeralSeason(text), expected);
    }

    void editDistance_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");

        QTest::newRow("same") << u"arc"_s << u"arc"_s << 0;
        QTest::newRow("case counts") << u"Arc"_s << u"arc"_s << 1;
        QTest::newRow("classic") << u"kitten"_s << u"sitting"_s << 3;
        QTest::newRow("empty") << QString() << u"abc"_s << 3;
        QTest::newRow("accented letter is one character") << u"cafe\u0301"_s << u"cafe"_s << 1;
    }

    void editDistance()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(kivora::editDistance(a, b), expected);
    }

    void isAcronym_data()
    {
        QTest::addColumn<QString>("acronym");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("expected");

        QTest::newRow("initials") << u"fmab"_s << u"Full Metal Alchemist Brotherhood"_s << true;
        QTest::newRow("stop words give no initials") << u"AT"_s << u"Attack on the Titan"_s << true;
        QTest::newRow("dashes split words") << u"KNYK"_s << u"Kimetsu–no Yaiba-Kaiju"_s << true;
        QTest::newRow("contained in longer initials")
            << u"MA"_s << u"Full Metal Alchemist"_s << true;
        QTest::newRow("three letters, one slip") << u"ABD"_s << u"Alpha Beta Gamma"_s << false;
        QTest::newRow("four letters, one slip") << u"ABGE"_s << u"Alpha Beta Gamma Delta"_s << true;
        QTest::newRow("four letters, two slips")
            << u"AXCE"_s << u"Alpha Beta Gamma Delta"_s << false;
        QTest::newRow("one-letter words give no initials") << u"AB"_s << u"A X Beta"_s << false;
        QTest::newRow("too long") << u"ABCDEFG"_s << u"A B C D E F G"_s << false;
        QTest::newRow("fewer words than letters") << u"ABC"_s << u"Alpha Beta"_s << false;
    }

    void isAcronym()
    {
        QFETCH(QString, acronym);
        QFETCH(QString, phrase);
        QFETCH(bool, expected);
        QCOMPARE(kivora::isAcronym(acronym, phrase), expected);
    }

    void significantWords()
    {
        QCOMPARE(kivora::significantWords(u"The Arc of the Sea-King: Chapter 12, sea KING!"_s),
                 (QStringList {u"sea"_s, u"king"_s, u"sea"_s, u"king"_s}));
        QCOMPARE(kivora::significantWords(u"Ōkami to Kōshinryō"_s),
                 (QStringList {u"ōkami"_s, u"kōshinryō"_s}));
    }

    void searchResultOfSeries()
    {
        TMDB::TMDBTVDetails details;
        details.id = 1396;
        details.name = u"Kestrel Bay"_s;
        details.firstAirDate = u"2008-01-20"_s;
        details.posterPath = u"/poster.jpg"_s;
        details.backdropPath = u"/backdrop.jpg"_s;
        details.overview = u"A teacher turns."_s;
        details.voteCount = 1200;
        details.originalLanguage = u"en"_s;

        TMDBSearchResult expected;
        expected.id = 1396;
        expected.title = u"Kestrel Bay"_s;
        expected.year = u"2008"_s;
        expected.posterPath = u"/poster.jpg"_s;
        expected.overview = u"A teacher turns."_s;
        expected.voteCount = 1200;
        expected.kind = TMDBMediaKind::series;
        expected.originalLanguage = u"en"_s;
        // The backdrop, release date and certification are not carried over.
        QCOMPARE(kivora::searchResult(details, true), expected);
    }

    void searchResultOfFilm()
    {
        TMDB::TMDBMovieDetails details;
        details.id = 603;
        details.title = u"Zephyr"_s;
        details.releaseDate = u"1999-03-30"_s;
        details.backdropPath = u"/backdrop.jpg"_s;

        TMDBSearchResult expected;
        expected.id = 603;
        expected.title = u"Zephyr"_s;
        expected.year = u"1999"_s;
        expected.voteCount = 0; // unknown counts as none
        expected.kind = TMDBMediaKind::movie;
        QCOMPARE(kivora::searchResult(details, false), expected);
    }

    void searchResultYear_data()
    {
        QTest::addColumn<std::optional<QString>>("date");
        QTest::addColumn<std::optional<QString>>("year");

        QTest::newRow("full date") << std::optional(u"2021-10-01"_s) << std::optional(u"2021"_s);
        QTest::newRow("short date") << std::optional(u"20"_s) << std::optional(u"20"_s);
        QTest::newRow("empty date gives an empty year")
            << std::optional(QString()) << std::optional(QString());
        QTest::newRow("no date, no year") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("characters, not units")
            << std::optional(u"2𝟘𝟚1-05"_s) << std::optional(u"2𝟘𝟚1"_s);
    }

    void searchResultYear()
    {
        QFETCH(std::optional<QString>, date);
        QFETCH(std::optional<QString>, year);
        TMDB::TMDBMovieDetails film;
        film.releaseDate = date;
        TMDB::TMDBTVDetails series;
        series.firstAirDate = date;
        QCOMPARE(kivora::searchResult(film, false).year, year);
        QCOMPARE(kivora::searchResult(series, true).year, year);
    }

    void searchResultOfTheWrongKind_data()
    {
        QTest::addColumn<bool>("isSeries");
        QTest::addColumn<QString>("description");

        QTest::newRow("film details where a series is expected")
            << true << u"File not processable: Expected TMDBTVDetails"_s;
        QTest::newRow("series details where a film is expected")
            << false << u"File not processable: Expected TMDBMovieDetails"_s;
    }

    void searchResultOfTheWrongKind()
    {
        QFETCH(bool, isSeries);
        QFETCH(QString, description);
        const TMDBDetails details =
            isSeries ? TMDBDetails(TMDB::TMDBMovieDetails()) : TMDBDetails(TMDB::TMDBTVDetails());
        try {
            kivora::searchResult(details, isSeries);
            QFAIL("no error thrown");
        } catch (const RenamerError &error) {
            QCOMPARE(error.errorCase(), RenamerError::Case::fileNotProcessable);
            QCOMPARE(error.errorDescription(), description);
            QCOMPARE(QString::fromUtf8(error.what()), description);
        }
    }
};

QTEST_GUILESS_MAIN(TestReleaseText)
#include "tst_releasetext.moc"
