#include "renamer/parsing/FilenameParser.h"
#include "renamer/parsing/RegexTools.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<kivora::LocalEpisodeParse>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

std::optional<LocalEpisodeParse> seasonEpisode(int season, int episode,
                                               std::optional<int> end = std::nullopt)
{
    LocalEpisodeParse parse;
    parse.season = season;
    parse.episode = episode;
    parse.endEpisode = end;
    return parse;
}

std::optional<LocalEpisodeParse> absolute(int episode, std::optional<int> end = std::nullopt)
{
    LocalEpisodeParse parse;
    parse.absoluteEpisode = episode;
    parse.absoluteEndEpisode = end;
    return parse;
}

std::optional<LocalEpisodeParse> airDate(const QString &date)
{
    LocalEpisodeParse parse;
    parse.airDate = date;
    return parse;
}

// `prefix`, then filler, then `suffix`, `length` UTF-16 units in all.
QString padded(const QString &prefix, const QString &suffix, qsizetype length)
{
    return prefix + QString(length - prefix.size() - suffix.size(), u'x') + suffix;
}

QString describe(const std::optional<LocalEpisodeParse> &parse)
{
    if (!parse)
        return u"nothing"_s;
    auto number = [](const std::optional<int> &n) {
        return n ? QString::number(*n) : u"-"_s;
    };
    return u"S%1 E%2-%3 abs %4-%5 date %6"_s.arg(
        number(parse->season), number(parse->episode), number(parse->endEpisode),
        number(parse->absoluteEpisode), number(parse->absoluteEndEpisode),
        parse->airDate.value_or(u"-"_s));
}

} // namespace

class TestLocalEpisode : public QObject
{
    Q_OBJECT

private slots:
    void parseLocalEpisode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<LocalEpisodeParse>>("expected");

        // Ranges inside a season; the end must lie after the start.
        QTest::newRow("dash range with second E")
            << u"Show.S01E01-E03.1080p.mkv"_s << seasonEpisode(1, 1, 3);
        QTest::newRow("dash range without second E")
            << u"Show.S01E01-03.mkv"_s << seasonEpisode(1, 1, 3);
        QTest::newRow("glued pair") << u"Show.S01E01E02.mkv"_s << seasonEpisode(1, 1, 2);
        QTest::newRow("backwards range is one episode")
            << u"Show.S02E05-03.mkv"_s << seasonEpisode(2, 5);
        QTest::newRow("cross range") << u"Show.1x05-06.mkv"_s << seasonEpisode(1, 5, 6);
        // One episode.
        QTest::newRow("SxxEyy") << u"Show.S01E02.720p.mkv"_s << seasonEpisode(1, 2);
        QTest::newRow("NxNN") << u"Show 2x07 Title.mkv"_s << seasonEpisode(2, 7);
        QTest::newRow("lower-case tags") << u"show.s01e02.mkv"_s << seasonEpisode(1, 2);
        QTest::newRow("season hint") << u"Show.S1 - 05 [720p].mkv"_s << seasonEpisode(1, 5);
        QTest::newRow("tag at the very start needs a separator")
            << u"S01E02.mkv"_s << std::optional<LocalEpisodeParse>();
        // Three digits and a two-digit end.
        QTest::newRow("compact range") << u"Show.102-03.mkv"_s << seasonEpisode(1, 2, 3);
        QTest::newRow("compact range, no order test")
            << u"Show.105-03.mkv"_s << seasonEpisode(1, 5, 3);
        QTest::newRow("compact range refuses season 0")
            << u"Show.010-02.mkv"_s << std::optional<LocalEpisodeParse>();
        // Dates, as written.
        QTest::newRow("dotted date") << u"Show.2019.03.21.mkv"_s << airDate(u"2019-03-21"_s);
        QTest::newRow("hyphenated date")
            << u"Show 2019-03-21 720p.mkv"_s << airDate(u"2019-03-21"_s);
        QTest::newRow("impossible day kept")
            << u"Show.2019.02.31.mkv"_s << airDate(u"2019-02-31"_s);
        QTest::newRow("month 13 is no date")
            << u"Show.2019.13.01.mkv"_s << std::optional<LocalEpisodeParse>();
        // Numbers without a season: absolute unless an ordinal season is written.
        QTest::newRow("dash number") << u"[Grp] Show - 07 [1080p].mkv"_s << absolute(7);
        QTest::newRow("dash number with ordinal season")
            << u"[Grp] Show 2nd Season - 07 [1080p].mkv"_s << seasonEpisode(2, 7);
        QTest::newRow("batch range") << u"[Grp] Show - 01-13 [Batch].mkv"_s << absolute(1, 13);
        QTest::newRow("batch range with ordinal season")
            << u"[Grp] Show 3rd Season - 01-13 [Batch].mkv"_s << seasonEpisode(3, 1, 13);
        QTest::newRow("version suffix") << u"Show - 05v2 [x].mkv"_s << absolute(5);
        QTest::newRow("E number") << u"Show E12 [720p].mkv"_s << absolute(12);
        QTest::newRow("word dash number") << u"Show-05.mkv"_s << absolute(5);
        QTest::newRow("word dash range") << u"Show-05-06.mkv"_s << absolute(5, 6);
        // Parts, volumes and films are no episodes.
        QTest::newRow("movie word") << u"Movie-02.mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("part word") << u"Show Part-02.mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("volume range falls to nothing")
            << u"Show Vol-01-02.mkv"_s << std::optional<LocalEpisodeParse>();
        // Codec and sound tags are no episodes either.
        QTest::newRow("MPEG-2") << u"Show.MPEG-2.mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("VC-1") << u"Show VC-1 [1080p].mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("DD-2.0") << u"Show.DD-2.0.mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("AAC-2.0 with an ordinal season")
            << u"Show 2nd Season AAC-2.0.mkv"_s << std::optional<LocalEpisodeParse>();
        // A decimal number is a recap between two episodes, never the episode it starts with.
        QTest::newRow("decimal after a dash")
            << u"[Grp] Show - 10.5 [1080p].mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("decimal SxxEyy")
            << u"Show.S02E10.5.720p.mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("decimal with an ordinal season")
            << u"Show 2nd Season - 12.5.mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("decimal E number")
            << u"Show E12.5 [720p].mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("decimal after a word")
            << u"Show-10.5.mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("decimal end leaves the episode")
            << u"Show.S01E05-06.5.mkv"_s << seasonEpisode(1, 5);
        QTest::newRow("layout after the episode is no fraction")
            << u"Show.S01E05.5.1.mkv"_s << seasonEpisode(1, 5);
        // Digits of other scripts read as no number.
        QTest::newRow("full-width digits")
            << u"Show.S０１E０２.mkv"_s << std::optional<LocalEpisodeParse>();
        QTest::newRow("no number at all")
            << u"Some Film.mkv"_s << std::optional<LocalEpisodeParse>();
        // Longer names are refused whole: no real file has one.
        QTest::newRow("longest name read")
            << padded(u"Show.S01E02."_s, u".mkv"_s, maximumParsedNameLength) << seasonEpisode(1, 2);
        QTest::newRow("longer name refused")
            << padded(u"Show.S01E02."_s, u".mkv"_s, maximumParsedNameLength + 1)
            << std::optional<LocalEpisodeParse>();
    }

    void parseLocalEpisode()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<LocalEpisodeParse>, expected);
        const auto actual = kivora::parseLocalEpisode(name);
        QCOMPARE(describe(actual), describe(expected));
        QCOMPARE(actual, expected);
    }

    // A pattern that does not compile costs a reading, never the parse: it simply never matches.
    void brokenPatternNeverMatches()
    {
        const QRegularExpression broken = safeRegex(u"(unclosed"_s);
        QVERIFY(broken.isValid());
        QVERIFY(!broken.match(u"(unclosed"_s).hasMatch());
        QVERIFY(!broken.match(QString()).hasMatch());
    }

    void parseOrdinalSeason_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("expected");

        QTest::newRow("numbered ordinal") << u"Show 2nd Season - 05"_s << std::optional<int>(2);
        QTest::newRow("dot as separator") << u"Show.12th Season.E01"_s << std::optional<int>(12);
        QTest::newRow("dot before Season is not enough")
            << u"Show.12th.Season"_s << std::optional<int>();
        QTest::newRow("suffix need not fit") << u"Show 2th Season"_s << std::optional<int>(2);
        QTest::newRow("20th is out of range") << u"Show 20th Season"_s << std::optional<int>();
        QTest::newRow("ordinal word") << u"Show Second Season"_s << std::optional<int>(2);
        QTest::newRow("ordinal word in capitals")
            << u"SHOW THIRD SEASON"_s << std::optional<int>(3);
        QTest::newRow("eleventh is not in the table")
            << u"Show eleventh season"_s << std::optional<int>();
        QTest::newRow("Season N") << u"Show Season 2 [1080p]"_s << std::optional<int>(2);
        QTest::newRow("Season 20") << u"Show Season 20"_s << std::optional<int>();
        QTest::newRow("leading zero") << u"Show Season 05"_s << std::optional<int>();
        QTest::newRow("Japanese counter") << u"Show Ni no Shou - 03"_s << std::optional<int>(2);
        QTest::newRow("Japanese counter between tildes")
            << u"Show ~San no Shou~"_s << std::optional<int>(3);
        QTest::newRow("numbered form wins over Season N")
            << u"Season 2 of the 3rd Season"_s << std::optional<int>(3);
        QTest::newRow("nothing") << u"Show - 05"_s << std::optional<int>();
    }

    void parseOrdinalSeason()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(kivora::parseOrdinalSeason(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestLocalEpisode)
#include "tst_localepisode.moc"
