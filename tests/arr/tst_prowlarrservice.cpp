#include "arr/ApiKeyCache.h"
#include "arr/ProwlarrService.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"
#include "platform/MemorySecretStore.h"
#include "support/FakeArr.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

struct Fixture
{
    Fixture() { test::runTask(service.saveAPIKey(u"key"_s, connectionID)); }

    platform::MemorySecretStore secrets;
    ApiKeyCache cache {ApiKeyCache::secretStoreReader(secrets)};
    ProwlarrService service {secrets, cache};
    test::FakeArr prowlarr {test::FakeArr::Kind::prowlarr, u"key"_s};
    QUuid connectionID = QUuid::fromString(u"1b4e28ba-2fa1-11d2-883f-0016d3cca427"_s);
};

template<typename T>
std::optional<IntegrationError> failureOf(QCoro::Task<T> task)
{
    return test::failureOf<IntegrationError>(std::move(task));
}

} // namespace

class ProwlarrServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void connectionTestAsksProwlarrsOwnStatus()
    {
        Fixture f;
        f.prowlarr.server()
            .on("GET", u"/api/v1/system/status"_s)
            .reply(200, QJsonObject {{u"appName"_s, u"prowlarr"_s}});
        QCOMPARE(test::runTask(f.service.testConnection(f.prowlarr.baseUrl(), u"key"_s)), true);
        const auto sent = f.prowlarr.server().requests("GET", u"/api/v1/system/status"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().headers.value("X-Api-Key"), QByteArray("key"));
        QCOMPARE(sent.first().headers.value("Accept"), QByteArray("application/json"));

        test::FakeArr sonarr(test::FakeArr::Kind::sonarr, u"key"_s);
        QCOMPARE(test::runTask(f.service.testConnection(sonarr.baseUrl(), u"key"_s)), false);

        f.prowlarr.server().on("GET", u"/api/v1/system/status"_s).reply(401);
        QCOMPARE(failureOf(f.service.testConnection(f.prowlarr.baseUrl(), u"key"_s)),
                 IntegrationError(IntegrationError::Case::authenticationFailed));
    }

    void readsTheIndexers()
    {
        Fixture f;
        QVERIFY(test::runTask(f.service.indexers(f.prowlarr.baseUrl(), f.connectionID)).isEmpty());

        f.prowlarr.indexers = {
            QJsonObject {{u"id"_s, 4},
                         {u"name"_s, u"Nyaa"_s},
                         {u"definitionName"_s, u"nyaasi"_s},
                         {u"implementation"_s, u"Cardigann"_s},
                         {u"enable"_s, true},
                         {u"priority"_s, 25}},
            QJsonObject {{u"id"_s, 9}, {u"name"_s, u"Other"_s}},
        };
        const QList<ProwlarrIndexer> indexers =
            test::runTask(f.service.indexers(f.prowlarr.baseUrl(), f.connectionID));
        QCOMPARE(indexers.size(), 2);
        QCOMPARE(indexers.at(0),
                 (ProwlarrIndexer {4, u"Nyaa"_s, u"nyaasi"_s, u"Cardigann"_s, true}));
        QCOMPARE(indexers.at(1).id, 9);
        QCOMPARE(f.prowlarr.server()
                     .requests("GET", u"/api/v1/indexer"_s)
                     .last()
                     .headers.value("Accept"),
                 QByteArray("application/json"));

        f.prowlarr.apiKey = u"changed"_s;
        QCOMPARE(failureOf(f.service.indexers(f.prowlarr.baseUrl(), f.connectionID)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
        QCOMPARE(failureOf(f.service.indexers(f.prowlarr.baseUrl(), QUuid::createUuid())),
                 IntegrationError(IntegrationError::Case::missingAPIKey));
    }

    void readsTheIndexerSchema()
    {
        Fixture f;
        f.prowlarr.indexerSchema = {
            QJsonObject {{u"definitionName"_s, u"b"_s}, {u"custom"_s, QJsonArray {1, 2}}},
            QJsonObject {{u"definitionName"_s, u"a"_s}},
        };
        const QList<QJsonObject> schema =
            test::runTask(f.service.indexerSchema(f.prowlarr.baseUrl(), f.connectionID));
        QCOMPARE(schema.size(), 2);
        QCOMPARE(schema.at(0), f.prowlarr.indexerSchema.at(0).toObject());
        QCOMPARE(schema.at(1).value(u"definitionName"_s), u"a"_s);
    }

    void refusesASchemaThatIsNoListOfObjects_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a single object") << QByteArray(R"({"definitionName":"a"})");
        QTest::newRow("an object beside a number") << QByteArray(R"([{"definitionName":"a"},3])");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }

    void refusesASchemaThatIsNoListOfObjects()
    {
        QFETCH(QByteArray, body);
        Fixture f;
        f.prowlarr.server().on("GET", u"/api/v1/indexer/schema"_s).reply(200, body);
        QCOMPARE(failureOf(f.service.indexerSchema(f.prowlarr.baseUrl(), f.connectionID)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void addedIndexerIsSwitchedOnAndNew()
    {
        Fixture f;
        const QJsonObject definition {
            {u"definitionName"_s, u"nyaasi"_s},
            {u"enable"_s, false},
            {u"id"_s, 17},
            {u"priority"_s, 5},
            {u"fields"_s, QJsonArray {QJsonObject {{u"name"_s, u"baseUrl"_s}}}},
        };
        test::runTask(f.service.addIndexer(definition, f.prowlarr.baseUrl(), f.connectionID, 25));
        const auto posts = f.prowlarr.server().requests("POST", u"/api/v1/indexer"_s);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().headers.value("Content-Type"), QByteArray("application/json"));
        const QJsonObject sent = posts.first().json().object();
        QCOMPARE(sent.value(u"priority"_s).toInt(), 25);
        QCOMPARE(sent.value(u"enable"_s), QJsonValue(true));
        QCOMPARE(sent.value(u"id"_s).toInt(), 0);
        QCOMPARE(sent.value(u"appProfileId"_s).toInt(), 1);
        QCOMPARE(sent.value(u"definitionName"_s), u"nyaasi"_s);
        QCOMPARE(sent.value(u"fields"_s), definition.value(u"fields"_s));
    }

    void keepsOnlyARealAppProfile_data()
    {
        QTest::addColumn<QJsonValue>("given");
        QTest::addColumn<int>("sent");
        QTest::newRow("3 is kept") << QJsonValue(3) << 3;
        QTest::newRow("0 is replaced") << QJsonValue(0) << 1;
        QTest::newRow("negative is replaced") << QJsonValue(-2) << 1;
        QTest::newRow("a fraction is replaced") << QJsonValue(2.5) << 1;
        QTest::newRow("2 as text is replaced") << QJsonValue(u"2"_s) << 1;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 1;
    }

    void keepsOnlyARealAppProfile()
    {
        QFETCH(QJsonValue, given);
        QFETCH(int, sent);
        QJsonObject definition {{u"name"_s, u"x"_s}};
        if (!given.isUndefined())
            definition.insert(u"appProfileId"_s, given);
        const QJsonValue profile =
            ProwlarrService::indexerBody(definition, 25).value(u"appProfileId"_s);
        QVERIFY(profile.isDouble());
        QCOMPARE(profile.toDouble(), double(sent));
    }

    void refusedAddsSayWhy()
    {
        Fixture f;
        const QJsonObject definition {{u"definitionName"_s, u"nyaasi"_s}};
        f.prowlarr.server().on("POST", u"/api/v1/indexer"_s).reply(409, "exists");
        test::LogWatch conflictLog;
        QCOMPARE(
            failureOf(f.service.addIndexer(definition, f.prowlarr.baseUrl(), f.connectionID, 25)),
            IntegrationError(IntegrationError::Case::itemAlreadyExists));
        QVERIFY(conflictLog.lines().filter(u"addIndexer"_s).isEmpty());

        f.prowlarr.server().on("POST", u"/api/v1/indexer"_s).reply(400, "Invalid definition");
        test::LogWatch refusalLog;
        QCOMPARE(
            failureOf(f.service.addIndexer(definition, f.prowlarr.baseUrl(), f.connectionID, 25)),
            IntegrationError::addFailed(400));
        QVERIFY(refusalLog.lines().contains(
            u"[WARNING] Prowlarr addIndexer failed (400): Invalid definition"_s));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ProwlarrServiceTest)
#include "tst_prowlarrservice.moc"
