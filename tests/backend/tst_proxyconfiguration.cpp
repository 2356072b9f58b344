// The backend's address and keys as settings, and the one-time clean-ups of retired secrets.

#include "backend/ProxyConfiguration.h"
#include "platform/MemorySecretStore.h"
#include "platform/TestHost.h"
#include "platform/UserDefaults.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct CleanupFixture
{
    TempFolder folder;
    platform::UserDefaults defaults {folder.filePath(u"defaults.json"_s)};
    platform::MemorySecretStore secrets;

    void addSecret(const QString &service, const QString &account)
    {
        runTask(secrets.add(service, account, "secret"));
    }
    bool hasSecret(const QString &service, const QString &account)
    {
        return runTask(secrets.read(service, account)).succeeded();
    }
};

} // namespace

class TestProxyConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { platform::clearTestHostOverride(); }

    void acceptedBaseURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: refused

        QTest::newRow("https host") << u"https://api.example.org"_s << u"https://api.example.org"_s;
        QTest::newRow("trailing slash dropped")
            << u"https://api.example.org/"_s << u"https://api.example.org"_s;
        QTest::newRow("https with port")
            << u"https://api.example.org:8443"_s << u"https://api.example.org:8443"_s;
        QTest::newRow("http on loopback")
            << u"http://127.0.0.1:8080"_s << u"http://127.0.0.1:8080"_s;
        QTest::newRow("http on localhost")
            << u"http://localhost:8080/"_s << u"http://localhost:8080"_s;
        QTest::newRow("http elsewhere") << u"http://api.example.org"_s << QString();
        QTest::newRow("path") << u"https://api.example.org/v1"_s << QString();
        QTest::newRow("query") << u"https://api.example.org?x=1"_s << QString();
        QTest::newRow("credentials") << u"https://user:pw@api.example.org"_s << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("no host") << u"https://"_s << QString();
        QTest::newRow("not an address") << u"api example"_s << QString();
    }

    void acceptedBaseURL()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QUrl> accepted = ProxyConfiguration::acceptedBaseURL(text);
        QCOMPARE(accepted.has_value(), !expected.isEmpty());
        if (accepted)
            QCOMPARE(accepted->toString(), expected);
    }

    void settingsOverrideTheBuiltInValues()
    {
        CleanupFixture f;
        f.defaults.set(ProxyConfiguration::baseURLKey.toString(), u"https://backend.test/"_s);
        ProxyConfiguration::reload(&f.defaults);
        QCOMPARE(ProxyConfiguration::baseURLString(), u"https://backend.test"_s);
        QCOMPARE(ProxyConfiguration::healthURLString(), u"https://backend.test/health"_s);
        QCOMPARE(ProxyConfiguration::dashboardURLString(), u"https://backend.test/dashboard"_s);

        // A setting that is not an acceptable address leaves the built-in one.
        f.defaults.set(ProxyConfiguration::baseURLKey.toString(), u"http://backend.test"_s);
        ProxyConfiguration::reload(&f.defaults);
        QVERIFY(ProxyConfiguration::baseURL().scheme() == u"https"_s);
        QVERIFY(ProxyConfiguration::baseURL().host() != u"backend.test"_s);
        QVERIFY(!ProxyConfiguration::healthURLString().contains(u"//health"_s));
    }

    // The keys' overrides live in the secret store, and one an earlier build read from the
    // defaults file is moved there.
    void keyOverridesComeFromTheSecretStore_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<std::function<QString()>>("key");
        QTest::newRow("proxy key") << ProxyConfiguration::proxyKeyAccount.toString()
                                   << std::function<QString()>(&ProxyConfiguration::proxyKey);
        QTest::newRow("analytics signing key")
            << ProxyConfiguration::analyticsSigningKeyAccount.toString()
            << std::function<QString()>(&ProxyConfiguration::analyticsSigningKey);
    }

    void keyOverridesComeFromTheSecretStore()
    {
        QFETCH(QString, account);
        QFETCH(std::function<QString()>, key);
        CleanupFixture f;
        const QString service = ProxyConfiguration::keyOverrideService.toString();
        ProxyConfiguration::reload(&f.defaults);
        runTask(ProxyConfiguration::loadKeyOverrides(&f.defaults, &f.secrets));
        const QString builtIn = key();

        f.defaults.set(account, u"key-from-setting"_s);
        ProxyConfiguration::reload(&f.defaults);
        QCOMPARE(key(), builtIn);
        runTask(ProxyConfiguration::loadKeyOverrides(&f.defaults, &f.secrets));
        QCOMPARE(key(), u"key-from-setting"_s);
        QVERIFY(!f.defaults.contains(account));
        QCOMPARE(runTask(f.secrets.read(service, account)).secret, "key-from-setting"_ba);

        runTask(f.secrets.save(service, account, "key-from-store"));
        runTask(ProxyConfiguration::loadKeyOverrides(&f.defaults, &f.secrets));
        QCOMPARE(key(), u"key-from-store"_s);

        runTask(f.secrets.remove(service, account));
        runTask(ProxyConfiguration::loadKeyOverrides(&f.defaults, &f.secrets));
        QCOMPARE(key(), builtIn);
    }

    void decodeMaskedText_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QString>("expected");

        QTest::newRow("equal lengths")
            << QByteArray("\x01\x02\x03", 3) << QByteArray("\x60\x60\x60", 3) << u"abc"_s;
        QTest::newRow("shorter length wins")
            << QByteArray("\x01\x02\x03\x04", 4) << QByteArray("\x60\x60", 2) << u"ab"_s;
        QTest::newRow("not UTF-8") << QByteArray("\x00", 1) << QByteArray("\xff", 1) << QString();
        QTest::newRow("empty") << QByteArray() << QByteArray("abc") << QString();
    }

    void decodeMaskedText()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QString, expected);
        QCOMPARE(ProxyConfiguration::decodeMaskedText(a, b), expected);
    }

    void keychainCleanupRunsOnce()
    {
        CleanupFixture f;
        f.addSecret(u"com.kivora.proxy"_s, u"proxySharedSecret"_s);
        f.addSecret(u"com.kivora.trakt"_s, u"traktClientSecret"_s);
        f.addSecret(u"com.kivora.auth"_s, u"jwtToken"_s);
        runTask(ProxyConfiguration::runKeychainCleanupOnce(&f.defaults, &f.secrets));
        QVERIFY(!f.hasSecret(u"com.kivora.proxy"_s, u"proxySharedSecret"_s));
        QVERIFY(!f.hasSecret(u"com.kivora.trakt"_s, u"traktClientSecret"_s));
        QVERIFY(f.hasSecret(u"com.kivora.auth"_s, u"jwtToken"_s));
        QCOMPARE(f.defaults.boolValue(u"com.kivora.keychainCleanupV1Done"_s), true);

        // Once the flag is set nothing is touched again.
        f.addSecret(u"com.kivora.proxy"_s, u"analyticsSecret"_s);
        runTask(ProxyConfiguration::runKeychainCleanupOnce(&f.defaults, &f.secrets));
        QVERIFY(f.hasSecret(u"com.kivora.proxy"_s, u"analyticsSecret"_s));
    }

    void retiredTraktDataIsRemoved_data()
    {
        QTest::addColumn<QByteArray>("connection"); // empty: none stored
        QTest::addColumn<bool>("secretsRemoved");

        QTest::newRow("object with text id") << QByteArray(R"({"id":"abc"})") << true;
        QTest::newRow("object with numeric id") << QByteArray(R"({"id":7})") << false;
        QTest::newRow("object without id") << QByteArray(R"({"name":"x"})") << false;
        QTest::newRow("array") << QByteArray(R"(["abc"])") << false;
        QTest::newRow("not JSON") << QByteArray("{") << false;
        QTest::newRow("nothing stored") << QByteArray() << false;
    }

    void retiredTraktDataIsRemoved()
    {
        QFETCH(QByteArray, connection);
        QFETCH(bool, secretsRemoved);

        CleanupFixture f;
        f.addSecret(u"com.kivo.trakt"_s, u"accessToken-abc"_s);
        f.addSecret(u"com.kivo.trakt"_s, u"refreshToken-abc"_s);
        if (!connection.isEmpty())
            f.defaults.set(u"traktConnection"_s, connection);
        f.defaults.set(u"traktFeatureEnabled"_s, true);
        f.defaults.set(u"failedExternalDeletions"_s, QStringList {u"1"_s});
        f.defaults.set(u"KivoSyncPermanentAddFailuresV1"_s, 3);
        f.defaults.set(u"autoApplyRenames"_s, true);

        runTask(ProxyConfiguration::removeRetiredDataOnce(&f.defaults, &f.secrets));

        QCOMPARE(!f.hasSecret(u"com.kivo.trakt"_s, u"accessToken-abc"_s), secretsRemoved);
        QCOMPARE(!f.hasSecret(u"com.kivo.trakt"_s, u"refreshToken-abc"_s), secretsRemoved);
        QCOMPARE(f.defaults.keys(),
                 (QStringList {u"autoApplyRenames"_s, u"com.kivora.traktDataRemovedV1Done"_s}));
    }

    void testHostDeletesNoSecret()
    {
        platform::setTestHostOverride(true);
        CleanupFixture f;
        f.addSecret(u"com.kivora.proxy"_s, u"proxySharedSecret"_s);
        f.addSecret(u"com.kivo.trakt"_s, u"accessToken-abc"_s);
        f.defaults.set(u"traktConnection"_s, QByteArray(R"({"id":"abc"})"));
        f.defaults.set(ProxyConfiguration::proxyKeyAccount.toString(), u"proxy"_s);
        runTask(ProxyConfiguration::runKeychainCleanupOnce(&f.defaults, &f.secrets));
        runTask(ProxyConfiguration::removeRetiredDataOnce(&f.defaults, &f.secrets));
        runTask(ProxyConfiguration::loadKeyOverrides(&f.defaults, &f.secrets));
        QCOMPARE(f.secrets.itemCount(), 2);
        QVERIFY(f.defaults.contains(ProxyConfiguration::proxyKeyAccount.toString()));
        QCOMPARE(f.defaults.boolValue(u"com.kivora.keychainCleanupV1Done"_s), true);
        QCOMPARE(f.defaults.boolValue(u"com.kivora.traktDataRemovedV1Done"_s), true);
    }
};

QTEST_GUILESS_MAIN(TestProxyConfiguration)
#include "tst_proxyconfiguration.moc"
