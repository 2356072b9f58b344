#include "SeriesDetails.h"
#include "renamer/scoring/TitleSignals.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

using Seasons = std::optional<QList<TMDB::TMDBTVDetails::Season>>;

namespace {

Seasons counted(const QList<std::pair<qint64, qint64>> &numbersAndCounts)
{
    return test::SeriesDetails().seasons(numbersAndCounts).details.seasons;
}

Seasons named(const QList<std::pair<qint64, QString>> &numbersAndNames)
{
    QList<TMDB::TMDBTVDetails::Season> list;
    for (const auto &[number, name] : numbersAndNames) {
        TMDB::TMDBTVDetails::Season season;
        season.seasonNumber = number;
        season.name = name;
        list.append(season);
    }
    return list;
}

} // namespace

class TestTitleSignals : public QObject
{
    Q_OBJECT

private slots:
    // Titles never match here, so only the episode signals speak.
    void episodeSignals_data()
    {
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<Seasons>("seasons");
        QTest::addColumn<QStringList>("lines");
        const QString notFlat101 = u"    - PENALTY: High episode number (101) but series doesn't "
                                   u"use flat numbering. New score: -99000."_s;
        QTest::newRow("episode 100 asks nothing")
            << qint64(100) << false << counted({{1, 10}}) << QStringList();
        QTest::newRow("episode 101, not flat, no seasons")
            << qint64(101) << false << Seasons() << QStringList {notFlat101};
        QTest::newRow("enough episodes, specials not counted")
            << qint64(120) << true << counted({{0, 10}, {1, 24}, {2, 100}})
            << QStringList {u"    - BONUS: Series has 124 episodes, can accommodate episode 120. "
                            u"New score: 501000."_s,
                            u"    - BONUS: High episode number (120) + series uses flat "
                            u"numbering. New score: 801000."_s};
        QTest::newRow("exactly half")
            << qint64(120) << true << counted({{1, 60}})
            << QStringList {u"    - BONUS: Series has 60 episodes (≥50% of 120). New score: "
                            u"201000."_s,
                            u"    - BONUS: High episode number (120) + series uses flat "
                            u"numbering. New score: 501000."_s};
        QTest::newRow("between a tenth and half")
            << qint64(120) << true << counted({{1, 30}})
            << QStringList {u"    - BONUS: High episode number (120) + series uses flat "
                            u"numbering. New score: 301000."_s};
        QTest::newRow("below a tenth")
            << qint64(120) << true << counted({{1, 11}})
            << QStringList {u"    - PENALTY: Series only has 11 episodes, far too few for episode "
                            u"120. New score: -799000."_s,
                            u"    - BONUS: High episode number (120) + series uses flat "
                            u"numbering. New score: -499000."_s};
        QTest::newRow("no counted regular season")
            << qint64(250) << false << counted({{0, 12}, {1, -1}})
            << QStringList {u"    - PENALTY: High episode number (250) but series doesn't use "
                            u"flat numbering. New score: -99000."_s};
    }

    void episodeSignals()
    {
        QFETCH(qint64, episode);
        QFETCH(bool, flat);
        QFETCH(Seasons, seasons);
        QFETCH(QStringList, lines);
        ScoreSheet sheet;
        sheet.score = 1000;
        applyTitleSignals(sheet, {false, episode, flat, seasons, u"Alpha"_s, u"Omega"_s});
        QCOMPARE(sheet.texts(), lines);
    }

    void titleAndArc_data()
    {
        QTest::addColumn<QString>("searchTitle");
        QTest::addColumn<QString>("candidateTitle");
        QTest::addColumn<Seasons>("seasons");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("exact, never partial too")
            << u"Bleach"_s << u"Bleach"_s << Seasons() << qint64(500000)
            << QStringList {u"    - BONUS: Exact title match. New score: 500000."_s};
        QTest::newRow("composed and decomposed accents are equal")
            << u"Pok\u00e9mon"_s << u"Poke\u0301mon"_s << Seasons() << qint64(500000)
            << QStringList {u"    - BONUS: Exact title match. New score: 500000."_s};
        QTest::newRow("three characters longer")
            << u"Bleach"_s << u"Bleach TV"_s << Seasons() << qint64(70000)
            << QStringList {u"    - BONUS: Partial title match. New score: 70000."_s};
        QTest::newRow("ten characters longer")
            << u"Bleach"_s << u"Bleach Thousands"_s << Seasons() << qint64(0) << QStringList();
        QTest::newRow("accent counts once")
            << u"Show"_s << u"Show e\u0301"_s << Seasons() << qint64(80000)
            << QStringList {u"    - BONUS: Partial title match. New score: 80000."_s};
        QTest::newRow("start cut inside a character")
            << u"Ab"_s << u"Ab\u0301c"_s << Seasons() << qint64(0) << QStringList();
        QTest::newRow("letter case differs")
            << u"bleach"_s << u"Bleach"_s << Seasons() << qint64(0) << QStringList();
        QTest::newRow("arc name of a later season, as TMDB writes it")
            << u"Bleach Thousand Year Blood War"_s << u"Bleach"_s
            << named({{0, u"Blood War"_s},
                      {1, u"Arrancar"_s},
                      {2, u"Thousand-Year Blood War"_s},
                      {3, u"Blood War"_s}})
            << qint64(250000)
            << QStringList {u"    - BONUS: Main series with matching arc/season name "
                            u"'Thousand-Year Blood War'. New score: 250000."_s};
        QTest::newRow("name only on the specials season")
            << u"Show Blood War"_s << u"Other"_s << named({{0, u"Blood War"_s}, {1, u"One"_s}})
            << qint64(0) << QStringList();
        QTest::newRow("a single season never counts")
            << u"Show Blood War"_s << u"Other"_s << named({{1, u"Blood War"_s}}) << qint64(0)
            << QStringList();
        QTest::newRow("name in other letter case")
            << u"Show Blood War"_s << u"Other"_s << named({{1, u"One"_s}, {2, u"blood war"_s}})
            << qint64(0) << QStringList();
    }

    void titleAndArc()
    {
        QFETCH(QString, searchTitle);
        QFETCH(QString, candidateTitle);
        QFETCH(Seasons, seasons);
        QFETCH(qint64, score);
        QFETCH(QStringList, lines);
        ScoreSheet sheet;
        applyTitleSignals(sheet, {false, 5, false, seasons, searchTitle, candidateTitle});
        QCOMPARE(sheet.texts(), lines);
        QCOMPARE(sheet.score, score);
    }

    // A remake still earns the title bonus; both are told, penalty first.
    void remakeThenTitle()
    {
        ScoreSheet sheet;
        sheet.score = 850;
        applyTitleSignals(sheet, {true, 5, false, Seasons(), u"Bleach"_s, u"Bleach"_s});
        QCOMPARE(sheet.texts(),
                 (QStringList {u"    - PENALTY: Detected remake/reboot. New score: -999150."_s,
                               u"    - BONUS: Exact title match. New score: -499150."_s}));
    }
};

QTEST_GUILESS_MAIN(TestTitleSignals)
#include "tst_titlesignals.moc"
