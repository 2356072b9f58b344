#include "platform/CancellationToken.h"

#include <QTest>

using namespace kivora::platform;

class TestCancellation : public QObject
{
    Q_OBJECT

private slots:
    void defaultTokenIsNeverCancelled()
    {
        const CancellationToken token;
        QVERIFY(!token.isCancelled());
        QVERIFY(!token.canBeCancelled());
        int calls = 0;
        auto sub = token.onCancelled([&] { ++calls; });
        QCOMPARE(calls, 0);
    }

    void callbacksRunOnceOnCancel()
    {
        CancellationSource source;
        const auto token = source.token();
        int calls = 0;
        auto sub = token.onCancelled([&] { ++calls; });
        source.cancel();
        source.cancel();
        QVERIFY(token.isCancelled());
        QCOMPARE(calls, 1);

        // Subscribing after the fact runs the callback at once.
        int late = 0;
        auto lateSub = token.onCancelled([&] { ++late; });
        QCOMPARE(late, 1);
    }

    void droppedSubscriptionDoesNotRun()
    {
        CancellationSource source;
        int calls = 0;
        {
            auto sub = source.token().onCancelled([&] { ++calls; });
        }
        source.cancel();
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestCancellation)
#include "tst_cancellation.moc"
