#pragma once

#include "renamer/RenamerResult.h"
#include "renamer/history/RenameRecord.h"
#include "renamer/processing/RenameSource.h"

#include <QCoro/QCoroTask>

namespace kivora {

// Carries one identified file through its rename: claims the destination, moves the file,
// records it and starts the follow-up work. The renamer window, the download-folder watcher and
// the import reconciler hand files to it; they see only this, so each can be tested with a fake.
class RenameProcessor
{
public:
    virtual ~RenameProcessor() = default;

    // Returns the record of the move, whose newURL is where the file now lies. Throws
    // RenamerError, FileOperationError or the busy-destination error when the file was not
    // renamed.
    virtual QCoro::Task<RenameRecord> process(RenamerResult result, RenameSource source) = 0;
};

} // namespace kivora
