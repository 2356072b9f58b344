#pragma once

#include "renamer/coordinator/BeforeAfterItem.h"
#include "renamer/coordinator/RenamerCoordinator.h"

namespace kivora {

// The renamer window's results list as the watcher fills it: one row for every file a batch
// decides about.
class WatcherResults
{
public:
    virtual ~WatcherResults() = default;

    // Adds the row with the file's result, unless a row for the same file (by cleaned path) is
    // listed already. Does nothing once the list is gone: the watcher does not keep it alive.
    virtual void addWatcherResult(const BeforeAfterItem &item,
                                  const RenamerCoordinator::RowResult &result) = 0;
};

} // namespace kivora
