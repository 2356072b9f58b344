#include "core/RenamerVideoExtensions.h"
#include "core/text/FileNames.h"
#include "core/text/LanguageCodes.h"
#include "core/text/VisibleText.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestTextUtilities : public QObject
{
    Q_OBJECT

private slots:
    void sanitizedFileName_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("slash and colon") << u"AC/DC: Live"_s << u"AC-DC Live"_s;
        QTest::newRow("slash run is one hyphen") << u"a//b"_s << u"a-b"_s;
        QTest::newRow("trailing dots trimmed") << u"Title..."_s << u"Title"_s;
        QTest::newRow("removed mark leaves double blank") << u"What?  Now"_s << u"What Now"_s;
        QTest::newRow("every forbidden character") << u"a\\b*c?d\"e<f>g|h"_s << u"abcdefgh"_s;
        QTest::newRow("slashes become hyphens before colons go") << u"a/:/b"_s << u"a--b"_s;
        QTest::newRow("single inner blank kept") << u"Mr Robot"_s << u"Mr Robot"_s;
        QTest::newRow("leading dots and blanks") << u" ..hidden. "_s << u"hidden"_s;
        // Control characters never reach a file name: line breaks and tabs are blanks, the rest
        // (NUL, escape, C1 controls) disappear.
        QTest::newRow("line break is a blank") << u"Part\nTwo"_s << u"Part Two"_s;
        QTest::newRow("CRLF collapses") << u"Part\r\nTwo"_s << u"Part Two"_s;
        QTest::newRow("NUL and escape dropped") << u"Ti\u0000tle\u001b"_s << u"Title"_s;
        QTest::newRow("C1 control dropped") << u"A\u0085B\u0090C"_s << u"A BC"_s;
        // Never empty, never a relative path step.
        QTest::newRow("empty") << QString() << u"Untitled"_s;
        QTest::newRow("only dots") << u".."_s << u"Untitled"_s;
        QTest::newRow("only forbidden and blanks") << u" :?* \t"_s << u"Untitled"_s;
        QTest::newRow("only controls") << u"\u0000\u0001"_s << u"Untitled"_s;
        QTest::newRow("non-latin kept") << u"進撃の巨人: 完結編"_s << u"進撃の巨人 完結編"_s;
    }

    void sanitizedFileName()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(kivora::sanitizedFileName(input), expected);
    }

    void normalizedLanguageCode_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("three letters, padded, upper") << u" JPN "_s << u"ja"_s;
        QTest::newRow("bibliographic form") << u"ger"_s << u"de"_s;
        QTest::newRow("terminology form") << u"deu"_s << u"de"_s;
        QTest::newRow("norwegian bokmal two letters") << u"nb"_s << u"no"_s;
        QTest::newRow("undetermined stays") << u"und"_s << u"und"_s;
        QTest::newRow("empty") << QString() << u"und"_s;
        QTest::newRow("only white space and breaks") << u" \n\t"_s << u"und"_s;
        QTest::newRow("region tag kept, lower-cased") << u"en-US"_s << u"en-us"_s;
        QTest::newRow("unknown code kept") << u"xx"_s << u"xx"_s;
        QTest::newRow("two letters kept") << u"EN"_s << u"en"_s;
    }

    void normalizedLanguageCode()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(kivora::normalizedLanguageCode(input), expected);
    }

    void lettersOnly()
    {
        QCOMPARE(text::lettersOnly(u"Ōkami-2 (進撃), e\u0301!"_s), u"Ōkami進撃e\u0301"_s);
        QCOMPARE(text::lettersOnly(u"𝔄b"_s), u"𝔄b"_s); // a letter outside the BMP stays whole
        QCOMPARE(text::lettersOnly(QString()), QString());
    }

    void renamerVideoExtensions()
    {
        const QSet<QString> &extensions = kivora::renamerVideoExtensions();
        QCOMPARE(extensions.size(), 10);
        QVERIFY(extensions.contains(u"mkv"_s));
        QVERIFY(extensions.contains(u"m2ts"_s));
        QVERIFY(!extensions.contains(u"MKV"_s));
        QVERIFY(!extensions.contains(u"mov"_s));
        QVERIFY(!extensions.contains(u"srt"_s));
    }
};

QTEST_GUILESS_MAIN(TestTextUtilities)
#include "tst_textutilities.moc"
