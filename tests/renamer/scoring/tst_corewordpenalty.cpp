#include "renamer/scoring/CoreWordPenalty.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

class TestCoreWordPenalty : public QObject
{
    Q_OBJECT

private slots:
    void penalty_data()
    {
        QTest::addColumn<QString>("searchTitle");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("candidateTitle");
        QTest::addColumn<qint64>("penalty");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("missing number shared with the file")
            << u"Mobile Suit Gundam 00"_s << u"Mobile.Suit.Gundam.00.S01E05.mkv"_s
            << u"Mobile Suit Gundam"_s << qint64(400000)
            << QStringList {u"    - PENALTY: Number '00' from query/filename missing in "
                            u"candidate 'Mobile Suit Gundam'."_s};
        QTest::newRow("missing core word")
            << u"Sword Art Online Alicization"_s << u"Sword.Art.Online.Alicization.E01.mkv"_s
            << u"Sword Art Online"_s << qint64(300000)
            << QStringList {u"    - PENALTY: Core word(s) 'alicization' missing from candidate "
                            u"'Sword Art Online'."_s};
        QTest::newRow("two missing words in one line")
            << u"Attack Titan Junior High"_s << u"ATJH.E01.mkv"_s << u"Attack Titan"_s
            << qint64(300000)
            << QStringList {u"    - PENALTY: Core word(s) 'high, junior' missing from candidate "
                            u"'Attack Titan'."_s};
        QTest::newRow("candidate adds words") << u"Overlord"_s << u"Overlord.E01.mkv"_s
                                              << u"Overlord II"_s << qint64(0) << QStringList();
        QTest::newRow("number not in the file is no core word")
            << u"Steins Gate 0"_s << u"Steins.Gate.Zero.E01.mkv"_s << u"Steins Gate"_s << qint64(0)
            << QStringList();
        QTest::newRow("one digit never counts")
            << u"Show 5"_s << u"Show.5.E01.mkv"_s << u"Show"_s << qint64(0) << QStringList();
        QTest::newRow("only a number, present in both")
            << u"86"_s << u"86.S01E01.mkv"_s << u"86 Eighty Six"_s << qint64(0) << QStringList();
        QTest::newRow("stop words") << u"The Legend of Heroes OVA Special"_s << u"x.mkv"_s
                                    << u"Legend Heroes"_s << qint64(0) << QStringList();
        QTest::newRow("case and accents ignored")
            << u"Pokémon Journeys"_s << u"x.mkv"_s << u"POKEMON journeys"_s << qint64(0)
            << QStringList();
        QTest::newRow("plural is another word")
            << u"Titans"_s << u"x.mkv"_s << u"Titan"_s << qint64(300000)
            << QStringList {u"    - PENALTY: Core word(s) 'titans' missing from candidate "
                            u"'Titan'."_s};
    }

    void penalty()
    {
        QFETCH(QString, searchTitle);
        QFETCH(QString, fileName);
        QFETCH(QString, candidateTitle);
        QFETCH(qint64, penalty);
        QFETCH(QStringList, lines);
        ScoreSheet sheet;
        sheet.score = 42;
        QCOMPARE(coreWordPenalty(sheet, searchTitle, fileName, candidateTitle), penalty);
        QCOMPARE(sheet.texts(), lines);
        QCOMPARE(sheet.score, 42); // applied by the franchise step, not here
    }
};

QTEST_GUILESS_MAIN(TestCoreWordPenalty)
#include "tst_corewordpenalty.moc"
