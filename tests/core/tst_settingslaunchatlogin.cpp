#include "support/SettingsStoreFixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

class TestSettingsLaunchAtLogin : public QObject
{
    Q_OBJECT

private slots:
    void switchDrivesTheLoginItem_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QString>("call");
        QTest::newRow("on registers") << true << u"register"_s;
        QTest::newRow("off unregisters") << false << u"unregister"_s;
    }

    void switchDrivesTheLoginItem()
    {
        QFETCH(bool, wanted);
        QFETCH(QString, call);
        test::SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.setLaunchAtLogin(wanted);
        store.applyLaunchAtLogin(store.launchAtLogin());
        QCOMPARE(fixture.loginItem.calls, QStringList {call});
        QVERIFY(fixture.logLines(u"login item"_s).isEmpty());
    }

    void failureIsLoggedAndKeepsTheSwitch_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QString>("line");
        QTest::newRow("register") << true
                                  << u"[ERROR] Failed to register as login item: disk full"_s;
        QTest::newRow("unregister")
            << false << u"[ERROR] Failed to unregister as login item: disk full"_s;
    }

    void failureIsLoggedAndKeepsTheSwitch()
    {
        QFETCH(bool, wanted);
        QFETCH(QString, line);
        test::SettingsStoreFixture fixture;
        fixture.loginItem.failure = u"disk full"_s;
        KivoSettingsStore &store = fixture.start();
        store.setLaunchAtLogin(wanted);
        store.applyLaunchAtLogin(store.launchAtLogin());
        QCOMPARE(store.launchAtLogin(), wanted);
        const QStringList lines = fixture.logLines(u"login item"_s);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(line), qPrintable(lines.first()));
        QCOMPARE(fixture.loginItem.calls.size(), 1);
    }

    void startingWithTheSwitchOnRegistersNothing()
    {
        test::SettingsStoreFixture fixture;
        fixture.start().setLaunchAtLogin(true);
        KivoSettingsStore &store = fixture.restart();
        QVERIFY(store.launchAtLogin());
        QVERIFY(fixture.loginItem.calls.isEmpty());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestSettingsLaunchAtLogin)
#include "tst_settingslaunchatlogin.moc"
