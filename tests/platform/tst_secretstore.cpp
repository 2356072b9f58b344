#include "platform/KeychainSecretStore.h"
#include "platform/MemorySecretStore.h"

#include <QElapsedTimer>
#include <QTest>

using namespace kivora::platform;
using namespace Qt::Literals::StringLiterals;

using Status = SecretStore::Status;

class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void memoryStoreKeepsGenericPasswordSemantics()
    {
        MemorySecretStore store;
        const QString service = u"com.kivo.sonarr"_s;

        QCOMPARE(QCoro::waitFor(store.read(service, u"a"_s)).status, Status::itemNotFound);
        QCOMPARE(QCoro::waitFor(store.update(service, u"a"_s, "k1")).status, Status::itemNotFound);
        QCOMPARE(QCoro::waitFor(store.remove(service, u"a"_s)).status, Status::itemNotFound);
        QCOMPARE(store.itemCount(), 0);

        QVERIFY(QCoro::waitFor(store.add(service, u"a"_s, "k1")).succeeded());
        const auto duplicate = QCoro::waitFor(store.add(service, u"a"_s, "other"));
        QCOMPARE(duplicate.status, Status::duplicate);
        QCOMPARE(QCoro::waitFor(store.read(service, u"a"_s)).secret, QByteArray("k1"));

        // Items are keyed by service and account together.
        QCOMPARE(QCoro::waitFor(store.read(u"com.kivo.radarr"_s, u"a"_s)).status,
                 Status::itemNotFound);
        QCOMPARE(QCoro::waitFor(store.read(service, u"b"_s)).status, Status::itemNotFound);

        QVERIFY(QCoro::waitFor(store.update(service, u"a"_s, "k2")).succeeded());
        QCOMPARE(QCoro::waitFor(store.read(service, u"a"_s)).secret, QByteArray("k2"));

        // save() updates an existing item and adds a missing one.
        QVERIFY(QCoro::waitFor(store.save(service, u"a"_s, "k3")).succeeded());
        QVERIFY(QCoro::waitFor(store.save(service, u"b"_s, "k4")).succeeded());
        QCOMPARE(QCoro::waitFor(store.read(service, u"a"_s)).secret, QByteArray("k3"));
        QCOMPARE(QCoro::waitFor(store.read(service, u"b"_s)).secret, QByteArray("k4"));
        QCOMPARE(store.itemCount(), 2);

        QVERIFY(QCoro::waitFor(store.remove(service, u"a"_s)).succeeded());
        QCOMPARE(QCoro::waitFor(store.read(service, u"a"_s)).status, Status::itemNotFound);
        QCOMPARE(store.itemCount(), 1);
    }

    void keychainWithoutASecretServiceIsUnavailable()
    {
        // The test runner gives no session bus, as on a headless machine.
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), u"disabled:"_s);
        KeychainSecretStore store;
        const QString service = u"com.kivo.test"_s;
        QElapsedTimer elapsed;
        elapsed.start();

        const auto read = QCoro::waitFor(store.read(service, u"a"_s));
        QCOMPARE(read.status, Status::unavailable);
        QVERIFY(read.secret.isEmpty());
        QCOMPARE(QCoro::waitFor(store.add(service, u"a"_s, "secret")).status, Status::unavailable);
        QCOMPARE(QCoro::waitFor(store.update(service, u"a"_s, "secret")).status,
                 Status::unavailable);
        QCOMPARE(QCoro::waitFor(store.save(service, u"a"_s, "secret")).status, Status::unavailable);
        QCOMPARE(QCoro::waitFor(store.remove(service, u"a"_s)).status, Status::unavailable);
        QVERIFY2(elapsed.elapsed() < 5000, "an absent secret service must answer promptly");
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
