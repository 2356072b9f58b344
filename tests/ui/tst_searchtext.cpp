#include "ui/shared/SearchText.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora::ui;

class TestSearchText : public QObject
{
    Q_OBJECT

private slots:
    void flattensLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("flat");

        QTest::newRow("line feed") << u"Blade\nRunner"_s << u"Blade Runner"_s;
        QTest::newRow("CR LF is one break") << u"Blade\r\nRunner"_s << u"Blade Runner"_s;
        QTest::newRow("lone CR") << u"a\rb"_s << u"a b"_s;
        QTest::newRow("each break its own blank") << u"a\n\nb\n"_s << u"a  b "_s;
        QTest::newRow("vertical tab, form feed") << u"a\u000Bb\u000Cc"_s << u"a b c"_s;
        QTest::newRow("next line") << u"a\u0085b"_s << u"a b"_s;
        QTest::newRow("line and paragraph separators") << u"a\u2028b\u2029c"_s << u"a b c"_s;
        QTest::newRow("characters around kept whole")
            << u"e\u0301\n\U0001F600"_s << u"e\u0301 \U0001F600"_s;
    }

    void flattensLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, flat);
        QCOMPARE(flattenedLineBreaks(text), std::optional(flat));
    }

    void leavesFlatTextAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << u"Blade Runner 2049"_s;
        QTest::newRow("tab is not a break") << u"a\tb"_s;
    }

    void leavesFlatTextAlone()
    {
        QFETCH(QString, text);
        QCOMPARE(flattenedLineBreaks(text), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestSearchText)
#include "tst_searchtext.moc"
