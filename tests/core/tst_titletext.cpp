#include "core/text/TitleText.h"

#include <QCryptographicHash>
#include <QTest>

using namespace kivora;
using namespace kivora::text;
using namespace Qt::Literals::StringLiterals;

using OptionalText = std::optional<QString>;

class TestTitleText : public QObject
{
    Q_OBJECT

private slots:
    void normalizedSearchTitle_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("release separators and bracket group")
            << u"Show.Name_[1080p]-Group"_s << u"Show Name Group"_s;
        QTest::newRow("typographic apostrophe dropped")
            << u"Don\u2019t Look Up"_s << u"Dont Look Up"_s;
        QTest::newRow("plain apostrophe kept") << u"Don't Look Up"_s << u"Don't Look Up"_s;
        QTest::newRow("parentheses dropped, accent kept") << u"Amélie (2001)"_s << u"Amélie 2001"_s;
        QTest::newRow("punctuation only") << u"?!.-"_s << QString();
        QTest::newRow("empty brackets stay, then go as punctuation") << u"A [] B"_s << u"A B"_s;
        QTest::newRow("case kept, line end dropped") << u"Big\nSky  Two"_s << u"BigSky Two"_s;
        QTest::newRow("non-Latin letters and digits")
            << u"東京:リベンジャーズ 2"_s << u"東京 リベンジャーズ 2"_s;
    }

    void normalizedSearchTitle()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::normalizedSearchTitle(input), expected);
    }

    void splitTitleAndYear_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<OptionalText>("expected");

        QTest::newRow("year in parentheses") << u"Dune (2021)"_s << OptionalText(u"Dune"_s);
        QTest::newRow("bare year after blank")
            << u"Blade Runner 2049"_s << OptionalText(u"Blade Runner"_s);
        QTest::newRow("trailing blank trimmed first") << u"Heat 1995 "_s << OptionalText(u"Heat"_s);
        QTest::newRow("only a year") << u"1917"_s << OptionalText();
        QTest::newRow("only a year in parentheses") << u"(2019)"_s << OptionalText();
        QTest::newRow("year before 1900") << u"Movie (1899)"_s << OptionalText();
        QTest::newRow("no year") << u"Heat"_s << OptionalText();
        QTest::newRow("year glued to word") << u"Heat1995"_s << OptionalText();
    }

    void splitTitleAndYear()
    {
        QFETCH(QString, input);
        QFETCH(OptionalText, expected);
        QCOMPARE(text::splitTitleAndYear(input), expected);
    }

    void collapsedCharacterRuns_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("two equal letters") << u"aa"_s << u"aa"_s;
        QTest::newRow("three to two") << u"aaab"_s << u"aab"_s;
        QTest::newRow("long run") << u"heyyyyy"_s << u"heyy"_s;
        QTest::newRow("pairs untouched") << u"bookkeeper"_s << u"bookkeeper"_s;
        // Each "é" below is e + combining acute: one character, not a run of e's.
        QTest::newRow("combining marks form one character")
            << u"e\u0301e\u0301e\u0301e"_s << u"e\u0301e\u0301e"_s;
    }

    void collapsedCharacterRuns()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::collapsedCharacterRuns(input), expected);
    }

    void levenshteinDistance_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<qsizetype>("expected");

        QTest::newRow("classic") << u"Saturday"_s << u"sunday"_s << qsizetype(3);
        QTest::newRow("first empty") << QString() << u"abc"_s << qsizetype(3);
        QTest::newRow("second empty") << u"abc"_s << QString() << qsizetype(3);
        QTest::newRow("case ignored") << u"ABC"_s << u"abc"_s << qsizetype(0);
        QTest::newRow("no transposition") << u"ab"_s << u"ba"_s << qsizetype(2);
        QTest::newRow("accent is one substitution") << u"Amelie"_s << u"Amélie"_s << qsizetype(1);
        QTest::newRow("composed equals decomposed")
            << u"Am\u00e9lie"_s << u"Ame\u0301lie"_s << qsizetype(0);
        QTest::newRow("decomposed accent is one character")
            << u"Amelie"_s << u"Ame\u0301lie"_s << qsizetype(1);
        QTest::newRow("emoji with skin tone is one character")
            << u"a\U0001F44D\U0001F3FD"_s << u"a"_s << qsizetype(1);
        QTest::newRow("non-Latin case") << u"ΣΟΦΙΑ"_s << u"σοφια"_s << qsizetype(0);
    }

    void levenshteinDistance()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(qsizetype, expected);
        QCOMPARE(text::levenshteinDistance(a, b), expected);
    }

    void shortSHA256Hex_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << u"abc"_s;
        QTest::newRow("non-ascii") << u"Amélie 東京"_s;
    }

    void shortSHA256Hex()
    {
        QFETCH(QString, input);
        const QString hex = text::shortSHA256Hex(input);
        QCOMPARE(hex.size(), 16);
        QCOMPARE(hex, hex.toLower());
        QCOMPARE(
            hex.toLatin1(),
            QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    }

    void shortSHA256HexKnownDigest()
    {
        QCOMPARE(text::shortSHA256Hex(QString()), u"e3b0c44298fc1c14"_s);
        QCOMPARE(text::shortSHA256Hex(u"abc"_s), u"ba7816bf8f01cfea"_s);
    }

    void normalizedPunctuation_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("dashes") << u"Spider\u2011Man \u2013 Home"_s << u"Spider-Man - Home"_s;
        QTest::newRow("double quotes") << u"\u201CHi\u201D"_s << u"\"Hi\""_s;
        QTest::newRow("apostrophes") << u"Don\u2019t \u02BCx\uFF07"_s << u"Don't 'x'"_s;
        QTest::newRow("only no-break spaces") << u"\u00A0\u00A0\u00A0"_s << QString();
        QTest::newRow("line break becomes blank") << u"One\nTwo"_s << u"One Two"_s;
        QTest::newRow("zero width space and BOM merge") << u"A\u200B\uFEFFB"_s << u"A B"_s;
        QTest::newRow("lone thin space kept") << u"A\u2009B"_s << u"A\u2009B"_s;
    }

    void normalizedPunctuation()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::normalizedPunctuation(input), expected);
    }

    void genreMatch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<GenreSearchMatch>>("expected");

        QTest::newRow("words with blanks, no TV genre")
            << u" Rom Com "_s
            << std::optional(GenreSearchMatch {u"Romantic Comedy"_s, u"10749"_s, std::nullopt,
                                               u"heart.circle"_s});
        QTest::newRow("hyphenated word")
            << u"SCI-FI"_s
            << std::optional(GenreSearchMatch {u"Sci-Fi"_s, u"878"_s, u"10765"_s, u"sparkles"_s});
        QTest::newRow("last entry") << u"historical"_s
                                    << std::optional(GenreSearchMatch {
                                           u"History"_s, u"36"_s, std::nullopt, u"book.fill"_s});
        QTest::newRow("no partial match")
            << u"comedy movies"_s << std::optional<GenreSearchMatch>();
        QTest::newRow("line end not trimmed") << u"Horror\n"_s << std::optional<GenreSearchMatch>();
        QTest::newRow("empty") << u"  "_s << std::optional<GenreSearchMatch>();
    }

    void genreMatch()
    {
        QFETCH(QString, query);
        QFETCH(std::optional<GenreSearchMatch>, expected);
        QVERIFY(GenreSearchMatch::match(query) == expected);
    }

    void nationalityMatch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("languageCode");

        QTest::newRow("k-drama") << u"K-Drama"_s << u"Korean"_s << u"ko"_s;
        QTest::newRow("two words") << u"hong kong"_s << u"Cantonese"_s << u"cn"_s;
        QTest::newRow("film industry name") << u"Nollywood"_s << u"Nigerian"_s << u"en"_s;
        QTest::newRow("last entry") << u"uzbekistan"_s << u"Uzbek"_s << u"uz"_s;
        QTest::newRow("no match") << u"korean drama"_s << QString() << QString();
    }

    void nationalityMatch()
    {
        QFETCH(QString, query);
        QFETCH(QString, displayName);
        QFETCH(QString, languageCode);
        const std::optional<NationalitySearchMatch> found = NationalitySearchMatch::match(query);
        if (displayName.isEmpty()) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(*found, (NationalitySearchMatch {displayName, languageCode, u"flag.fill"_s}));
    }
};

QTEST_GUILESS_MAIN(TestTitleText)
#include "tst_titletext.moc"
