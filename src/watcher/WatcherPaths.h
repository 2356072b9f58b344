#pragma once

#include <QDir>
#include <QString>
#include <QUrl>

namespace kivora::watcher {

// The path the watcher keys every folder and file by: absolute, with "." and ".." steps
// resolved, so two spellings of one folder are one folder.
inline QString standardizedPath(const QUrl &url)
{
    return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
}

// True when `path` lies below `folder` (both standardised); the folder itself is not below it.
inline bool isBelow(const QString &path, const QString &folder)
{
    return path.startsWith(folder + u'/');
}

} // namespace kivora::watcher
