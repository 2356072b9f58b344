#include "arr/ApiKeyCache.h"
#include "platform/MemorySecretStore.h"
#include "support/RunTask.h"
#include "support/TaskProbe.h"

#include <QCoroSignal>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// A secret store read that waits until the test lets it answer.
class HeldReads : public QObject
{
    Q_OBJECT

public:
    int reads = 0;
    std::optional<QString> answer;

    ApiKeyCache::Reader reader()
    {
        return [this](ApiKeyItem) -> QCoro::Task<std::optional<QString>> {
            ++reads;
            co_await qCoro(this, &HeldReads::released);
            co_return answer;
        };
    }

signals:
    void released();
};

const ApiKeyItem radarrItem {u"com.kivo.radarr"_s, u"6F9619FF-8B86-D011-B42D-00CF4FC964FF"_s};

} // namespace

class ApiKeyCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void concurrentCallersShareOneRead()
    {
        HeldReads store;
        store.answer = u"key-1"_s;
        ApiKeyCache cache(store.reader());
        const auto first = test::start(cache.value(radarrItem));
        const auto second = test::start(cache.value(radarrItem));
        QCOMPARE(store.reads, 1);
        emit store.released();
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(first->value, std::optional<QString>(u"key-1"_s));
        QCOMPARE(second->value, first->value);
        QCOMPARE(test::runTask(cache.value(radarrItem)), u"key-1"_s);
        QCOMPARE(store.reads, 1);
    }

    void saveDuringAReadKeepsTheNewKey()
    {
        HeldReads store;
        store.answer = u"old"_s;
        ApiKeyCache cache(store.reader());
        const auto reading = test::start(cache.value(radarrItem));
        cache.invalidate(radarrItem);
        cache.store(u"new"_s, radarrItem);
        emit store.released();
        QTRY_VERIFY(reading->done);
        QCOMPARE(reading->value, std::optional<QString>(u"old"_s));
        QCOMPARE(test::runTask(cache.value(radarrItem)), u"new"_s);
        QCOMPARE(store.reads, 1);
    }

    void deleteDuringAReadKeepsNothing()
    {
        HeldReads store;
        store.answer = u"old"_s;
        ApiKeyCache cache(store.reader());
        const auto reading = test::start(cache.value(radarrItem));
        cache.invalidate(radarrItem);
        emit store.released();
        QTRY_VERIFY(reading->done);
        QCOMPARE(reading->value, std::optional<QString>(u"old"_s));
        const auto again = test::start(cache.value(radarrItem));
        QCOMPARE(store.reads, 2);
        emit store.released();
        QTRY_VERIFY(again->done);
    }

    void missingKeyIsReadEveryTime()
    {
        platform::MemorySecretStore secrets;
        int reads = 0;
        ApiKeyCache cache([&](ApiKeyItem item) -> QCoro::Task<std::optional<QString>> {
            ++reads;
            co_return co_await ApiKeyCache::secretStoreReader(secrets)(item);
        });
        QCOMPARE(test::runTask(cache.value(radarrItem)), std::nullopt);
        QCOMPARE(test::runTask(cache.value(radarrItem)), std::nullopt);
        QCOMPARE(reads, 2);
        test::runTask(secrets.add(radarrItem.service, radarrItem.account, "abc"));
        QCOMPARE(test::runTask(cache.value(radarrItem)), u"abc"_s);
        QCOMPARE(test::runTask(cache.value(ApiKeyItem {u"com.kivo.sonarr"_s, radarrItem.account})),
                 std::nullopt);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ApiKeyCacheTest)
#include "tst_apikeycache.moc"
