#include "core/models/CalendarDay.h"
#include "core/models/EpisodeLabel.h"

#include <QTest>
#include <QTimeZone>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestEpisodeLabels : public QObject
{
    Q_OBJECT

private slots:
    void tags()
    {
        QCOMPARE(EpisodeLabel::tag(1, 5), u"S01E05"_s);
        QCOMPARE(EpisodeLabel::tag(3, 7), u"S03E07"_s);
        QCOMPARE(EpisodeLabel::tag(10, 100), u"S10E100"_s);
        QCOMPARE(EpisodeLabel::tag(2), u"S02"_s);
        QCOMPARE(EpisodeLabel::compact(1, 5), u"S1, E5"_s);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("spelledOut");
        QTest::newRow("episode") << u"S01E05"_s << u"S1, E5"_s << u"Season 1, Episode 5"_s;
        QTest::newRow("lower case") << u"s2e10"_s << u"S2, E10"_s << u"Season 2, Episode 10"_s;
        QTest::newRow("zeros") << u"S00E00"_s << u"S0, E0"_s << u"Season 0, Episode 0"_s;
        QTest::newRow("season") << u"S03"_s << u"Season 3"_s << u"Season 3"_s;
        QTest::newRow("empty season") << u"SE5"_s << u"SE5"_s << u"SE5"_s;
        QTest::newRow("empty episode") << u"S1E"_s << u"S1E"_s << u"S1E"_s;
        QTest::newRow("three pieces") << u"S1E2E3"_s << u"S1E2E3"_s << u"S1E2E3"_s;
        QTest::newRow("no tag") << u"Special"_s << u"Special"_s << u"Special"_s;
        QTest::newRow("not a number") << u"S1xE2"_s << u"S1xE2"_s << u"S1xE2"_s;
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void labels()
    {
        QFETCH(QString, tag);
        QFETCH(QString, compact);
        QFETCH(QString, spelledOut);
        QCOMPARE(EpisodeLabel::compact(tag), compact);
        QCOMPARE(EpisodeLabel::spelledOut(tag), spelledOut);
    }

    void spelledOutWithTitle()
    {
        QCOMPARE(EpisodeLabel::spelledOut(u"S01E02"_s, u"Pilot"_s),
                 u"Season 1, Episode 2 \u00B7 Pilot"_s);
        QCOMPARE(EpisodeLabel::spelledOut(u"S01E02"_s, QString()), u"Season 1, Episode 2"_s);
        QCOMPARE(EpisodeLabel::spelledOut(u"S01E02"_s, std::nullopt), u"Season 1, Episode 2"_s);
    }

    void tagsInsideText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("spelledOut");
        QTest::newRow("file name") << u"Show.S01E02.1080p"_s << u"Show.S1, E2.1080p"_s
                                   << u"Show.Season 1, Episode 2.1080p"_s;
        QTest::newRow("two tags, lower case")
            << u"s01e05 and S02E10 are out"_s << u"S1, E5 and S2, E10 are out"_s
            << u"Season 1, Episode 5 and Season 2, Episode 10 are out"_s;
        QTest::newRow("glued to letters") << u"xS01E02"_s << u"xS01E02"_s << u"xS01E02"_s;
        QTest::newRow("glued to underscore") << u"S01E02_x"_s << u"S01E02_x"_s << u"S01E02_x"_s;
        QTest::newRow("four season digits") << u"S1000E02"_s << u"S1000E02"_s << u"S1000E02"_s;
        QTest::newRow("four episode digits")
            << u"S1E1000"_s << u"S1, E1000"_s << u"Season 1, Episode 1000"_s;
        QTest::newRow("five episode digits") << u"S1E10000"_s << u"S1E10000"_s << u"S1E10000"_s;
    }

    void tagsInsideText()
    {
        QFETCH(QString, text);
        QFETCH(QString, compact);
        QFETCH(QString, spelledOut);
        QCOMPARE(EpisodeLabel::compactTags(text), compact);
        QCOMPARE(EpisodeLabel::spelledOutTags(text), spelledOut);
    }

    void dayStrings()
    {
        // 23:30 on 5 March in a zone eight hours behind UTC is already 6 March in UTC.
        const QDateTime evening(QDate(2026, 3, 5), QTime(23, 30), QTimeZone(-8 * 3600));
        QCOMPARE(CalendarDay::string(evening), u"2026-03-06"_s);

        const QDateTime start(QDate(2026, 3, 5), QTime(0, 0), QTimeZone::utc());
        QCOMPARE(CalendarDay::date(u"2026-03-05"_s), start);
        QVERIFY(CalendarDay::isOnOrBefore(u"2026-03-05"_s, start));
        QVERIFY(!CalendarDay::isOnOrBefore(u"2026-03-05"_s, start.addMSecs(-1)));
        QVERIFY(!CalendarDay::isOnOrBefore(std::nullopt, start));
    }

    void badDayStrings_data()
    {
        QTest::addColumn<std::optional<QString>>("day");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
        QTest::newRow("no such day") << std::optional<QString>(u"2026-02-30"_s);
        QTest::newRow("with time") << std::optional<QString>(u"2026-03-05T00:00:00Z"_s);
        QTest::newRow("short month") << std::optional<QString>(u"2026-3-05"_s);
        QTest::newRow("blank around") << std::optional<QString>(u" 2026-03-05"_s);
    }

    void badDayStrings()
    {
        QFETCH(std::optional<QString>, day);
        QCOMPARE(CalendarDay::date(day), std::nullopt);
        QCOMPARE(CalendarDay::displayText(day.value_or(QString()), QLocale(u"en_US"_s)),
                 std::nullopt);
    }

    void displayTextHasNoWeekday_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << u"en_US"_s << u"March 5, 2026"_s;
        QTest::newRow("de_DE") << u"de_DE"_s << u"5. März 2026"_s;
        QTest::newRow("fr_FR") << u"fr_FR"_s << u"5 mars 2026"_s;
    }

    void displayTextHasNoWeekday()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(CalendarDay::displayText(u"2026-03-05"_s, QLocale(locale)), text);
    }
};

QTEST_GUILESS_MAIN(TestEpisodeLabels)
#include "tst_episodelabels.moc"
