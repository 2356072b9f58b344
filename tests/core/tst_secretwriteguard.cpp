#include "core/AppLogger.h"
#include "core/SecretWriteGuard.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/TestHost.h"
#include "support/LogWatch.h"
#include "support/TempFolder.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestSecretWriteGuard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { platform::clearTestHostOverride(); }

    void skipNoticesAreOneLinePerChange()
    {
        const test::LogWatch watch;
        QVERIFY(!secretWriteSkippedInTestHost(u"update"_s));
        platform::setTestHostOverride(true);
        for (const QString &operation :
             {u"update"_s, u"update"_s, u"update"_s, u"delete"_s, u"update"_s})
            QVERIFY(secretWriteSkippedInTestHost(operation));
        QCOMPARE(watch.lines(),
                 (QStringList {u"[INFO] Keychain update skipped — test host"_s,
                               u"[INFO] Keychain delete skipped — test host"_s,
                               u"[INFO] Keychain update skipped — test host"_s}));
    }

    void testHostLeavesTheSyncedStoreAlone()
    {
        const test::TempFolder folder;
        platform::CloudKeyValueStore store(folder.filePath(u"kvs.json"_s));
        setKVSValue(u"one"_s, u"theme"_s, store, AppLogger::shared());
        QCOMPARE(store.value(u"theme"_s), QVariant(u"one"_s));

        const test::LogWatch watch;
        platform::setTestHostOverride(true);
        setKVSValue(u"two"_s, u"theme"_s, store, AppLogger::shared());
        setKVSValue(QVariant(), u"theme"_s, store, AppLogger::shared());
        QCOMPARE(store.value(u"theme"_s), QVariant(u"one"_s));
        QCOMPARE(watch.lines(),
                 QStringList {u"[INFO] iCloud key-value write skipped — test host"_s});

        platform::clearTestHostOverride();
        setKVSValue(QVariant(), u"theme"_s, store, AppLogger::shared());
        QVERIFY(!store.value(u"theme"_s).isValid());
    }
};

QTEST_GUILESS_MAIN(TestSecretWriteGuard)
#include "tst_secretwriteguard.moc"
