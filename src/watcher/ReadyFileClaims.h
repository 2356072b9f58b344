#pragma once

#include <QUrl>
#include <qcoro/qcorotask.h>

namespace kivora {

// The watcher's view of the rename processing's memory of files it is working on or has done.
// A claimed file is never offered again until processing gives the claim back, so two scans
// never hand the same file on twice.
class ReadyFileClaims
{
public:
    virtual ~ReadyFileClaims() = default;

    // True when the file is being processed, or was processed since the program started.
    virtual bool isAlreadyProcessed(const QUrl &file) = 0;
    // Claims the file for processing; false when it was claimed already.
    virtual bool claim(const QUrl &file) = 0;
    // Ends once the memory of processed files has been read in, so the first scan of a folder
    // does not offer files done in an earlier run.
    virtual QCoro::Task<> waitForSeeding() = 0;
};

} // namespace kivora
