#pragma once

#include "core/models/PipelineEvent.h"
#include "core/models/WatchlistItem.h"

#include <qcoro/qcorotask.h>

namespace kivora {

// The request items' event history. The pipeline status engine implements it: from `event` it
// takes the type, the statuses, the message, the severity and the episode and Plex fields, and
// sets the id, the item's references, the time and the source itself. Never throws.
class PipelineEvents
{
public:
    virtual ~PipelineEvents() = default;

    virtual QCoro::Task<> recordEvent(WatchlistItem item, PipelineEvent event) = 0;
};

} // namespace kivora
