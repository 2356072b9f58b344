#include "renamer/scoring/ParsedInfoFromAI.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

using OptionalText = std::optional<QString>;
using OptionalNumber = std::optional<qint64>;

class TestParsedInfoFromAI : public QObject
{
    Q_OBJECT

private slots:
    void episodeRange_data()
    {
        QTest::addColumn<OptionalText>("text");
        QTest::addColumn<OptionalNumber>("episode");
        QTest::addColumn<OptionalNumber>("endEpisode");
        const OptionalNumber none;
        QTest::newRow("absent") << OptionalText() << none << none;
        QTest::newRow("blank") << OptionalText(u"  \n"_s) << none << none;
        QTest::newRow("single") << OptionalText(u"5"_s) << OptionalNumber(5) << none;
        QTest::newRow("trimmed") << OptionalText(u" 7 \n"_s) << OptionalNumber(7) << none;
        QTest::newRow("plain range")
            << OptionalText(u"5-6"_s) << OptionalNumber(5) << OptionalNumber(6);
        QTest::newRow("short end borrows digits")
            << OptionalText(u"12-3"_s) << OptionalNumber(12) << OptionalNumber(13);
        QTest::newRow("padded short end")
            << OptionalText(u"105-07"_s) << OptionalNumber(105) << OptionalNumber(107);
        QTest::newRow("borrowed end not after start")
            << OptionalText(u"19-8"_s) << OptionalNumber(19) << none;
        QTest::newRow("borrowed end past a hundred")
            << OptionalText(u"100-1"_s) << OptionalNumber(100) << OptionalNumber(101);
        QTest::newRow("same length, going down")
            << OptionalText(u"9-8"_s) << OptionalNumber(9) << none;
        QTest::newRow("equal ends") << OptionalText(u"4-4"_s) << OptionalNumber(4) << none;
        QTest::newRow("words around numbers")
            << OptionalText(u"E01 & E02"_s) << OptionalNumber(1) << OptionalNumber(2);
        QTest::newRow("only first two count")
            << OptionalText(u"1, 2, 3"_s) << OptionalNumber(1) << OptionalNumber(2);
        QTest::newRow("no number") << OptionalText(u"Episode"_s) << none << none;
        QTest::newRow("too large for 64 bits")
            << OptionalText(u"99999999999999999999"_s) << none << none;
        QTest::newRow("non-ASCII digits are no number")
            << OptionalText(u"\u0663-4"_s) << OptionalNumber(4) << none;
    }

    void episodeRange()
    {
        QFETCH(OptionalText, text);
        QFETCH(OptionalNumber, episode);
        QFETCH(OptionalNumber, endEpisode);
        const auto [first, last] = parseEpisodeRange(text);
        QCOMPARE(first, episode);
        QCOMPARE(last, endEpisode);
    }

    void conversion_data()
    {
        QTest::addColumn<OptionalText>("seasonText");
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<MediaType>("mediaType");
        QTest::newRow("plain season, film")
            << OptionalText(u"2"_s) << u"movie"_s << std::optional<int>(2) << MediaType::movie;
        QTest::newRow("leading zero")
            << OptionalText(u"02"_s) << u"series"_s << std::optional<int>(2) << MediaType::series;
        QTest::newRow("number then words, capital Movie")
            << OptionalText(u"2 (Part 2)"_s) << u"Movie"_s << std::optional<int>(2)
            << MediaType::series;
        QTest::newRow("letter first, film word")
            << OptionalText(u"S2"_s) << u"film"_s << std::optional<int>() << MediaType::series;
        QTest::newRow("leading blank")
            << OptionalText(u" 2"_s) << u"anime"_s << std::optional<int>() << MediaType::series;
        QTest::newRow("superscript digit")
            << OptionalText(u"2\u00b2"_s) << u"tv"_s << std::optional<int>() << MediaType::series;
        QTest::newRow("empty") << OptionalText(u""_s) << u"tv"_s << std::optional<int>()
                               << MediaType::series;
        QTest::newRow("beyond int") << OptionalText(u"4294967296"_s) << u"tv"_s
                                    << std::optional<int>() << MediaType::series;
    }

    void conversion()
    {
        QFETCH(OptionalText, seasonText);
        QFETCH(QString, type);
        QFETCH(std::optional<int>, season);
        QFETCH(MediaType, mediaType);
        AICleanupResult ai;
        ai.title = u"Show"_s;
        ai.year = u"2020"_s;
        ai.type = type;
        ai.season = seasonText;
        ai.episode = u"12-3"_s;
        ai.episodeTitle = u"Pilot"_s;
        ai.isSpecial = true;
        ai.resolution = u"1080p"_s;

        ParsedInfo expected;
        expected.title = u"Show"_s;
        expected.year = u"2020"_s;
        expected.season = season;
        expected.episode = 12;
        expected.endEpisode = 13;
        expected.episodeTitle = u"Pilot"_s;
        expected.mediaType = mediaType;
        QCOMPARE(parsedInfoFromAI(ai), expected);
    }
};

QTEST_GUILESS_MAIN(TestParsedInfoFromAI)
#include "tst_parsedinfofromai.moc"
