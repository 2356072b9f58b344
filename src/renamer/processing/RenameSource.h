#pragma once

#include <QString>

namespace kivora {

// Who handed a file to the rename processing: the renamer window, the download-folder watcher or
// the import reconciler. Claims on destinations and the side effects after a rename depend on it.
enum class RenameSource { manual, watcher, reconciler };

inline QString renameSourceName(RenameSource source)
{
    switch (source) {
    case RenameSource::manual:
        return QStringLiteral("manual");
    case RenameSource::watcher:
        return QStringLiteral("watcher");
    case RenameSource::reconciler:
        return QStringLiteral("reconciler");
    }
    return {};
}

} // namespace kivora
