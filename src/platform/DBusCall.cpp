#include "platform/DBusCall.h"

#include <QDBusPendingCallWatcher>
#include <QScopedPointer>
#include <qcoro/qcorosignal.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

QCoro::Task<QDBusMessage> dbusCall(QDBusConnection bus, QDBusMessage call)
{
    if (!bus.isConnected())
        co_return call.createErrorReply(QDBusError::Disconnected, u"Not connected to a bus"_s);
    // Deleted later: the coroutine resumes inside the watcher's own finished() signal.
    const QScopedPointer<QDBusPendingCallWatcher, QScopedPointerDeleteLater> watcher(
        new QDBusPendingCallWatcher(bus.asyncCall(call)));
    co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return watcher->reply();
}

QCoro::Task<bool> dbusNameAvailable(QDBusConnection bus, QString name)
{
    const auto busCall = [](const QString &method) {
        return QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                              u"org.freedesktop.DBus"_s, method);
    };
    QDBusMessage hasOwner = busCall(u"NameHasOwner"_s);
    hasOwner << name;
    const QDBusMessage owned = co_await dbusCall(bus, hasOwner);
    if (owned.type() != QDBusMessage::ReplyMessage)
        co_return false;
    if (owned.arguments().value(0).toBool())
        co_return true;
    const QDBusMessage activatable = co_await dbusCall(bus, busCall(u"ListActivatableNames"_s));
    co_return activatable.arguments().value(0).toStringList().contains(name);
}

} // namespace kivora::platform
