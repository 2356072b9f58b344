#include "tmdb/AirDates.h"

#include <QTest>

using namespace kivora::TMDB;
using namespace Qt::Literals::StringLiterals;

using Days = QList<std::optional<QString>>;

namespace {

QDateTime utc(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

} // namespace

class TestAirDates : public QObject
{
    Q_OBJECT

private slots:
    void airDates_data()
    {
        QTest::addColumn<Days>("days");
        QTest::addColumn<bool>("aired");
        QTest::addColumn<std::optional<QDateTime>>("next");

        // Reference: 2024-05-01 00:00 UTC.
        QTest::newRow("the reference day has aired and is not next")
            << Days {u"2024-05-01"_s} << true << std::optional<QDateTime>();
        QTest::newRow("unreadable entries are passed over")
            << Days {u""_s, std::nullopt, u"soon"_s, u"2024-06-01"_s, u"2024-05-20"_s} << false
            << std::optional<QDateTime>(utc(2024, 5, 20));
        QTest::newRow("a time of day is not a day")
            << Days {u"2024-04-01T10:00:00Z"_s, u"2024-05-02"_s} << false
            << std::optional<QDateTime>(utc(2024, 5, 2));
        QTest::newRow("empty list") << Days {} << false << std::optional<QDateTime>();
    }

    void airDates()
    {
        QFETCH(Days, days);
        QFETCH(bool, aired);
        QFETCH(std::optional<QDateTime>, next);

        QCOMPARE(hasAired(days, utc(2024, 5, 1)), aired);
        QCOMPARE(nextAirDate(days, utc(2024, 5, 1)), next);
    }

    void earlierDate()
    {
        const QDateTime may = utc(2024, 5, 1);
        const QDateTime june = utc(2024, 6, 1);
        QCOMPARE(kivora::TMDB::earlierDate(june, may), may);
        QCOMPARE(kivora::TMDB::earlierDate(std::nullopt, june), june);
        QCOMPARE(kivora::TMDB::earlierDate(may, std::nullopt), may);
        QCOMPARE(kivora::TMDB::earlierDate(std::nullopt, std::nullopt), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAirDates)
#include "tst_airdates.moc"
