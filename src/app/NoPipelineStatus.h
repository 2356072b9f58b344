#pragma once

#include "renamer/processing/PipelineEvents.h"
#include "renamer/processing/ReGrabWindowAccess.h"

namespace kivora::app {

// The request items' status tracking until the pipeline status engine and status polling exist:
// events are not kept, and no episode has a re-grab window open.
class NoPipelineStatus final : public PipelineEvents, public ReGrabWindowAccess
{
public:
    QCoro::Task<> recordEvent(WatchlistItem, PipelineEvent) override { co_return; }

    bool isReGrabWindowOpen(qint64, int, int) override { return false; }
    void openReGrabWindow(qint64, int, int) override { }
};

} // namespace kivora::app
