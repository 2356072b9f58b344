#pragma once

#include "core/Json.h"
#include "core/JsonFields.h"
#include "core/models/MediaType.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace kivora {

// Which Plex library a kind of media goes to, and the folder behind it.
struct PlexDestinationMapping
{
    QUuid id = QUuid::createUuid();
    MediaType mediaType = MediaType::movie;
    // The library's section key.
    QString plexLibraryId;
    QString plexLibraryName;
    // The destination folder.
    QString path;
    // Bookmark of that folder.
    std::optional<QByteArray> bookmarkData;

    bool operator==(const PlexDestinationMapping &) const = default;
};
KIVORA_DECLARE_JSON_CODING(PlexDestinationMapping);

} // namespace kivora
