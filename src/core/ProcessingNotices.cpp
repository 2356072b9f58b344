#include "core/ProcessingNotices.h"

#include "core/AppLogger.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

using AuthorizationStatus = platform::UserNotificationCenter::AuthorizationStatus;

QCoro::Task<bool> requestNotificationAuthorization(platform::UserNotificationCenter &center)
{
    const AuthorizationStatus status = co_await center.authorizationStatus();
    switch (status) {
    case AuthorizationStatus::denied:
        co_return false;
    case AuthorizationStatus::authorized:
    case AuthorizationStatus::provisional:
        co_return true;
    case AuthorizationStatus::notDetermined:
    case AuthorizationStatus::ephemeral:
        break;
    }
    const platform::UserNotificationCenter::AuthorizationResult answer =
        co_await center.requestAuthorization();
    if (answer.error) {
        AppLogger::shared().error(u"Notification authorization failed: "_s + *answer.error);
        co_return false;
    }
    co_return answer.granted;
}

QCoro::Task<AuthorizationStatus>
notificationAuthorizationStatus(platform::UserNotificationCenter &center)
{
    co_return co_await center.authorizationStatus();
}

ProcessingResultMessage processingResultMessage(qint64 succeeded, qint64 failed)
{
    const auto files = [](qint64 count) {
        return QString::number(count) + (count == 1 ? u" file"_s : u" files"_s);
    };
    if (failed == 0)
        return {u"Processing Complete! 🎉"_s, u"Successfully processed "_s + files(succeeded)};
    if (succeeded == 0)
        return {u"Processing Complete"_s, u"Failed to process "_s + files(failed)};
    return {u"Processing Complete"_s,
            u"%1 succeeded, %2 failed"_s.arg(QString::number(succeeded), QString::number(failed))};
}

} // namespace kivora
