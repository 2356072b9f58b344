#include "platform/FreedesktopNotificationCenter.h"
#include "support/TempFolder.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QProcess>
#include <QTest>

using namespace kivora::platform;
using namespace Qt::Literals::StringLiterals;

using AuthorizationStatus = UserNotificationCenter::AuthorizationStatus;
using Request = UserNotificationCenter::Request;

namespace {

// A D-Bus daemon of our own for one test, with nothing on it that we do not put there: no service
// is started on demand, so a missing notification daemon stays missing.
class PrivateBus
{
public:
    PrivateBus()
    {
        // A session bus that listens in our folder and lets everyone own and call anything.
        const QString config =
            m_folder.write(u"bus.conf"_s,
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:dir="
                               + m_folder.path().toUtf8()
                               + "</listen>\n"
                                 "  <auth>EXTERNAL</auth>\n"
                                 "  <policy context=\"default\">\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n");
        m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
        m_daemon.start(u"dbus-daemon"_s,
                       {u"--config-file="_s + config, u"--nofork"_s, u"--print-address"_s});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
    }

    QString address() const { return m_address; }

private:
    kivora::test::TempFolder m_folder;
    QProcess m_daemon;
    QString m_address;
};

Request simpleRequest(const QString &identifier)
{
    Request request;
    request.identifier = identifier;
    request.title = u"Processing Complete"_s;
    return request;
}

struct NotifyCall
{
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

} // namespace

// Stands in for a desktop's notification daemon and records every Notify call.
class FakeNotificationDaemon : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList capabilities {u"body"_s};
    bool refuse = false;
    QList<NotifyCall> calls;

public slots:
    QStringList GetCapabilities() { return capabilities; }

    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, u"Do not disturb"_s);
            return 0;
        }
        calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return uint(calls.size());
    }
};

class TestUserNotifications : public QObject
{
    Q_OBJECT

private:
    // Registers the fake daemon on its own connection to `bus`, as a separate program would.
    bool serveDaemon(const PrivateBus &bus, FakeNotificationDaemon *daemon)
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), u"daemon"_s);
        return connection.isConnected()
            && connection.registerObject(u"/org/freedesktop/Notifications"_s, daemon,
                                         QDBusConnection::ExportAllSlots)
            && connection.registerService(u"org.freedesktop.Notifications"_s);
    }

private slots:
    void cleanup() { QDBusConnection::disconnectFromBus(u"daemon"_s); }

    void notifyCarriesTheRequest_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QString>("expectedBody");
        QTest::addColumn<QVariantMap>("expectedHints");

        const QVariantMap silent {{u"suppress-sound"_s, true},
                                  {u"x-kivora-category"_s, u"WATCHLIST_UPDATE"_s}};
        const QVariantMap withSound {{u"sound-name"_s, u"message-new-instant"_s},
                                     {u"x-kivora-category"_s, u"WATCHLIST_UPDATE"_s}};
        QTest::newRow("plain-text daemon") << QStringList {u"body"_s} << QString() << false
                                           << u"Tom & Jerry <3> added"_s << silent;
        QTest::newRow("markup daemon gets the text escaped")
            << QStringList {u"body"_s, u"body-markup"_s} << QString() << false
            << u"Tom &amp; Jerry &lt;3&gt; added"_s << silent;
        QTest::newRow("subtitle as first line, with sound")
            << QStringList {u"body"_s} << u"Household"_s << true
            << u"Household\nTom & Jerry <3> added"_s << withSound;
    }

    void notifyCarriesTheRequest()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, subtitle);
        QFETCH(bool, sound);
        QFETCH(QString, expectedBody);
        QFETCH(QVariantMap, expectedHints);

        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        FakeNotificationDaemon daemon;
        daemon.capabilities = capabilities;
        QVERIFY(serveDaemon(bus, &daemon));
        FreedesktopNotificationCenter center(bus.address());

        QCOMPARE(QCoro::waitFor(center.authorizationStatus()), AuthorizationStatus::authorized);
        const auto authorization = QCoro::waitFor(center.requestAuthorization());
        QVERIFY(authorization.granted);
        QVERIFY(!authorization.error);

        const Request request {u"id-1"_s,
                               u"New requests"_s,
                               subtitle,
                               u"Tom & Jerry <3> added"_s,
                               u"WATCHLIST_UPDATE"_s,
                               sound,
                               QVariantMap {{u"tmdbId"_s, 42}}};
        const auto result = QCoro::waitFor(center.add(request));
        QVERIFY(result.succeeded());

        QCOMPARE(daemon.calls.size(), 1);
        const NotifyCall &call = daemon.calls.constFirst();
        QCOMPARE(call.appName, u"Kivora"_s);
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.summary, u"New requests"_s);
        QCOMPARE(call.body, expectedBody);
        QVERIFY(call.actions.isEmpty());
        QCOMPARE(call.hints, expectedHints);
        QCOMPARE(call.expireTimeout, -1);
    }

    void daemonRefusalIsReported()
    {
        PrivateBus bus;
        FakeNotificationDaemon daemon;
        daemon.refuse = true;
        QVERIFY(serveDaemon(bus, &daemon));
        FreedesktopNotificationCenter center(bus.address());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refused id-1"_s));
        const auto result = QCoro::waitFor(center.add(simpleRequest(u"id-1"_s)));
        QCOMPARE(result.error, std::optional<QString>(u"Do not disturb"_s));
    }

    void withoutADaemonNotificationsAreOff_data()
    {
        QTest::addColumn<bool>("privateBus");
        QTest::newRow("bus without a notification daemon") << true;
        QTest::newRow("no session bus at all") << false;
    }

    void withoutADaemonNotificationsAreOff()
    {
        QFETCH(bool, privateBus);
        // The test runner switches the session bus off.
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), u"disabled:"_s);
        PrivateBus bus;
        FreedesktopNotificationCenter center(privateBus ? bus.address() : QString());

        QCOMPARE(QCoro::waitFor(center.authorizationStatus()), AuthorizationStatus::denied);
        const auto authorization = QCoro::waitFor(center.requestAuthorization());
        QVERIFY(!authorization.granted);
        QVERIFY(!authorization.error);
        const auto result = QCoro::waitFor(center.add(simpleRequest(u"id"_s)));
        QVERIFY(result.succeeded());
    }
};

QTEST_GUILESS_MAIN(TestUserNotifications)
#include "tst_usernotifications.moc"
