#include "media/SRTParser.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;
using SRTParser::SubtitleEntry;

namespace kivora::SRTParser {
char *toString(const SubtitleEntry &entry)
{
    return qstrdup(QStringLiteral("#%1 %2-%3 \"%4\"")
                       .arg(entry.index)
                       .arg(entry.startTime)
                       .arg(entry.endTime)
                       .arg(entry.text)
                       .toUtf8()
                       .constData());
}
} // namespace kivora::SRTParser

namespace {

const QString plainFile = u"1\n00:00:01,000 --> 00:00:02,500\n<i>Hello</i>\nthere\n\n"
                          "2\n00:00:03,000 --> 00:00:04,000\n{\\an8}Up top\n"_s;

QList<SubtitleEntry> dialogueEvery10s(int last)
{
    QList<SubtitleEntry> entries;
    for (int second = 0; second <= last; second += 10)
        entries.append(SubtitleEntry {second / 10 + 1, double(second), second + 2.0, u"Talk"_s});
    return entries;
}

} // namespace

class TestSRTParser : public QObject
{
    Q_OBJECT

private slots:
    void parsesBlocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<SubtitleEntry>>("expected");

        const QList<SubtitleEntry> plain {{1, 1.0, 2.5, u"Hello\nthere"_s},
                                          {2, 3.0, 4.0, u"Up top"_s}};
        QTest::newRow("plain") << plainFile << plain;
        QTest::newRow("byte-order mark") << QChar(0xFEFF) + plainFile << plain;
        QTest::newRow("CR LF") << QString(plainFile).replace(u"\n"_s, u"\r\n"_s) << plain;
        QTest::newRow("lone CR") << QString(plainFile).replace(u'\n', u'\r') << plain;
        QTest::newRow("no number line, word as number")
            << u"00:00:05,000 --> 00:00:06,000\nFirst\n\nabc\n00:00:07,000 --> 00:00:08,000\n"
               "Second"_s
            << QList<SubtitleEntry> {{1, 5, 6, u"First"_s}, {2, 7, 8, u"Second"_s}};
        QTest::newRow("empty block does not advance the index")
            << u"7\n00:00:01,000 --> 00:00:02,000\n\n00:00:03,000 --> 00:00:04,000\nText"_s
            << QList<SubtitleEntry> {{1, 3, 4, u"Text"_s}};
        QTest::newRow("brace group without backslash stays")
            << u"1\n00:00:01,000 --> 00:00:02,000\n{music} plays"_s
            << QList<SubtitleEntry> {{1, 1, 2, u"{music} plays"_s}};
        QTest::newRow("a line of one space does not separate blocks")
            << u"1\n00:00:01,000 --> 00:00:02,000\nOne\n \n2\n00:00:03,000 --> 00:00:04,000\nTwo"_s
            << QList<SubtitleEntry> {{1, 1, 2, u"One\n2\n00:00:03,000 --> 00:00:04,000\nTwo"_s}};
        QTest::newRow("unreadable times skipped")
            << u"1\n00:01,000 --> 00:00:02,000\nTwo parts\n\n"
               "2\n00:00:01:000 --> 00:00:02,000\nFour parts\n\n"
               "3\n00:00:01,000 --> 00:00:02,000 --> 00:00:03,000\nTwo arrows\n\n"
               "4\n0:0:1,5 --> 00:00:01,000 X1:100 X2:600 Y1:50 Y2:80\nRead"_s
            << QList<SubtitleEntry> {{4, 1.5, 1.0, u"Read"_s}};
        QTest::newRow("sorted by start, ties keep file order")
            << u"1\n00:00:09.000 --> 00:00:10.000\nLate\n\n2\n00:00:01.000 --> 00:00:02.000\n"
               "Early\n\n3\n00:00:01.000 --> 00:00:03.000\nEarly too"_s
            << QList<SubtitleEntry> {
                   {2, 1, 2, u"Early"_s}, {3, 1, 3, u"Early too"_s}, {1, 9, 10, u"Late"_s}};
        QTest::newRow("garbage") << u"\uFEFF\r\n-->\n\n\n1\n-->-->\n\r\r:::\n99999999999999999999"_s
                                 << QList<SubtitleEntry> {};
        QTest::newRow("huge index falls back to position")
            << u"99999999999999999999\n00:00:01,000 --> 00:00:02,000\nBig"_s
            << QList<SubtitleEntry> {{1, 1, 2, u"Big"_s}};
    }

    void parsesBlocks()
    {
        QFETCH(QString, text);
        QFETCH(QList<SubtitleEntry>, expected);
        QCOMPARE(SRTParser::parse(text), expected);
    }

    void recognisesDialogue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dialogue");
        QTest::newRow("three characters") << u"OK."_s << true;
        QTest::newRow("two letters") << u"Hi"_s << false;
        QTest::newRow("two note signs") << u"♪ ♪"_s << false;
        QTest::newRow("emoji notes and dashes") << u"🎵 - 🎶"_s << false;
        QTest::newRow("marker") << u"[Music Playing]"_s << false;
        QTest::newRow("bracketed") << u"[Door slams]"_s << false;
        QTest::newRow("parenthesised") << u"(LAUGHS)"_s << false;
        QTest::newRow("credit") << u"Subtitles by Someone"_s << false;
        QTest::newRow("site") << u"Download from OpenSubtitles today"_s << false;
        QTest::newRow("question") << u"Where are you?"_s << true;
    }

    void recognisesDialogue()
    {
        QFETCH(QString, text);
        QFETCH(bool, dialogue);
        QCOMPARE(SRTParser::isDialogue(text), dialogue);
    }

    void choosesSampleTimes_data()
    {
        QTest::addColumn<QList<SubtitleEntry>>("entries");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("no dialogue")
            << QList<SubtitleEntry> {{1, 10, 12, u"[Music]"_s}} << QList<double> {};
        QTest::newRow("one line at 10 s")
            << QList<SubtitleEntry> {{1, 10, 12, u"Hello there"_s}} << QList<double> {8};
        QTest::newRow("one line at 1.5 s")
            << QList<SubtitleEntry> {{1, 1.5, 3, u"Hello there"_s}} << QList<double> {0};
        QTest::newRow("every 10 s to 3000 s")
            << dialogueEvery10s(3000) << QList<double> {1258, 1378, 1498};
        QTest::newRow("every 10 s to 200 s, second pass at half spacing")
            << dialogueEvery10s(200) << QList<double> {108, 168};
    }

    void choosesSampleTimes()
    {
        QFETCH(QList<SubtitleEntry>, entries);
        QFETCH(QList<double>, expected);
        QCOMPARE(SRTParser::dialogueSampleTimes(entries, 3, 120), expected);
    }
};

QTEST_GUILESS_MAIN(TestSRTParser)
#include "tst_srtparser.moc"
