#include "platform/Random.h"

#include <QTest>

#include <limits>

using namespace kivora::platform;

class TestRandom : public QObject
{
    Q_OBJECT

private slots:
    void sameSeedGivesTheSameSequence()
    {
        Random a(42);
        Random b(42);
        Random other(43);
        QList<double> first, second, third;
        for (int i = 0; i < 5; ++i) {
            first.append(a.uniform(0, 1));
            second.append(b.uniform(0, 1));
            third.append(other.uniform(0, 1));
        }
        QCOMPARE(first, second);
        QVERIFY(first != third);
        QCOMPARE(a.integer(1, 1000), b.integer(1, 1000));
        QCOMPARE(a.bytes(16), b.bytes(16));
        QCOMPARE(a.bytes(16).size(), 16);
    }

    void drawsStayInTheirRange()
    {
        Random random(7);
        bool sawLowest = false;
        bool sawHighest = false;
        for (int i = 0; i < 2000; ++i) {
            const double open = random.uniform(-1.5, 2.5);
            QVERIFY(open >= -1.5 && open < 2.5);
            const double closed = random.uniformClosed(0.0, 0.3);
            QVERIFY(closed >= 0.0 && closed <= 0.3);
            const qint64 n = random.integer(-2, 2);
            QVERIFY(n >= -2 && n <= 2);
            sawLowest |= n == -2;
            sawHighest |= n == 2;
        }
        QVERIFY(sawLowest && sawHighest);
        // The whole qint64 range has a span that does not fit in a qint64.
        random.integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        QCOMPARE(random.integer(5, 5), 5);
        QCOMPARE(random.uniformClosed(1.0, 1.0), 1.0);
    }
};

QTEST_GUILESS_MAIN(TestRandom)
#include "tst_random.moc"
