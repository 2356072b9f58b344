#include "core/RenamerVideoExtensions.h"
#include "core/text/FileNames.h"
#include "core/text/LanguageCodes.h"
#include "core/text/StrictParsing.h"
#include "core/text/VisibleText.h"

#include <cmath>
#include <limits>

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
        QCOMPARE(kivora::renamerExtendedVideoExtensions(), extensions + QSet<QString> {u"mov"_s});
    }

    // The wide floating-point grammar: every spelling of a number, and nothing around it.
    void parseFloatingPoint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("integer") << u"10"_s << true << 10.0;
        QTest::newRow("fraction") << u"10.5"_s << true << 10.5;
        QTest::newRow("leading point") << u".5"_s << true << 0.5;
        QTest::newRow("exponent") << u"2e1"_s << true << 20.0;
        QTest::newRow("plus") << u"+3"_s << true << 3.0;
        QTest::newRow("minus") << u"-5"_s << true << -5.0;
        QTest::newRow("hex") << u"0x1p3"_s << true << 8.0;
        QTest::newRow("hex upper, negative") << u"-0XA"_s << true << -10.0;
        QTest::newRow("hex fraction") << u"0x.8"_s << true << 0.5;
        QTest::newRow("inf") << u"inf"_s << true << inf;
        QTest::newRow("infinity any case") << u"-InFiNiTy"_s << true << -inf;
        QTest::newRow("empty") << u""_s << false << 0.0;
        QTest::newRow("sign only") << u"-"_s << false << 0.0;
        QTest::newRow("two signs") << u"+-3"_s << false << 0.0;
        QTest::newRow("leading blank") << u" 3"_s << false << 0.0;
        QTest::newRow("leading tab") << u"\t3"_s << false << 0.0;
        QTest::newRow("leading nul") << u"\u00003"_s << false << 0.0;
        QTest::newRow("trailing blank") << u"3 "_s << false << 0.0;
        QTest::newRow("unit") << u"3s"_s << false << 0.0;
        QTest::newRow("http date") << u"Wed, 21 Oct 2015 07:28:00 GMT"_s << false << 0.0;
        QTest::newRow("hex prefix only") << u"0x"_s << false << 0.0;
        QTest::newRow("nan with payload") << u"nan(1)"_s << false << 0.0;
        QTest::newRow("arabic-indic digit") << u"\u0663"_s << false << 0.0;
    }

    void parseFloatingPoint()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, expected);
        const std::optional<double> value = text::parseFloatingPoint(text);
        QCOMPARE(value.has_value(), readable);
        if (readable)
            QCOMPARE(*value, expected);
    }

    void parseFloatingPointNaN()
    {
        for (const QString &text : {u"nan"_s, u"NaN"_s, u"-NAN"_s}) {
            const std::optional<double> value = text::parseFloatingPoint(text);
            QVERIFY2(value && std::isnan(*value), qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestTextUtilities)
#include "tst_textutilities.moc"
