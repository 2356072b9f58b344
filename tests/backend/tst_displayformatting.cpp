#include "backend/DisplayFormatting.h"

#include <QLocale>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

class TestDisplayFormatting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void minutes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");

        QTest::newRow("none") << 0 << u"0m"_s;
        QTest::newRow("just under an hour") << 59 << u"59m"_s;
        QTest::newRow("one hour") << 60 << u"1h 0m"_s;
        QTest::newRow("61") << 61 << u"1h 1m"_s;
        QTest::newRow("125") << 125 << u"2h 5m"_s;
        QTest::newRow("negative keeps its sign") << -5 << u"-5m"_s;
    }

    void minutes()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(formatMinutesAsHoursAndMinutes(minutes), text);
    }

    void dayDate_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<std::optional<QString>>("shown");

        QTest::newRow("full date") << u"2024-03-15"_s << std::optional(u"March 15, 2024"_s);
        QTest::newRow("bare year") << u"2024"_s << std::optional(u"2024"_s);
        QTest::newRow("year and month") << u"2024-03"_s << std::optional(u"2024"_s);
        QTest::newRow("impossible day") << u"2024-02-30"_s << std::optional(u"2024"_s);
        QTest::newRow("short word") << u"tba"_s << std::optional(u"tba"_s);
        // Four characters as the user sees them: the accent stays with its letter.
        QTest::newRow("combining accent")
            << u"e\u0301te\u0301se"_s << std::optional(u"e\u0301te\u0301s"_s);
        QTest::newRow("empty") << QString() << std::optional<QString>();
    }

    void dayDate()
    {
        QFETCH(QString, input);
        QFETCH(std::optional<QString>, shown);
        QCOMPARE(parseDayDate(input), shown);
    }
};

QTEST_GUILESS_MAIN(TestDisplayFormatting)
#include "tst_displayformatting.moc"
