#include "renamer/processing/ReGrabWindows.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

class TestReGrabWindows : public QObject
{
    Q_OBJECT

private slots:
    void keyPadsSeasonAndEpisode_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("episode");
        QTest::addColumn<QString>("key");
        QTest::newRow("single digits padded") << 412 << 1 << 5 << u"412-S01E05"_s;
        QTest::newRow("three-digit special") << 412 << 0 << 123 << u"412-S00E123"_s;
        QTest::newRow("wide season and episode") << 7 << 10 << 100 << u"7-S10E100"_s;
    }
    void keyPadsSeasonAndEpisode()
    {
        QFETCH(int, series);
        QFETCH(int, season);
        QFETCH(int, episode);
        QFETCH(QString, key);
        QCOMPARE(ReGrabWindows::key(series, season, episode), key);
    }

    void windowClosesAtTwelveHours_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("open");
        QTest::newRow("11 h 59 min") << qint64(11 * 3600 + 59 * 60) << true;
        QTest::newRow("12 h less a millisecond") << qint64(-1) << true;
        QTest::newRow("exactly 12 h") << qint64(12 * 3600) << false;
        QTest::newRow("opened in the future") << qint64(-3600) << true;
    }
    void windowClosesAtTwelveHours()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, open);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        // -1 stands for one millisecond short of the window length.
        const QDateTime opened =
            ageSeconds == -1 ? now.addMSecs(-(12 * 3600 * 1000 - 1)) : now.addSecs(-ageSeconds);
        ReGrabWindows windows;
        windows.open(u"412-S01E05"_s, opened);
        QCOMPARE(windows.isOpen(u"412-S01E05"_s, now), open);
        QCOMPARE(windows.prune(now), !open);
        QCOMPARE(windows.entries.contains(u"412-S01E05"_s), open);
    }

    void reopeningKeepsTheLaterTime()
    {
        const QDateTime first = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        ReGrabWindows windows;
        windows.open(u"7-S02E03"_s, first);
        windows.open(u"7-S02E03"_s, first.addSecs(13 * 3600));
        QCOMPARE(windows.entries.size(), 1);
        QVERIFY(windows.isOpen(u"7-S02E03"_s, first.addSecs(24 * 3600)));
    }

    void fileFormRoundTrips()
    {
        ReGrabWindows empty;
        QCOMPARE(json::encode(empty), R"({"entries":{}})");
        QCOMPARE(json::decode<ReGrabWindows>(json::encode(empty)), empty);

        // Seconds since 2001 with their fraction.
        const auto read = json::decode<ReGrabWindows>(R"({"entries":{"7-S02E03":1.5},"x":1})");
        QCOMPARE(read.entries.value(u"7-S02E03"_s),
                 QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC));
        QCOMPARE(json::decode<ReGrabWindows>(json::encode(read)), read);
    }

    void undecodableFilesFail_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("no entries") << QByteArray(R"({"windows":{}})");
        QTest::newRow("text time") << QByteArray(R"({"entries":{"7-S02E03":"now"}})");
        QTest::newRow("entries a list") << QByteArray(R"({"entries":[]})");
    }
    void undecodableFilesFail()
    {
        QFETCH(QByteArray, data);
        QVERIFY_THROWS_EXCEPTION(json::DecodingError, json::decode<ReGrabWindows>(data));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestReGrabWindows)
#include "tst_regrabwindows.moc"
