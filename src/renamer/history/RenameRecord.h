#pragma once

#include "core/JsonFields.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace kivora {

// One file move as the rename history keeps it. `id` tells apart records of batches that are
// split by undo and redo, so a fresh one is drawn for every record.
struct RenameRecord
{
    QUuid id = QUuid::createUuid();
    QUrl originalURL; // where the file was before the move
    QUrl newURL; // where the move put it
    QDateTime date; // when the move happened, set by whoever made it
    std::optional<int> tmdbId; // the match's TMDB id, when known

    bool operator==(const RenameRecord &) const = default;
};
// Keys "id", "originalURL", "newURL", "date" and "tmdbId" (left out when absent).
KIVORA_DECLARE_JSON_CODING(RenameRecord);

} // namespace kivora
