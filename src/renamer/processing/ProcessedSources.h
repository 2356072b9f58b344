#pragma once

#include <QUrl>

namespace kivora {

// The memory of files already handled, so the watcher does not take them again. A placed file
// that was removed again is forgotten, so a new copy at the same path is handled.
class ProcessedSources
{
public:
    virtual ~ProcessedSources() = default;

    virtual void forgetProcessed(const QUrl &file) = 0;
};

} // namespace kivora
