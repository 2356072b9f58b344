#include "renamer/choice/ChoiceMeasures.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

TMDB::TMDBAlternativeTitles alternatives(const QList<std::optional<QString>> &titles)
{
    TMDB::TMDBAlternativeTitles list;
    list.results.emplace();
    for (const std::optional<QString> &title : titles) {
        TMDB::AlternativeTitle alternative;
        alternative.title = title;
        list.results->append(alternative);
    }
    return list;
}

} // namespace

class TestChoiceMeasures : public QObject
{
    Q_OBJECT

private slots:
    void alphanumericKeyDropsWhatIsNotAscii()
    {
        QCOMPARE(alphanumericKey(u"  Pokémon:\tThe  Movie! "_s), u"pokmon the movie"_s);
    }

    void alternativeTitleBonus_data()
    {
        QTest::addColumn<QString>("searchTitle");
        QTest::addColumn<QList<std::optional<QString>>>("titles");
        QTest::addColumn<qint64>("bonus");
        QTest::addColumn<QString>("line"); // empty: no line

        using Titles = QList<std::optional<QString>>;
        QTest::newRow("first match decides, not the better later one")
            << u"attack on titan"_s << Titles {u"Attack"_s, u"Attack on Titan"_s} << 100000LL
            << u"    - BONUS: Alternative title 'Attack' matches query 'attack on titan' "
               u"(coverage: 33%). Bonus: +100000. New score: 100000."_s;
        QTest::newRow("same key") << u"One Piece"_s << Titles {u"ONE PIECE!"_s} << 600000LL
                                  << u"    - BONUS: Alternative title 'ONE PIECE!' matches query "
                                     u"'One Piece' (coverage: 100%). Bonus: +600000. New score: "
                                     u"600000."_s;
        QTest::newRow("three of five words")
            << u"attack on titan final season"_s << Titles {u"Attack on Titan"_s} << 300000LL
            << u"    - BONUS: Alternative title 'Attack on Titan' matches query 'attack on titan "
               u"final season' (coverage: 60%). Bonus: +300000. New score: 300000."_s;
        QTest::newRow("longer title holding the query")
            << u"one piece"_s << Titles {u"One Piece Film Red"_s} << 600000LL
            << u"    - BONUS: Alternative title 'One Piece Film Red' matches query 'one piece' "
               u"(coverage: 200%). Bonus: +600000. New score: 600000."_s;
        QTest::newRow("absent and empty keys are passed over")
            << u"one piece"_s << Titles {std::nullopt, u"ワンピース"_s, u"One Piece"_s} << 600000LL
            << u"    - BONUS: Alternative title 'One Piece' matches query 'one piece' (coverage: "
               u"100%). Bonus: +600000. New score: 600000."_s;
        QTest::newRow("query of non-Latin letters matches nothing")
            << u"ワンピース"_s << Titles {u"ワンピース"_s, u"One Piece"_s} << 0LL << QString();
        QTest::newRow("unrelated titles")
            << u"one piece"_s << Titles {u"Two Pieces"_s} << 0LL << QString();
    }
    void alternativeTitleBonus()
    {
        QFETCH(QString, searchTitle);
        QFETCH(QList<std::optional<QString>>, titles);
        QFETCH(qint64, bonus);
        QFETCH(QString, line);
        ScoreSheet sheet;
        QCOMPARE(applyAlternativeTitleBonus(sheet, alternatives(titles),
                                            alphanumericKey(searchTitle), searchTitle),
                 bonus);
        QCOMPARE(sheet.score, bonus);
        QCOMPARE(sheet.texts(), line.isEmpty() ? QStringList() : QStringList {line});
    }

    void overviewKeywordRelevance_data()
    {
        QTest::addColumn<QString>("overview");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<double>("relevance");
        QTest::newRow("keyword inside a longer word")
            << u"The Train Leaves"_s << u"Show.S01E02.Training.Day.mkv"_s << 0.5;
        QTest::newRow("one of three, separators as blanks")
            << u"Harbor lights, distant."_s << u"show_s01e02-HARBOR_night.mkv"_s << 1.0 / 3.0;
        QTest::newRow("stop words, short words and repeats count nothing")
            << u"They will go, they would go: kites kites!"_s << u"Show.Kites.mkv"_s << 1.0;
        QTest::newRow("no keyword left") << u"The end of it all."_s << u"the.end.mkv"_s << 0.0;
    }
    void overviewKeywordRelevance()
    {
        QFETCH(QString, overview);
        QFETCH(QString, fileName);
        QFETCH(double, relevance);
        QCOMPARE(kivora::overviewKeywordRelevance(overview, fileName), relevance);
    }

    void overviewBonus_data()
    {
        QTest::addColumn<double>("relevance");
        QTest::addColumn<qint64>("bonus");
        QTest::addColumn<QString>("shown"); // the relevance as the line shows it
        QTest::newRow("half") << 0.5 << 100000LL << u"50%"_s;
        QTest::newRow("a third, cut toward zero") << 1.0 / 3.0 << 66666LL << u"33%"_s;
        QTest::newRow("a quarter") << 0.25 << 50000LL << u"25%"_s;
        QTest::newRow("exactly a tenth earns nothing") << 0.1 << 0LL << QString();
    }
    void overviewBonus()
    {
        QFETCH(double, relevance);
        QFETCH(qint64, bonus);
        QFETCH(QString, shown);
        ScoreSheet sheet;
        sheet.score = 1000;
        QCOMPARE(applyOverviewBonus(sheet, relevance, u"Show"_s), bonus);
        QCOMPARE(sheet.score, 1000 + bonus);
        if (bonus == 0) {
            QVERIFY(sheet.lines.isEmpty());
            return;
        }
        QCOMPARE(sheet.texts(),
                 QStringList {u"    - BONUS: Episode overview keywords match filename (%1 "
                              u"relevance) for 'Show'. Bonus: +%2. New score: %3."_s.arg(
                                  shown, QString::number(bonus), QString::number(1000 + bonus))});
    }

    void ovaScore_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("series");
        QTest::addColumn<qint64>("score");
        QTest::newRow("equal forms") << u"Show Name!"_s << u"show name"_s << false << 1000000LL;
        QTest::newRow("held by the query")
            << u"Show Name OVA"_s << u"Show Name"_s << false << 400000LL - 4;
        QTest::newRow("held by the query, a series")
            << u"Show Name OVA"_s << u"Show Name"_s << true << 500000LL - 4;
        QTest::newRow("holding the query")
            << u"Show Name OVA"_s << u"Show Name OVA Special"_s << false << 500000LL - 21;
        QTest::newRow("both empty once reduced") << u"進撃"_s << u"巨人"_s << false << 1000000LL;
        QTest::newRow("unrelated") << u"Show Name"_s << u"Other"_s << true << 100000LL;
    }
    void ovaScore()
    {
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(bool, series);
        QFETCH(qint64, score);
        TMDBSearchResult candidate;
        candidate.title = title;
        candidate.kind = series ? TMDBMediaKind::series : TMDBMediaKind::movie;
        QCOMPARE(kivora::ovaScore(ovaForm(query), candidate), score);
    }

    void resemblesSearchTitle_data()
    {
        QTest::addColumn<QString>("searchTitle");
        QTest::addColumn<QString>("matchTitle");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<double>("overlap");
        QTest::newRow("two of three words")
            << u"alpha bravo charlie"_s << u"Alpha Bravo Delta"_s << true << 2.0 / 3.0;
        QTest::newRow("exactly half")
            << u"alpha bravo charlie delta"_s << u"Alpha Bravo Echo Foxtrot"_s << true << 0.5;
        QTest::newRow("a quarter")
            << u"alpha bravo charlie delta"_s << u"Alpha Echo Foxtrot"_s << false << 0.25;
        QTest::newRow("short words do not count")
            << u"Attack on Titan"_s << u"Attack no Kyojin"_s << true << 0.5;
        QTest::newRow("match holds the query") << u"86"_s << u"86 Eighty Six"_s << true << 0.0;
        QTest::newRow("query holds the match") << u"ox"_s << u"Ox"_s << true << 0.0;
        QTest::newRow("accents folded") << u"Pokemon"_s << u"Pokémon: Horizons"_s << true << 1.0;
        QTest::newRow("nothing shared") << u"Blue Lock"_s << u"Red Sunset"_s << false << 0.0;
    }
    void resemblesSearchTitle()
    {
        QFETCH(QString, searchTitle);
        QFETCH(QString, matchTitle);
        QFETCH(bool, kept);
        QFETCH(double, overlap);
        double measured = -1;
        QCOMPARE(kivora::resemblesSearchTitle(searchTitle, matchTitle, measured), kept);
        QCOMPARE(measured, overlap);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestChoiceMeasures)
#include "tst_choicemeasures.moc"
