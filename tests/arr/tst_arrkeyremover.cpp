// The reset's deletion of Arr API keys reaches the item of the right service and no other.

#include "arr/ApiKeyCache.h"
#include "arr/ArrKeyRemover.h"
#include "arr/ArrServiceBase.h"
#include "platform/MemorySecretStore.h"
#include "support/RunTask.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

Q_DECLARE_METATYPE(kivora::SettingsArrKeysHook::Service)

class TestArrKeyRemover : public QObject
{
    Q_OBJECT

private slots:
    void deletesOnlyThatServicesKey_data()
    {
        QTest::addColumn<SettingsArrKeysHook::Service>("service");
        QTest::addColumn<QString>("keyService");
        QTest::newRow("radarr") << SettingsArrKeysHook::Service::radarr
                                << ArrServiceBase::radarrKeyService;
        QTest::newRow("sonarr") << SettingsArrKeysHook::Service::sonarr
                                << ArrServiceBase::sonarrKeyService;
        QTest::newRow("prowlarr") << SettingsArrKeysHook::Service::prowlarr
                                  << ArrServiceBase::prowlarrKeyService;
    }
    void deletesOnlyThatServicesKey()
    {
        QFETCH(SettingsArrKeysHook::Service, service);
        QFETCH(QString, keyService);
        platform::MemorySecretStore secrets;
        ApiKeyCache keys(ApiKeyCache::secretStoreReader(secrets));
        const QUuid connection = QUuid::createUuid();
        const QString account = connection.toString(QUuid::WithoutBraces).toUpper();
        for (const QString &name :
             {ArrServiceBase::radarrKeyService, ArrServiceBase::sonarrKeyService,
              ArrServiceBase::prowlarrKeyService})
            test::runTask(secrets.add(name, account, "key"));
        keys.store(u"key"_s, {keyService, account});

        ArrKeyRemover(secrets, keys).deleteAPIKey(service, connection);
        QTRY_COMPARE(secrets.itemCount(), 2);
        QCOMPARE(test::runTask(secrets.read(keyService, account)).status,
                 platform::SecretStore::Status::itemNotFound);
        // Nor does the cache hand out the deleted key.
        QVERIFY(!test::runTask(keys.value({keyService, account})));
    }
};

QTEST_GUILESS_MAIN(TestArrKeyRemover)
#include "tst_arrkeyremover.moc"
