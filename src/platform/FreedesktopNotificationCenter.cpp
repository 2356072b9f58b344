#include "platform/FreedesktopNotificationCenter.h"

#include "platform/DBusCall.h"

#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace {
Q_LOGGING_CATEGORY(lcUserNotifications, "kivora.platform.usernotifications")

const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;
const QString kInterface = u"org.freedesktop.Notifications"_s;
const QString kAppName = u"Kivora"_s;
// From the freedesktop sound naming specification.
const QString kDefaultSound = u"message-new-instant"_s;

QAtomicInteger<quint32> g_connections;

QDBusConnection connectionNamed(const QString &name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

// The daemon's capabilities, or nothing when no daemon answers.
QCoro::Task<std::optional<QStringList>> capabilities(QString connectionName)
{
    const QDBusMessage reply = co_await dbusCall(
        connectionNamed(connectionName),
        QDBusMessage::createMethodCall(kService, kPath, kInterface, u"GetCapabilities"_s));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        qCDebug(lcUserNotifications) << "No notification daemon answers:" << reply.errorMessage();
        co_return std::nullopt;
    }
    co_return reply.arguments().constFirst().toStringList();
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(const QString &busAddress)
{
    if (busAddress.isEmpty())
        return;
    m_connectionName =
        u"kivora-notifications-"_s + QString::number(g_connections.fetchAndAddRelaxed(1));
    const QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    if (!bus.isConnected())
        qCDebug(lcUserNotifications)
            << "Cannot connect to the bus" << busAddress << ":" << bus.lastError().message();
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QCoro::Task<UserNotificationCenter::AuthorizationStatus>
FreedesktopNotificationCenter::authorizationStatus()
{
    const auto daemon = co_await capabilities(m_connectionName);
    co_return daemon ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

QCoro::Task<UserNotificationCenter::AuthorizationResult>
FreedesktopNotificationCenter::requestAuthorization()
{
    // Nothing to ask the user: a running daemon is the permission.
    const auto status = co_await authorizationStatus();
    co_return AuthorizationResult {status == AuthorizationStatus::authorized, std::nullopt};
}

QCoro::Task<UserNotificationCenter::AddResult> FreedesktopNotificationCenter::add(Request request)
{
    // Nothing of this object is touched after the first suspension.
    const QString connection = m_connectionName;
    const auto daemon = co_await capabilities(connection);
    if (!daemon) {
        qCDebug(lcUserNotifications) << "Notifications are off; not showing" << request.identifier;
        co_return AddResult {};
    }

    // Desktop notifications have no subtitle; it becomes the first line of the body.
    QStringList lines;
    for (const QString &line : {request.subtitle, request.body}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    QString body = lines.join(u'\n');
    // A daemon that understands markup would read "<" and "&" in a title from outside as tags.
    if (daemon->contains(u"body-markup"_s))
        body = body.toHtmlEscaped();

    QVariantMap hints;
    if (!request.categoryIdentifier.isEmpty())
        hints.insert(u"x-kivora-category"_s, request.categoryIdentifier);
    if (request.sound)
        hints.insert(u"sound-name"_s, kDefaultSound);
    else
        hints.insert(u"suppress-sound"_s, true);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"Notify"_s);
    call << kAppName << quint32(0) << QString() << request.title << body << QStringList() << hints
         << qint32(-1);
    const QDBusMessage reply = co_await dbusCall(connectionNamed(connection), call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcUserNotifications).noquote()
            << "The notification daemon refused" << request.identifier << ":"
            << reply.errorMessage();
        co_return AddResult {reply.errorMessage()};
    }
    co_return AddResult {};
}

} // namespace kivora::platform
