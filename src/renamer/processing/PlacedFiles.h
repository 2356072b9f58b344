#pragma once

#include "core/models/MediaType.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace kivora {

// The ledger of placed files that Plex has not shown yet; it follows each until Plex lists it.
// A new note for an item replaces the item's pending one. Never fails toward its caller.
class PlacedFiles
{
public:
    virtual ~PlacedFiles() = default;

    virtual void notePlaced(const QUuid &itemId, MediaType mediaType, const QString &path,
                            const QDateTime &placedAt) = 0;
};

} // namespace kivora
