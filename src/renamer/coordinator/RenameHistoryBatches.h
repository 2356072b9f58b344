#pragma once

#include "renamer/history/RenameRecord.h"

#include <QList>

namespace kivora {

// The rename history as the coordinator feeds it: the moves of one apply run go in as one batch,
// so one undo reverts them together.
class RenameHistoryBatches
{
public:
    virtual ~RenameHistoryBatches() = default;

    virtual void addRecords(const QList<RenameRecord> &records) = 0;
};

} // namespace kivora
