#pragma once

#include "renamer/coordinator/RenamerNotices.h"
#include "watcher/WatcherNotices.h"

namespace kivora::app {

// The renamer window's and the watcher's notices until notification routing exists: nothing is
// shown.
class NoNotificationRouting final : public RenamerNotices, public WatcherNotices
{
public:
    QCoro::Task<> sendNotification(QString, Kind, std::optional<QString>, bool) override
    {
        co_return;
    }
    QCoro::Task<> processingProgress(int, int) override { co_return; }

    QCoro::Task<> sendAutoProcessingNotification(QString) override { co_return; }
};

} // namespace kivora::app
