#include "arr/ReleaseTitleClassifiers.h"

#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

class ReleaseTitleClassifiersTest : public QObject
{
    Q_OBJECT

private slots:
    void audioDescription_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("expected");
        QTest::newRow("dvs as a word") << std::optional(u"Show.S01E01.DVS.720p"_s) << true;
        QTest::newRow("dvs in lower case") << std::optional(u"show.s01e01.dvs.720p"_s) << true;
        QTest::newRow("dvs inside a word") << std::optional(u"Show.S01E01.ADVS.720p"_s) << false;
        QTest::newRow("AD alone") << std::optional(u"Show.S01E01.AD.720p"_s) << false;
        QTest::newRow("audio description as one word")
            << std::optional(u"Film.2020.AudioDescription.1080p"_s) << true;
        QTest::newRow("described video apart")
            << std::optional(u"Film.2020.Described.Video.1080p"_s) << true;
        QTest::newRow("described video together")
            << std::optional(u"Film.2020.DescribedVideo.1080p"_s) << false;
        QTest::newRow("descriptive audio")
            << std::optional(u"Film 2020 Descriptive Audio"_s) << true;
        QTest::newRow("empty") << std::optional(QString()) << false;
        QTest::newRow("absent") << std::optional<QString>() << false;
    }

    void audioDescription()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, expected);
        QCOMPARE(isAudioDescriptionRelease(title), expected);
    }

    void executableRelease_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("expected");
        QTest::newRow("exe after a dot") << u"Film.2020.1080p.exe"_s << true;
        QTest::newRow("upper case") << u"FILM.EXE"_s << true;
        QTest::newRow("after a space") << u"Film 2020 exe"_s << true;
        QTest::newRow("installer after a hyphen") << u"Film.2020-setup-msi"_s << true;
        QTest::newRow("not at the end") << u"Film.exe.mkv"_s << false;
        QTest::newRow("no separator") << u"Film.2020.1080pexe"_s << false;
    }

    void executableRelease()
    {
        QFETCH(QString, title);
        QFETCH(bool, expected);
        QCOMPARE(executableReleaseRegex().match(title).hasMatch(), expected);
    }

    void multiAudio_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("expected");
        QTest::newRow("multi") << u"Show.S01E01.MULTi.1080p"_s << true;
        QTest::newRow("dual") << u"Show S01E01 Dual 1080p"_s << true;
        QTest::newRow("multi subs") << u"Show.S01E01.Multi.Subs.1080p"_s << false;
        QTest::newRow("dual sub without separator") << u"Show.S01E01.DualSub.1080p"_s << false;
        QTest::newRow("multi-sub") << u"Show.S01E01.Multi-Sub.1080p"_s << false;
        QTest::newRow("multi inside a word") << u"Show.S01E01.Multiverse.1080p"_s << false;
    }

    void multiAudio()
    {
        QFETCH(QString, title);
        QFETCH(bool, expected);
        const QList<QRegularExpression> &patterns = multiAudioBaseRegexes();
        QCOMPARE(patterns.size(), 2);
        QCOMPARE(std::any_of(patterns.cbegin(), patterns.cend(),
                             [&title](const QRegularExpression &pattern) {
                                 return pattern.match(title).hasMatch();
                             }),
                 expected);
    }

    void dubTerms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("last");
        QTest::newRow("English, listed once") << u"en"_s << qsizetype(19) << u"funidub"_s;
        QTest::newRow("French in upper case") << u"FR"_s << qsizetype(27) << u"french"_s;
        QTest::newRow("unlisted language") << u"sv"_s << qsizetype(19) << u"funidub"_s;
    }

    void dubTerms()
    {
        QFETCH(QString, language);
        QFETCH(qsizetype, count);
        QFETCH(QString, last);
        const QStringList terms = animeDubTerms(language);
        QCOMPARE(terms.size(), count);
        QCOMPARE(terms.first(), u"dual audio"_s);
        QCOMPARE(terms.at(9), u"english dub"_s);
        QCOMPARE(terms.last(), last);
    }

    void dubbedFor_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("expected");
        QTest::newRow("German dub for English")
            << u"en"_s << u"Show.S01E01.German.Dub.1080p"_s << false;
        QTest::newRow("German dub with dual audio")
            << u"en"_s << u"Show.S01E01.German.Dub.Dual.Audio.1080p"_s << false;
        QTest::newRow("German dub without separator")
            << u"en"_s << u"Show.S01E01.GermanDub"_s << false;
        QTest::newRow("German dub naming English too")
            << u"en"_s << u"Show.S01E01.German.Dub.English.1080p"_s << true;
        QTest::newRow("English dub") << u"en"_s << u"Show.S01E01.English.Dub.1080p"_s << true;
        QTest::newRow("dub group") << u"en"_s << u"[Golumpa] Show - 01 [1080p]"_s << true;
        QTest::newRow("multi subs are no audio")
            << u"en"_s << u"Show.S01E01.Multi.Subs.1080p"_s << false;
        QTest::newRow("multi alone") << u"en"_s << u"Show.S01E01.MULTi.1080p"_s << true;
        QTest::newRow("dual naming only French, for English")
            << u"en"_s << u"Show.S01E01.Dual.French.1080p"_s << false;
        QTest::newRow("dual naming French and English")
            << u"en"_s << u"Show.S01E01.Dual.French.English.1080p"_s << true;
        QTest::newRow("dual naming French, for French")
            << u"fr"_s << u"Show.S01E01.Dual.French.1080p"_s << true;
        QTest::newRow("code in upper case")
            << u"EN"_s << u"Show.S01E01.German.Dub.1080p"_s << false;
        QTest::newRow("multi naming German, for a language without tokens")
            << u"ja"_s << u"Show.S01E01.Multi.German.1080p"_s << false;
        QTest::newRow("multi alone, for a language without tokens")
            << u"ja"_s << u"Show.S01E01.Multi.1080p"_s << true;
        QTest::newRow("plain release") << u"en"_s << u"Show.S01E01.1080p.WEB"_s << false;
    }

    void dubbedFor()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(bool, expected);
        QCOMPARE(DubReleaseTitle::matches(title, language), expected);
    }

    void profileTermsEndWithGuardedPatterns()
    {
        const QStringList terms = DubReleaseTitle::releaseProfileTerms(u"en"_s);
        QCOMPARE(terms.size(), animeDubTerms(u"en"_s).size() + 2);
        QCOMPARE(terms.mid(0, terms.size() - 2), animeDubTerms(u"en"_s));
        const QString multi = terms.at(terms.size() - 2);
        const QString dual = terms.last();
        QVERIFY(multi.startsWith(u"/^(?!(?=.*\\b(?:ger|german|deutsch|spa|"_s));
        QVERIFY(
            multi.endsWith(u"(?!.*\\b(?:english|eng)\\b)).*\\bmulti\\b(?![ ._-]?subs?\\b)/i"_s));
        QVERIFY(dual.endsWith(u").*\\bdual\\b(?![ ._-]?subs?\\b)/i"_s));
    }

    void dubPatternGuardsOnlyListedLanguages()
    {
        QCOMPARE(DubReleaseTitle::dubPattern(u"en"_s),
                 u"^(?!.*\\b(?:english|eng|english|eng)\\b).*\\b(?:german|ger|spanish|spa|latino|"
                 "castellano|french|vf|italian|ita|japanese|jpn|jap|korean|kor|portuguese|por|"
                 "russian|rus|chinese|chi|mandarin)[ ._-]?dub"_s);
        const QString dutch = DubReleaseTitle::dubPattern(u"nl"_s);
        QVERIFY(dutch.startsWith(u"^.*\\b(?:german|ger|english|eng|"_s));
        QCOMPARE(DubReleaseTitle::compiled(u"EN"_s).foreignOnly->pattern(),
                 DubReleaseTitle::compiled(u"en"_s).foreignOnly->pattern());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ReleaseTitleClassifiersTest)
#include "tst_releasetitleclassifiers.moc"
