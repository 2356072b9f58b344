#include "arr/SonarrTitles.h"
#include "core/models/TMDBError.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

TMDB::TMDBTVDetails japaneseAnimation()
{
    TMDB::TMDBTVDetails details;
    details.genres = QList<TMDB::TMDBTVDetails::Genre> {{16, u"Animation"_s}};
    details.originCountry = QList<QString> {u"JP"_s};
    return details;
}

} // namespace

class SonarrTitlesTest : public QObject
{
    Q_OBJECT

private slots:
    void titleMatches_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("matches");

        QTest::newRow("year added") << u"Night Harbor"_s << u"Night Harbor (2019)"_s << true;
        QTest::newRow("short word inside a longer title") << u"Echo"_s << u"Echo Valley"_s << false;
        QTest::newRow("same words reordered")
            << u"Silver Forest Chronicles"_s << u"Chronicles of the Silver Forest"_s << true;
        QTest::newRow("punctuation and case")
            << u"Star Trek: Discovery"_s << u"star trek discovery"_s << true;
        QTest::newRow("country added") << u"The Office"_s << u"The Office (US)"_s << true;
        QTest::newRow("one short word in a long title")
            << u"Lost"_s << u"Lost in Space: The Complete Saga"_s << false;
        QTest::newRow("two significant words contained")
            << u"Silver Forest"_s << u"The Long Silver Forest Chronicles of Old"_s << true;
        QTest::newRow("one shared word only")
            << u"Harbor Lights"_s << u"Harbor Nights Again"_s << false;
        QTest::newRow("one letter in twelve") << u"Night Harbor"_s << u"Night Harbar"_s << true;
        QTest::newRow("apostrophe and dots") << u"Grey's.Anatomy"_s << u"greys anatomy"_s << true;
        QTest::newRow("one accent in four") << u"Kōri"_s << u"Kori"_s << true;
        QTest::newRow("one significant word in a longer title")
            << u"Warden"_s << u"The Warden Returns"_s << false;
        QTest::newRow("expected title the longer one") << u"The Warden"_s << u"Warden"_s << true;
        QTest::newRow("hyphen as a blank") << u"Velvet-Sky"_s << u"Velvet Sky"_s << true;
        QTest::newRow("empty titles") << QString() << QString() << false;
        QTest::newRow("title of punctuation only") << u"..."_s << u"..."_s << false;
    }

    void titleMatches()
    {
        QFETCH(QString, expected);
        QFETCH(QString, candidate);
        QFETCH(bool, matches);
        QCOMPARE(sonarrtitles::titleMatches(expected, candidate), matches);
    }

    void normalizedTitleHalvesPairsOfSpacesOnce()
    {
        QCOMPARE(sonarrtitles::normalizedTitle(u" A - B:  \"C\"   D "_s), u"a  b c  d"_s);
    }

    void lookupMatchesByIdOrAnyTitle()
    {
        SonarrSeriesLookup candidate;
        candidate.tmdbId = 42;
        candidate.title = u"Something Else Entirely"_s;
        QVERIFY(sonarrtitles::lookupMatches(u"Night Harbor"_s, 42, candidate));
        QVERIFY(!sonarrtitles::lookupMatches(u"Night Harbor"_s, 7, candidate));
        candidate.alternateTitles =
            QList<SonarrAlternateTitle> {{u"Other"_s, {}}, {u"Night Harbor (2019)"_s, {}}};
        QVERIFY(sonarrtitles::lookupMatches(u"Night Harbor"_s, 7, candidate));
    }

    void animeDetection()
    {
        int requests = 0;
        QString language;
        const auto reader = [&](TMDB::TMDBTVDetails details) -> sonarrtitles::TVDetailsReader {
            return [&requests, &language,
                    details](qint64, QString asked) -> QCoro::Task<TMDB::TMDBTVDetails> {
                ++requests;
                language = asked;
                co_return details;
            };
        };
        QCOMPARE(test::runTask(sonarrtitles::isAnimeSeries(0, reader(japaneseAnimation()))), false);
        QCOMPARE(requests, 0);

        const test::LogWatch watch;
        QCOMPARE(test::runTask(sonarrtitles::isAnimeSeries(12, reader(japaneseAnimation()))), true);
        QCOMPARE(language, u"en-US"_s);
        QCOMPARE(test::runTask(sonarrtitles::isAnimeSeries(13, reader(TMDB::TMDBTVDetails()))),
                 false);
        const sonarrtitles::TVDetailsReader failing =
            [](qint64, QString) -> QCoro::Task<TMDB::TMDBTVDetails> {
            throw TMDB::TMDBError::requestFailed(503);
            co_return TMDB::TMDBTVDetails();
        };
        QCOMPARE(test::runTask(sonarrtitles::isAnimeSeries(14, failing)), false);
        // The classification line is a debug line, below the logger's default level.
        const QStringList lines = watch.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(u"[WARNING] Anime detection failed for TMDb ID 14: "_s),
                 qPrintable(lines[0]));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::SonarrTitlesTest)
#include "tst_sonarrtitles.moc"
