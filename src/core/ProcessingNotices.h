#pragma once

#include "platform/UserNotificationCenter.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace kivora {

// Asks the user for permission to show notices when nobody has answered yet. A status already
// decided (denied, authorized, provisional) is answered without a prompt; a failed request is
// logged at ERROR through AppLogger::shared() and answered false. `center` must outlive the task.
QCoro::Task<bool> requestNotificationAuthorization(platform::UserNotificationCenter &center);

// The centre's current status, unchanged.
QCoro::Task<platform::UserNotificationCenter::AuthorizationStatus>
notificationAuthorizationStatus(platform::UserNotificationCenter &center);

// The title and body of the notice that ends a processing run.
struct ProcessingResultMessage
{
    QString title;
    QString body;

    bool operator==(const ProcessingResultMessage &) const = default;
};

// Counts are not negative. The celebrating title is kept for runs where nothing failed, a run of
// no files included.
ProcessingResultMessage processingResultMessage(qint64 succeeded, qint64 failed);

} // namespace kivora
