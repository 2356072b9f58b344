#include "platform/NotificationCenter.h"

#include <QTest>
#include <QThread>

#include <memory>

using namespace kivora::platform;
using namespace Qt::Literals::StringLiterals;

namespace {
struct Delivery
{
    QVariantMap userInfo;
    QThread *thread = nullptr;
};
} // namespace

class TestNotificationCenter : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: nothing else in this process may have touched shared() yet.
    void sharedCenterFirstReachedFromAWorkerLivesOnTheMainThread()
    {
        NotificationCenter *center = nullptr;
        std::unique_ptr<QThread> worker(
            QThread::create([&center] { center = &NotificationCenter::shared(); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QCOMPARE(center->thread(), QThread::currentThread());
    }

    void postOnTheMainThreadDeliversAtOnce()
    {
        NotificationCenter center;
        QObject context;
        QList<QVariantMap> seen;
        int bare = 0;
        center.observe(u"KivoSettingsDidChange"_s, &context,
                       [&seen](const QVariantMap &info) { seen.append(info); });
        center.observe(u"KivoSettingsDidChange"_s, &context, [&bare] { ++bare; });

        center.post(u"KivoAccountSessionEnded"_s);
        center.post(u"KivoSettingsDidChange"_s, {{u"key"_s, u"theme"_s}});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.constFirst().value(u"key"_s), QVariant(u"theme"_s));
        QCOMPARE(bare, 1);
    }

    void postsFromAWorkerArriveOnTheMainThreadInOrder()
    {
        NotificationCenter center;
        QObject context;
        QList<Delivery> deliveries;
        center.observe(u"tick"_s, &context, [&deliveries](const QVariantMap &info) {
            deliveries.append({info, QThread::currentThread()});
        });

        std::unique_ptr<QThread> worker(QThread::create([&center] {
            for (int i = 0; i < 20; ++i)
                center.post(u"tick"_s, {{u"n"_s, i}});
        }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QTRY_COMPARE(deliveries.size(), 20);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(deliveries.at(i).userInfo.value(u"n"_s).toInt(), i);
            QCOMPARE(deliveries.at(i).thread, QThread::currentThread());
        }
    }
};

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"
