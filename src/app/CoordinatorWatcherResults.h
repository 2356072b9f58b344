#pragma once

#include "renamer/coordinator/RenamerCoordinator.h"
#include "watcher/WatcherResults.h"

#include <QPointer>

namespace kivora::app {

// The watcher's results go to the renamer window's list, as rows of their own.
class CoordinatorWatcherResults final : public WatcherResults
{
public:
    explicit CoordinatorWatcherResults(RenamerCoordinator &coordinator)
        : m_coordinator(&coordinator)
    { }

    void addWatcherResult(const BeforeAfterItem &item,
                          const RenamerCoordinator::RowResult &result) override
    {
        if (m_coordinator)
            m_coordinator->addWatcherResult(result, item);
    }

private:
    QPointer<RenamerCoordinator> m_coordinator;
};

} // namespace kivora::app
