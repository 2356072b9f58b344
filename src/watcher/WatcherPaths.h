#pragma once

#include <QDir>
#include <QFileInfo>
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

// The entries of a folder a listing shows a user, hidden ones left out, by name.
inline QFileInfoList visibleEntries(const QString &directory)
{
    return QDir(directory).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Name);
}

// The entry itself, never what a link points to: a link is neither a folder nor a file.
inline bool isFolderEntry(const QFileInfo &entry)
{
    return !entry.isSymLink() && entry.isDir();
}

inline bool isRegularFileEntry(const QFileInfo &entry)
{
    return !entry.isSymLink() && entry.isFile();
}

} // namespace kivora::watcher
