#include "renamer/parsing/TitleComparison.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestTitleComparison : public QObject
{
    Q_OBJECT

private slots:
    void simplifiedNameForComparison_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("groups, dots and underscores")
            << u"[Grp] Show.Name_(2019) [1080p].mkv"_s << u"show name mkv"_s;
        QTest::newRow("only groups") << u"[x] (y)"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("tabs and runs of blanks") << u"\tThe  Show\t- 01 "_s << u"the show - 01"_s;
        QTest::newRow("unclosed bracket stays") << u"Show [1080p.mkv"_s << u"show [1080p mkv"_s;
    }

    void simplifiedNameForComparison()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(kivora::simplifiedNameForComparison(name), expected);
    }

    void isFuzzyTitleMatch_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("expected");

        QTest::newRow("contained, long enough, a real word")
            << u"the quiet harbour 2001"_s << u"the quiet harbour"_s << true;
        QTest::newRow("equal texts") << u"moon"_s << u"moon"_s << true;
        QTest::newRow("equal empty texts") << QString() << QString() << true;
        QTest::newRow("under 12 characters") << u"moon"_s << u"moon 2017"_s << false;
        QTest::newRow("11 characters") << u"eleven char"_s << u"eleven char 1"_s << false;
        QTest::newRow("12 characters") << u"twelve chars"_s << u"twelve chars 1"_s << true;
        QTest::newRow("exactly 70 percent")
            << u"fourteen chars"_s << u"fourteen chars 12345"_s << true;
        QTest::newRow("under 70 percent")
            << u"fourteen chars"_s << u"fourteen chars 123456"_s << false;
        QTest::newRow("far under 70 percent")
            << u"night harbour"_s << u"night harbour season 1 complete"_s << false;
        QTest::newRow("not contained")
            << u"the quiet harbor 2001"_s << u"the quiet harbour"_s << false;
        QTest::newRow("only tags and numbers")
            << u"web dl 1080p hevc"_s << u"web dl 1080p hevc aac"_s << false;
        QTest::newRow("counted in characters, not units")
            << u"cafe\u0301 cafe\u0301 a"_s << u"cafe\u0301 cafe\u0301 a 1"_s << false;
    }

    void isFuzzyTitleMatch()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, expected);
        QCOMPARE(kivora::isFuzzyTitleMatch(a, b), expected);
        QCOMPARE(kivora::isFuzzyTitleMatch(b, a), expected);
    }

    void isReleaseSuffix_data()
    {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<bool>("expected");

        QTest::newRow("empty") << QString() << true;
        QTest::newRow("spaces only") << u"   "_s << true;
        for (const QString &suffix : {u"s01e02 1080p"_s, u"1080p"_s, u"2"_s, u"2x05"_s, u"- 05"_s,
                                      u"e05"_s, u"ep 5"_s, u"blu-ray"_s, u"2019"_s})
            QTest::newRow(qPrintable(u"after a space: "_s + suffix)) << u" "_s + suffix << true;
        QTest::newRow("no space before") << u"s01e02"_s << false;
        QTest::newRow("words of a longer title") << u" the return"_s << false;
        QTest::newRow("part") << u" part 2"_s << false;
        QTest::newRow("five digits") << u" 12345"_s << false;
        QTest::newRow("upper case") << u" S01E02"_s << false;
    }

    void isReleaseSuffix()
    {
        QFETCH(QString, rest);
        QFETCH(bool, expected);
        QCOMPARE(kivora::isReleaseSuffix(rest), expected);
    }
};

QTEST_GUILESS_MAIN(TestTitleComparison)
#include "tst_titlecomparison.moc"
