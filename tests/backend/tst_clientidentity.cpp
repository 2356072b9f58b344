// The install's identity towards the backend: what is stored at first start, which id backend
// calls carry, what analytics may see, and the cloud identity's resolution.

#include "backend/ClientIDManager.h"
#include "core/AppLogger.h"
#include "core/LogStore.h"
#include "platform/AppEnvironment.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using Outcome = ClientIDManager::CloudLookup::Outcome;

struct IdentityFixture
{
    TempFolder folder;
    std::unique_ptr<platform::UserDefaults> defaults = openDefaults();
    platform::ManualClock clock;
    LogStore logStore;
    AppLogger logger {folder.filePath(u"Kivora.log"_s), &logStore};

    std::unique_ptr<platform::UserDefaults> openDefaults()
    {
        return std::make_unique<platform::UserDefaults>(folder.filePath(u"defaults.json"_s));
    }
    std::unique_ptr<ClientIDManager> start(ClientIDManager::AppVersion version = {})
    {
        return std::make_unique<ClientIDManager>(*defaults, clock, logger, version);
    }
    QStringList log()
    {
        logger.flush();
        return logStore.entries();
    }
};

ClientIDManager::CloudIdentityLookup answering(Outcome outcome, QString text)
{
    return [outcome, text]() -> QCoro::Task<ClientIDManager::CloudLookup> {
        co_return ClientIDManager::CloudLookup {outcome, text};
    };
}

} // namespace

Q_DECLARE_METATYPE(ClientIDManager::CloudLookup::Outcome)

class TestClientIdentity : public QObject
{
    Q_OBJECT

private slots:
    void firstStartStoresANewIdentity()
    {
        IdentityFixture f;
        const auto identity = f.start();

        static const QRegularExpression upperUuid(
            u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
        QVERIFY(upperUuid.match(identity->deviceID()).hasMatch());
        QCOMPARE(f.defaults->stringValue(u"KivoraClientID"_s), identity->deviceID());
        QCOMPARE(f.defaults->dateValue(u"KivoraInstallDate"_s), f.clock.now());
        QCOMPARE(identity->accountID(), std::nullopt);
        QCOMPARE(identity->iCloudUserID(), std::nullopt);
        QVERIFY(!identity->iCloudIdentityResolved());
        QCOMPARE(identity->userID(), identity->deviceID());
        QCOMPARE(identity->appVersion(), u"1.0.0 (1)"_s);
        QVERIFY(f.log().constLast().endsWith(u"App version updated: new install → 1.0.0 (1)"_s));
    }

    void laterStartsKeepTheIdentity()
    {
        IdentityFixture f;
        const QString deviceID = f.start()->deviceID();
        const QDateTime installed = f.clock.now();
        f.clock.advance(std::chrono::hours(24));
        f.defaults->sync();
        f.defaults = f.openDefaults();

        const auto again = f.start();
        QCOMPARE(again->deviceID(), deviceID);
        QCOMPARE(again->installDate(), installed);
        QCOMPARE(f.log().size(), 1); // same version: nothing new to log

        const auto upgraded = f.start({u"1.1.0"_s, u"7"_s});
        QVERIFY(f.log().constLast().endsWith(u"App version updated: 1.0.0 (1) → 1.1.0 (7)"_s));
        QCOMPARE(f.defaults->stringValue(u"KivoraAppVersion"_s), u"1.1.0 (7)"_s);
    }

    void damagedStoredValuesAreReplaced()
    {
        IdentityFixture f;
        f.defaults->set(u"KivoraClientID"_s, u""_s);
        f.defaults->set(u"KivoraInstallDate"_s, u"yesterday"_s);
        f.defaults->set(u"KivoraiCloudUserID"_s, u""_s);
        const auto identity = f.start();
        QVERIFY(!identity->deviceID().isEmpty());
        QCOMPARE(f.defaults->stringValue(u"KivoraClientID"_s), identity->deviceID());
        QCOMPARE(identity->installDate(), f.clock.now());
        // Any stored cloud id counts as resolved, even an empty one.
        QVERIFY(identity->iCloudIdentityResolved());
    }

    void userIDPrefersAccountThenCloudThenDevice()
    {
        IdentityFixture f;
        f.defaults->set(u"KivoraiCloudUserID"_s, u"_cloud"_s);
        const auto identity = f.start();
        QSignalSpy changed(identity.get(), &ClientIDManager::userIDChanged);
        QCOMPARE(identity->userID(), u"_cloud"_s);
        QCOMPARE(identity->legacyUserID(), u"_cloud"_s);

        identity->setAccountID(u"acct-9"_s);
        QCOMPARE(identity->userID(), u"acct-9"_s);
        QCOMPARE(identity->legacyUserID(), u"_cloud"_s);
        QCOMPARE(f.defaults->stringValue(u"KivoraAccountID"_s), u"acct-9"_s);

        identity->setAccountID(std::nullopt);
        QVERIFY(!f.defaults->contains(u"KivoraAccountID"_s));
        QCOMPARE(identity->userID(), u"_cloud"_s);
        QCOMPARE(changed.size(), 2);
    }

    void identityDictionaryNeverHoldsTheRawId()
    {
        IdentityFixture f;
        const auto identity = f.start();
        const QVariantMap values = identity->identityDictionary();
        QCOMPARE(values.keys(),
                 (QStringList {u"app_version"_s, u"build_kind"_s, u"client_id"_s, u"os_version"_s,
                               u"platform"_s}));
        QCOMPARE(values[u"client_id"_s].toString(), ClientIDManager::sha256Hex(identity->userID()));
        QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_s)
                    .match(values[u"client_id"_s].toString())
                    .hasMatch());
        QVERIFY(
            QRegularExpression(u"^[0-9]+$"_s).match(values[u"os_version"_s].toString()).hasMatch());
        QCOMPARE(values[u"platform"_s].toString(), u"Linux"_s);

        const QVariantMap detailed = identity->detailedIdentityDictionary();
        QCOMPARE(detailed[u"client_id"_s].toString(), identity->userID());
        QCOMPARE(detailed[u"install_date"_s].toString(), u"2025-01-01T00:00:00Z"_s);
        QCOMPARE(ClientIDManager::sha256Hex(u"abc"_s),
                 u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    }

    void releaseBuildsAreRecognisedByTheirPlace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("installed");

        QTest::newRow("/usr/bin") << u"/usr/bin/kivora"_s << true;
        QTest::newRow("/opt") << u"/opt/kivora/bin/kivora"_s << true;
        QTest::newRow("build folder") << u"/home/me/kivora/build/release/src/app/kivora"_s << false;
        QTest::newRow("prefix as a name part") << u"/usrlocal/kivora"_s << false;
        QTest::newRow("climbing out of /usr") << u"/usr/../home/me/kivora"_s << false;
    }

    void releaseBuildsAreRecognisedByTheirPlace()
    {
        QFETCH(QString, path);
        QFETCH(bool, installed);
        QCOMPARE(platform::AppEnvironment::isInstalledPath(path), installed);
    }

    void resolveCloudIdentity_data()
    {
        QTest::addColumn<bool>("lookupInstalled");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("storedCloudID");
        QTest::addColumn<QString>("accountID");
        QTest::addColumn<bool>("returnsPrevious");
        QTest::addColumn<QString>("expectedUserID"); // "device": the device id
        QTest::addColumn<QString>("expectedLine");

        QTest::newRow("no cloud account on this platform")
            << false << Outcome::notAvailable << QString() << QString() << false << u"device"_s
            << u"iCloud account not available — using device ID for identity"_s;
        QTest::newRow("lookup failed")
            << true << Outcome::failed << QString() << QString() << false << u"device"_s
            << u"Failed to resolve iCloud identity: offline"_s;
        QTest::newRow("first resolution hands back the device id")
            << true << Outcome::found << QString() << QString() << true << u"_record"_s
            << u"✅ iCloud identity resolved (changed): "_s;
        QTest::newRow("same record again")
            << true << Outcome::found << u"_record"_s << QString() << false << u"_record"_s
            << u"✅ iCloud identity resolved: _record..."_s;
        QTest::newRow("account signed in: stored, not handed back")
            << true << Outcome::found << u"_older"_s << u"acct-1"_s << false << u"acct-1"_s
            << u"✅ iCloud identity resolved: _record..."_s;
    }

    void resolveCloudIdentity()
    {
        QFETCH(bool, lookupInstalled);
        QFETCH(Outcome, outcome);
        QFETCH(QString, storedCloudID);
        QFETCH(QString, accountID);
        QFETCH(bool, returnsPrevious);
        QFETCH(QString, expectedUserID);
        QFETCH(QString, expectedLine);

        IdentityFixture f;
        if (!storedCloudID.isEmpty())
            f.defaults->set(u"KivoraiCloudUserID"_s, storedCloudID);
        if (!accountID.isEmpty())
            f.defaults->set(u"KivoraAccountID"_s, accountID);
        const auto identity = f.start();
        if (lookupInstalled)
            identity->setCloudIdentityLookup(
                answering(outcome, outcome == Outcome::failed ? u"offline"_s : u"_record"_s));
        const QString deviceID = identity->deviceID();

        const std::optional<QString> previous = runTask(identity->resolveICloudIdentity());
        QCOMPARE(previous, returnsPrevious ? std::optional(deviceID) : std::nullopt);
        QCOMPARE(identity->userID(), expectedUserID == u"device"_s ? deviceID : expectedUserID);
        QVERIFY2(f.log().constLast().contains(expectedLine), qPrintable(f.log().constLast()));
        if (outcome == Outcome::found && lookupInstalled) {
            QCOMPARE(f.defaults->stringValue(u"KivoraiCloudUserID"_s), u"_record"_s);
            QVERIFY(identity->iCloudIdentityResolved());
        } else {
            QCOMPARE(identity->iCloudUserID().value_or(QString()), storedCloudID);
        }
    }

    void regeneratedDeviceIDIsStored()
    {
        IdentityFixture f;
        const auto identity = f.start();
        const QString before = identity->deviceID();
        identity->regenerateDeviceID();
        QVERIFY(identity->deviceID() != before);
        QCOMPARE(f.defaults->stringValue(u"KivoraClientID"_s), identity->deviceID());
        QVERIFY(f.log().constLast().endsWith(u"Device ID regenerated: "_s + identity->deviceID()));
    }
};

QTEST_GUILESS_MAIN(TestClientIdentity)
#include "tst_clientidentity.moc"
