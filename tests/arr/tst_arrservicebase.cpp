#include "arr/ApiKeyCache.h"
#include "arr/ArrServiceBase.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"
#include "platform/MemorySecretStore.h"
#include "platform/TestHost.h"
#include "support/FakeArr.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// A memory store whose writes can be made to fail, or whose reads can answer another secret.
class UnreliableSecretStore final : public platform::SecretStore
{
public:
    platform::MemorySecretStore items;
    bool failWrites = false;
    std::optional<QByteArray> readOverride;

    QCoro::Task<ReadResult> read(QString service, QString account) override
    {
        if (readOverride)
            co_return ReadResult {Status::success, {}, *readOverride};
        co_return co_await items.read(service, account);
    }
    QCoro::Task<Result> add(QString service, QString account, QByteArray secret) override
    {
        if (failWrites)
            co_return Result {Status::other, u"refused"_s};
        co_return co_await items.add(service, account, secret);
    }
    QCoro::Task<Result> update(QString service, QString account, QByteArray secret) override
    {
        if (failWrites)
            co_return Result {Status::other, u"refused"_s};
        co_return co_await items.update(service, account, secret);
    }
    QCoro::Task<Result> remove(QString service, QString account) override
    {
        co_return co_await items.remove(service, account);
    }
};

struct Fixture
{
    UnreliableSecretStore secrets;
    int reads = 0;
    ApiKeyCache cache {[this](ApiKeyItem item) -> QCoro::Task<std::optional<QString>> {
        ++reads;
        co_return co_await ApiKeyCache::secretStoreReader(secrets)(item);
    }};
    ArrServiceBase radarr {ArrServiceBase::radarrKeyService, u"Radarr"_s, secrets, cache};
    QUuid connection = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s);
};

template<typename T>
std::optional<IntegrationError> failureOf(QCoro::Task<T> task)
{
    return test::failureOf<IntegrationError>(std::move(task));
}

} // namespace

class ArrServiceBaseTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void keysAreSavedReadAndDeleted()
    {
        Fixture f;
        QCOMPARE(failureOf(f.radarr.apiKey(f.connection)),
                 IntegrationError(IntegrationError::Case::missingAPIKey));
        test::runTask(f.radarr.saveAPIKey(u"first"_s, f.connection));
        test::runTask(f.radarr.saveAPIKey(u"second"_s, f.connection));
        QCOMPARE(test::runTask(f.secrets.items.read(u"com.kivo.radarr"_s,
                                                    u"6F9619FF-8B86-D011-B42D-00CF4FC964FF"_s))
                     .secret,
                 QByteArray("second"));
        const int readsBefore = f.reads;
        QCOMPARE(test::runTask(f.radarr.apiKey(f.connection)), u"second"_s);
        QCOMPARE(f.reads, readsBefore);

        test::runTask(f.radarr.deleteAPIKey(f.connection));
        test::runTask(f.radarr.deleteAPIKey(f.connection));
        QCOMPARE(failureOf(f.radarr.apiKey(f.connection)),
                 IntegrationError(IntegrationError::Case::missingAPIKey));

        test::runTask(f.radarr.saveAPIKey(QString(), f.connection));
        QCOMPARE(test::runTask(f.radarr.apiKey(f.connection)), QString());
    }

    void failedSaveKeepsTheStoredKey()
    {
        Fixture f;
        test::runTask(f.radarr.saveAPIKey(u"old"_s, f.connection));
        f.secrets.failWrites = true;
        QCOMPARE(failureOf(f.radarr.saveAPIKey(u"new"_s, f.connection)),
                 IntegrationError::unknown(u"Failed to save API key to Keychain (status: -1)"_s));
        QCOMPARE(test::runTask(f.radarr.storedAPIKey(f.connection)), u"old"_s);
        QCOMPARE(test::runTask(f.radarr.apiKey(f.connection)), u"old"_s);
    }

    void testHostWritesNothing()
    {
        Fixture f;
        test::runTask(f.radarr.saveAPIKey(u"old"_s, f.connection));
        QCOMPARE(test::runTask(f.radarr.apiKey(f.connection)), u"old"_s);
        const test::LogWatch watch;
        platform::setTestHostOverride(true);
        test::runTask(f.radarr.saveAPIKey(u"new"_s, f.connection));
        test::runTask(f.radarr.deleteAPIKey(f.connection));
        platform::clearTestHostOverride();
        QCOMPARE(watch.lines(),
                 (QStringList {u"[INFO] Keychain update skipped — test host"_s,
                               u"[INFO] Keychain delete skipped — test host"_s}));
        const int readsBefore = f.reads;
        QCOMPARE(test::runTask(f.radarr.apiKey(f.connection)), u"old"_s);
        QCOMPARE(f.reads, readsBefore + 1);
    }

    void verificationReadsTheKeyBack()
    {
        Fixture f;
        const test::LogWatch watch;
        test::runTask(f.radarr.verifyAPIKey(u"abc"_s, f.connection));
        QCOMPARE(watch.lines(), QStringList {u"[INFO] [MS.1] API key verified"_s});

        const test::LogWatch mismatch;
        f.secrets.readOverride = "other";
        const auto expected = IntegrationError::unknown(
            u"API key verification failed — stored value does not match"_s);
        QCOMPARE(failureOf(f.radarr.verifyAPIKey(u"abc"_s, f.connection)), expected);
        QCOMPARE(mismatch.lines(),
                 (QStringList {
                     u"[WARNING] [MS.1] API key verification failed"_s,
                     u"[ERROR] Keychain: Failed to verify API key for com.kivo.radarr connection "
                     "6F9619FF-8B86-D011-B42D-00CF4FC964FF: "_s
                         + expected.errorDescription()}));
    }

    void connectionTest()
    {
        Fixture f;
        test::FakeArr radarr(test::FakeArr::Kind::radarr, u"right"_s);
        test::FakeArr sonarr(test::FakeArr::Kind::sonarr, u"right"_s);

        QCOMPARE(test::runTask(f.radarr.testConnection(radarr.baseUrl(), u"right"_s)), true);
        const auto request = radarr.server().requests("GET", u"/api/v3/system/status"_s).value(0);
        QCOMPARE(request.headers.value("X-Api-Key"), QByteArray("right"));
        QCOMPARE(request.headers.value("Accept"), QByteArray("application/json"));

        QCOMPARE(failureOf(f.radarr.testConnection(radarr.baseUrl(), u"wrong"_s)),
                 IntegrationError(IntegrationError::Case::authenticationFailed));
        QCOMPARE(test::runTask(f.radarr.testConnection(sonarr.baseUrl(), u"right"_s)), false);
        radarr.server().on("GET", u"/api/v3/system/status"_s).reply(500);
        QCOMPARE(test::runTask(f.radarr.testConnection(radarr.baseUrl(), u"right"_s)), false);
        QCOMPARE(failureOf(f.radarr.testConnection(u"not an address"_s, u"right"_s)),
                 IntegrationError(IntegrationError::Case::invalidURL));
    }

    void downloadClientTest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<bool>>("failing");

        QTest::newRow("400 with an error failure")
            << 400
            << QByteArray(
                   R"([{"isValid":false,"validationFailures":[{"severity":"Error","errorMessage":"x"}]}])")
            << std::optional<bool>(true);
        QTest::newRow("warnings only")
            << 200
            << QByteArray(R"([{"isValid":false,"validationFailures":[{"severity":"Warning"}]}])")
            << std::optional<bool>(false);
        QTest::newRow("empty list") << 200 << QByteArray("[]") << std::optional<bool>(false);
        QTest::newRow("500") << 500 << QByteArray("[]") << std::optional<bool>();
        QTest::newRow("not a list") << 200 << QByteArray("{}") << std::optional<bool>();
    }

    void downloadClientTest()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<bool>, failing);
        Fixture f;
        test::FakeArr radarr(test::FakeArr::Kind::radarr, u"k"_s);
        radarr.downloadClientStatus = status;
        radarr.downloadClientResults = QJsonDocument::fromJson(body).array();
        if (!QJsonDocument::fromJson(body).isArray())
            radarr.server().on("POST", u"/api/v3/downloadclient/testall"_s).reply(status, body);
        QCOMPARE(test::runTask(f.radarr.testDownloadClients(radarr.baseUrl(), u"k"_s)), failing);
    }

    void recordsAndSettingsReads()
    {
        Fixture f;
        test::runTask(f.radarr.saveAPIKey(u"k"_s, f.connection));
        test::FakeArr radarr(test::FakeArr::Kind::radarr, u"k"_s);
        for (int i = 1; i <= 3; ++i)
            radarr.queue.append(QJsonObject {{u"id"_s, i}});
        const auto records =
            test::runTask(f.radarr.getRecords(radarr.baseUrl(), f.connection, u"api/v3/queue"_s,
                                              {{u"page"_s, u"2"_s}, {u"pageSize"_s, u"2"_s}}));
        const QList<QJsonObject> third {QJsonObject {{u"id"_s, 3}}};
        QCOMPARE(records, third);

        radarr.qualityProfiles = {QJsonObject {{u"id"_s, 4}, {u"name"_s, u"HD-1080p"_s}}};
        const QList<QualityProfile> profiles {QualityProfile {4, u"HD-1080p"_s}};
        QCOMPARE(test::runTask(f.radarr.qualityProfiles(radarr.baseUrl(), f.connection)), profiles);

        radarr.rootFolders = {QJsonObject {{u"id"_s, 1}, {u"path"_s, u"/movies"_s}}};
        QCOMPARE(
            test::runTask(f.radarr.addRootFolder(u"/movies/"_s, radarr.baseUrl(), f.connection)).id,
            1);
        QCOMPARE(radarr.server().requests("POST", u"/api/v3/rootfolder"_s).size(), 0);
        QCOMPARE(test::runTask(f.radarr.addRootFolder(u"/films/"_s, radarr.baseUrl(), f.connection))
                     .path,
                 u"/films/"_s);
        radarr.server()
            .on("POST", u"/api/v3/rootfolder"_s)
            .reply(400, R"([{"errorMessage":"Bad"},{"errorMessage":"path"}])");
        QCOMPARE(failureOf(f.radarr.addRootFolder(u"/x"_s, radarr.baseUrl(), f.connection)),
                 IntegrationError::unknown(u"Bad path"_s));

        radarr.tags = {QJsonObject {{u"id"_s, 7}, {u"label"_s, u"dubbed"_s}}};
        QCOMPARE(test::runTask(f.radarr.createTag(u"DUBBED"_s, radarr.baseUrl(), f.connection)), 7);
        QCOMPARE(test::runTask(f.radarr.tagID(u"subbed"_s, radarr.baseUrl(), f.connection)),
                 std::nullopt);
        QCOMPARE(test::runTask(f.radarr.createTag(u"subbed"_s, radarr.baseUrl(), f.connection)), 8);
        QCOMPARE(radarr.server()
                     .requests("POST", u"/api/v3/tag"_s)
                     .value(0)
                     .json()
                     .object()
                     .value(u"label"_s),
                 u"subbed"_s);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ArrServiceBaseTest)
#include "tst_arrservicebase.moc"
