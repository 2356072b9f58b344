#include "core/LRUCache.h"

#include <QString>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestLRUCache : public QObject
{
    Q_OBJECT

private slots:
    void leastRecentlyUsedGoesFirst()
    {
        LRUCache<QString, int> cache(2);
        cache.insert(u"A"_s, 1);
        cache.insert(u"B"_s, 2);
        QCOMPARE(cache.value(u"A"_s), 1); // A is now the most recent
        cache.insert(u"C"_s, 3);
        QCOMPARE(cache.value(u"B"_s), std::nullopt);
        QCOMPARE(cache.value(u"A"_s), 1);
        QCOMPARE(cache.value(u"C"_s), 3);

        // C was read after A, so A goes next; a look with contains() is not a use.
        QVERIFY(cache.contains(u"A"_s));
        cache.insert(u"D"_s, 4);
        QVERIFY(!cache.contains(u"A"_s));
        QVERIFY(cache.contains(u"C"_s));
        QCOMPARE(cache.count(), 2);
    }

    void overwritingNeverDropsAnotherEntry()
    {
        LRUCache<int, QString> cache(2);
        cache.insert(1, u"one"_s);
        cache.insert(2, u"two"_s);
        cache.insert(1, u"uno"_s); // full, but the key is already there
        QCOMPARE(cache.count(), 2);
        QVERIFY(cache.contains(2));

        // The overwrite counted as a use, so 2 is now the oldest.
        cache.insert(3, u"three"_s);
        QVERIFY(!cache.contains(2));
        QCOMPARE(cache.value(1), u"uno"_s);
    }

    void writingNoValueRemoves()
    {
        LRUCache<int, int> cache(3);
        cache.set(1, 10);
        cache.set(2, 20);
        cache.set(1, std::nullopt);
        cache.set(7, std::nullopt); // absent: nothing changes
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.value(1), std::nullopt);
        QCOMPARE(cache.value(2), 20);

        cache.removeAll();
        QCOMPARE(cache.count(), 0);
        cache.insert(3, 30); // usable again after emptying
        QCOMPARE(cache.value(3), 30);
    }

    void moveOnlyValuesThroughFind()
    {
        LRUCache<int, std::unique_ptr<int>> cache(1);
        cache.insert(1, std::make_unique<int>(5));
        QCOMPARE(**cache.find(1), 5);
        cache.insert(2, std::make_unique<int>(6));
        QVERIFY(!cache.find(1));
    }
};

QTEST_GUILESS_MAIN(TestLRUCache)
#include "tst_lrucache.moc"
