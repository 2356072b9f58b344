#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kivora {

// What one walk over dropped or chosen items found.
struct MediaWalk
{
    // The folder whose access is remembered for the walked files.
    std::optional<QUrl> folderToBookmark;
    QList<QUrl> files; // media files, in walk order
    QStringList warnings; // user-facing texts about items that could not be read

    bool operator==(const MediaWalk &) const = default;
};

} // namespace kivora
