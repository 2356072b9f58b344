#pragma once

#include <QUrl>

namespace kivora {

// One file of a batch: the video file and the folder whose access covers reading it (the
// watched, dropped or chosen folder).
struct FilePair
{
    QUrl fileURL;
    QUrl scopeURL;

    bool operator==(const FilePair &) const = default;
};

} // namespace kivora
