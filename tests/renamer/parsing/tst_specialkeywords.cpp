#include "renamer/parsing/SpecialKeywords.h"

#include <QElapsedTimer>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<int>)

class TestSpecialKeywords : public QObject
{
    Q_OBJECT

private slots:
    // Keywords are tokens of their own: titles that merely contain the letters are no specials.
    void specialKeywords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("special");
        QTest::addColumn<std::optional<int>>("episode");
        const std::optional<int> none;

        QTest::newRow("Casanova") << u"Casanova.2005.mkv"_s << false << none;
        QTest::newRow("Supernova") << u"Supernova Rising [1080p].mkv"_s << false << none;
        QTest::newRow("Advanced") << u"Advanced.Class.S01E01.mkv"_s << false << none;
        QTest::newRow("Enhanced") << u"Enhanced.2019.1080p.mkv"_s << false << none;
        QTest::newRow("Special Forces") << u"Special.Forces.2011.1080p.mkv"_s << false << none;
        QTest::newRow("The Special Relationship")
            << u"The Special Relationship (2010).mkv"_s << false << none;
        QTest::newRow("sp without its number") << u"Show.Spy.2015.mkv"_s << false << none;
        QTest::newRow("OVA with number") << u"Show OVA 2 [1080p].mkv"_s << true << std::optional(2);
        QTest::newRow("OVA takes two digits at most")
            << u"Show OVA 123.mkv"_s << true << std::optional(12);
        QTest::newRow("NCED glued to its number")
            << u"Show.NCED1.mkv"_s << true << std::optional(1);
        QTest::newRow("NCOP without number") << u"Show NCOP.mkv"_s << true << none;
        QTest::newRow("SP with number") << u"Show SP3.mkv"_s << true << std::optional(3);
        QTest::newRow("Special with number")
            << u"Show - Special 01.mkv"_s << true << std::optional(1);
        QTest::newRow("Special before an S00 tag")
            << u"Show Name Special S00E05 (Beach) [1080p].mkv"_s << true << none;
        QTest::newRow("Special before a bracket") << u"Show Special [1080p].mkv"_s << true << none;
        QTest::newRow("Special at the end") << u"Show.Christmas.Special.mkv"_s << true << none;
        QTest::newRow("Special before a year")
            << u"Show.Christmas.Special.2019.mkv"_s << true << none;
        QTest::newRow("OVA before a title")
            << u"Show Name OVA The Lost Chapter [1080p].mkv"_s << true << none;
        QTest::newRow("OVA after an underscore") << u"Show_OVA_E03.mkv"_s << true << none;
        QTest::newRow("nova before a real OVA")
            << u"Supernova 2 OVA 3.mkv"_s << true << std::optional(3);
    }

    void specialKeywords()
    {
        QFETCH(QString, name);
        QFETCH(bool, special);
        QFETCH(std::optional<int>, episode);
        QCOMPARE(containsSpecialKeyword(name), special);
        QCOMPARE(containsSpecialKeyword(name.toLower()), special);
        if (special)
            QCOMPARE(specialEpisodeNumber(name.toLower()), episode);
    }

    // A keyword followed by a long run of blanks is read in time that grows with the run, not
    // with its square: 100,000 blanks once took seconds, now well under a millisecond. The bound
    // is generous so a busy machine does not trip it.
    void longBlankRunsStayCheap_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("special");
        QTest::newRow("OVA") << u"OVA"_s << true;
        QTest::newRow("SP without its number") << u"SP"_s << false;
        QTest::newRow("Special before a word") << u"Special"_s << false;
    }

    void longBlankRunsStayCheap()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, special);
        const QString name = u"Show "_s + keyword + QString(100000, u' ') + u"x.mkv"_s;
        QElapsedTimer timer;
        timer.start();
        const bool isSpecial = containsSpecialKeyword(name);
        const std::optional<int> episode = specialEpisodeNumber(name);
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(elapsed < 1000, qPrintable(u"took %1 ms"_s.arg(elapsed)));
        QCOMPARE(isSpecial, special);
        QCOMPARE(episode, std::optional<int>());
    }
};

QTEST_GUILESS_MAIN(TestSpecialKeywords)
#include "tst_specialkeywords.moc"
