#include "core/LogStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestLogStore : public QObject
{
    Q_OBJECT

private slots:
    void oldestLinesGoInBatches()
    {
        LogStore store;
        QSignalSpy revisions(&store, &LogStore::revisionChanged);
        for (int i = 1; i <= LogStore::maxEntries; ++i)
            store.append(u"line %1"_s.arg(i));
        QCOMPARE(store.entries().size(), 5000);

        store.append(u"line 5001"_s);
        QCOMPARE(store.entries().size(), 4501);
        QCOMPARE(store.entries().constFirst(), u"line 501"_s);
        QCOMPARE(store.entries().constLast(), u"line 5001"_s);
        QCOMPARE(store.revision(), 5001u);
        QCOMPARE(revisions.size(), 5001);

        // No further trim until the list passes 5000 again.
        for (int i = 5002; i <= 5500; ++i)
            store.append(u"line %1"_s.arg(i));
        QCOMPARE(store.entries().size(), 5000);
        store.append(u"line 5501"_s);
        QCOMPARE(store.entries().size(), 4501);
        QCOMPARE(store.entries().constFirst(), u"line 1001"_s);
    }
};

QTEST_GUILESS_MAIN(TestLogStore)
#include "tst_logstore.moc"
