#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <qcoro/qcorotask.h>

// Used inside the platform library only; QtDBus is not visible to the areas above it.
namespace kivora::platform {

// Sends a D-Bus method call without blocking the thread. The answer is the reply, or an error
// message when the bus is not connected or the call failed.
QCoro::Task<QDBusMessage> dbusCall(QDBusConnection bus, QDBusMessage call);

// Whether `name` has an owner on the bus or can be started by it.
QCoro::Task<bool> dbusNameAvailable(QDBusConnection bus, QString name);

} // namespace kivora::platform
