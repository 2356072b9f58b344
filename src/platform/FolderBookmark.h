#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivora::platform {

// A remembered folder that survives a restart: its absolute path with the device and inode it
// had when the bookmark was made, kept as a small JSON blob that the rest of the program treats as
// opaque bytes.
//
// A bookmark resolves while something exists at its path. It is stale when what is there now has
// another device or inode (the folder was replaced, or its volume mounted elsewhere); the holder
// then makes a new bookmark of the resolved path and keeps that. Linux has no per-folder access
// grants, so starting and stopping access to a resolved folder always succeed.
namespace FolderBookmark {

struct Created
{
    // Empty when the bookmark could not be made.
    QByteArray data;
    QString error;

    [[nodiscard]] bool succeeded() const { return !data.isEmpty(); }
};

struct Resolution
{
    // None when the bookmark does not resolve.
    std::optional<QString> path;
    bool stale = false;
    QString error;
};

// A bookmark of the existing file or folder at the absolute `path` (cleaned first).
Created create(const QString &path);
Resolution resolve(const QByteArray &data);

} // namespace FolderBookmark

} // namespace kivora::platform
