#pragma once

#include "platform/UserNotificationCenter.h"

#include <QString>

namespace kivora::platform {

// Desktop notifications through the freedesktop.org notification service
// (org.freedesktop.Notifications on the session bus), which every Linux desktop provides.
//
// There is no permission to ask for: notifications are authorized while a notification daemon
// answers and denied otherwise. Without a session bus or a daemon, notifications are simply off:
// requests are dropped quietly and nothing reports an error. Use from one thread with an event
// loop (the main thread in the application).
class FreedesktopNotificationCenter final : public UserNotificationCenter
{
public:
    // `busAddress` empty: the session bus. Tests give the address of a private bus.
    explicit FreedesktopNotificationCenter(const QString &busAddress = {});
    ~FreedesktopNotificationCenter() override;

    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<AuthorizationResult> requestAuthorization() override;
    QCoro::Task<AddResult> add(Request request) override;

private:
    // Empty when using the session bus.
    QString m_connectionName;
};

} // namespace kivora::platform
