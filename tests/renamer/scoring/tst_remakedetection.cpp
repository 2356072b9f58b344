#include "SeriesDetails.h"
#include "renamer/scoring/RemakeDetection.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

using OptionalText = std::optional<QString>;

class TestRemakeDetection : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<OptionalText>("year");
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<QString>("searchTitle");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<bool>("remake");
        QTest::addColumn<QStringList>("lines");
        const QString title = u"Night Riders"_s;
        const OptionalText noYear;
        const auto passed = [](qint64 total, qint64 episode) {
            return u"    - ✅ Episode count check PASSED: Series has %1 episodes, sufficient for "
                   u"episode %2"_s.arg(QString::number(total), QString::number(episode));
        };
        const TMDB::TMDBTVDetails threeSeasons =
            test::SeriesDetails().seasons({{1, 20}, {2, 20}, {3, 10}});

        QTest::newRow("total 49 for episode 101")
            << title << noYear
            << TMDB::TMDBTVDetails(
                   test::SeriesDetails().seasons({{0, 30}, {1, 24}, {2, 25}, {3, -1}}))
            << title << qint64(101) << true
            << QStringList {u"    - 🚨 REMAKE DETECTED: Looking for episode 101 but series only "
                            u"has 49 episodes (needs at least 50)"_s};
        QTest::newRow("total 50 for episode 101")
            << title << noYear << threeSeasons << title << qint64(101) << false
            << QStringList {passed(50, 101)};
        QTest::newRow("passed count, then a recent start")
            << title << OptionalText(u"2021"_s)
            << TMDB::TMDBTVDetails(test::SeriesDetails().seasons({{1, 200}, {2, 200}, {3, 0}}))
            << title << qint64(150) << true
            << QStringList {passed(400, 150),
                            u"    - Remake detection: High episode count (150) but recent start "
                            u"year (2021) suggests remake/reboot"_s};
        QTest::newRow("year 2019 is not recent")
            << title << OptionalText(u"2019"_s)
            << TMDB::TMDBTVDetails(test::SeriesDetails().seasons({{1, 200}, {2, 200}, {3, 0}}))
            << title << qint64(150) << false << QStringList {passed(400, 150)};
        QTest::newRow("unreadable year") << title << OptionalText(u"N/A"_s) << TMDB::TMDBTVDetails()
                                         << title << qint64(300) << false << QStringList();
        QTest::newRow("recent year without seasons")
            << title << OptionalText(u"2023"_s) << TMDB::TMDBTVDetails() << title << qint64(300)
            << true
            << QStringList {u"    - Remake detection: High episode count (300) but recent start "
                            u"year (2023) suggests remake/reboot"_s};
        QTest::newRow("only specials: no count check, no few-seasons rule")
            << title << noYear << TMDB::TMDBTVDetails(test::SeriesDetails().seasons({{0, 12}}))
            << title << qint64(500) << false << QStringList();
        QTest::newRow("capitals, searched as written")
            << u"NIGHT RIDERS"_s << noYear << TMDB::TMDBTVDetails() << u"Night Riders"_s
            << qint64(5) << false << QStringList();
        QTest::newRow("capitals, searched with more before")
            << u"NIGHT RIDERS"_s << noYear << TMDB::TMDBTVDetails() << u"The Night Riders"_s
            << qint64(5) << true
            << QStringList {u"    - Remake detection: All-caps title 'NIGHT RIDERS' suggests "
                            u"live-action/remake"_s};
        QTest::newRow("capitals with dots the search lacks")
            << u"D.R.O.P. ZONE"_s << noYear << TMDB::TMDBTVDetails() << u"D R O P Zone"_s
            << qint64(5) << true
            << QStringList {u"    - Remake detection: All-caps title 'D.R.O.P. ZONE' suggests "
                            u"live-action/remake"_s};
        QTest::newRow("capitals, animation")
            << u"NIGHT RIDERS"_s << noYear << TMDB::TMDBTVDetails(test::SeriesDetails().animation())
            << u"The Night Riders"_s << qint64(5) << false << QStringList();
        QTest::newRow("too few letters") << u"7 B"_s << noYear << TMDB::TMDBTVDetails()
                                         << u"Other"_s << qint64(5) << false << QStringList();
        QTest::newRow("overview keyword in any case")
            << title << noYear
            << TMDB::TMDBTVDetails(test::SeriesDetails().overview(u"A Live-Action retelling."_s))
            << title << qint64(5) << true
            << QStringList {u"    - Remake detection: Overview contains remake/live-action "
                            u"keywords"_s};
        QTest::newRow("overview without a keyword")
            << title << noYear
            << TMDB::TMDBTVDetails(test::SeriesDetails().overview(u"The story, reimagined."_s))
            << title << qint64(5) << false << QStringList();
        QTest::newRow("two seasons for episode 51")
            << title << noYear
            << TMDB::TMDBTVDetails(test::SeriesDetails().seasons({{1, 40}, {2, 40}})) << title
            << qint64(51) << true
            << QStringList {u"    - Remake detection: Only 2 season(s) for high episode request "
                            u"(51) suggests remake"_s};
        QTest::newRow("one season for episode 50")
            << title << noYear << TMDB::TMDBTVDetails(test::SeriesDetails().seasons({{1, 40}}))
            << title << qint64(50) << false << QStringList();
    }

    void verdict()
    {
        QFETCH(QString, title);
        QFETCH(OptionalText, year);
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(QString, searchTitle);
        QFETCH(qint64, episode);
        QFETCH(bool, remake);
        QFETCH(QStringList, lines);
        TMDBSearchResult candidate;
        candidate.title = title;
        candidate.year = year;
        ScoreSheet sheet;
        QCOMPARE(isRemakeCandidate(sheet, candidate, details, searchTitle, episode), remake);
        QCOMPARE(sheet.texts(), lines);
        QCOMPARE(sheet.score, 0);
    }

    // The count check is told at info level, so it shows at the default log level.
    void countCheckIsInfo()
    {
        TMDBSearchResult candidate;
        candidate.title = u"Show"_s;
        ScoreSheet sheet;
        isRemakeCandidate(sheet, candidate, test::SeriesDetails().seasons({{1, 10}}), u"Show"_s,
                          101);
        QCOMPARE(sheet.lines.size(), 1);
        QCOMPARE(sheet.lines.first().level, LogLevel::info);
    }
};

QTEST_GUILESS_MAIN(TestRemakeDetection)
#include "tst_remakedetection.moc"
