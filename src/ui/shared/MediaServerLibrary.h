#pragma once

#include "core/models/ActiveMediaServer.h"

#include <QtGlobal>

namespace kivora::ui {

// What the media servers know about the household's library, as the library-state checks ask
// it. The Plex and Jellyfin services implement it; tests pass a fake. Each call answers at once
// from what the services already hold, on the caller's thread.
class MediaServerLibrary
{
public:
    virtual ~MediaServerLibrary() = default;

    // The household's active media server, as the shared store holds it now.
    virtual ActiveMediaServer activeServer() const = 0;
    // Whether the media server has an item for the TMDB id.
    virtual bool hasMediaServerItem(qint64 tmdbId) const = 0;
    // Connected to Plex, Plex enabled and Plex the household's active server.
    virtual bool isActivePlexConnection() const = 0;
    // Whether the Plex TMDB-id-to-rating-key index holds nothing, and whether it holds the id.
    virtual bool plexRatingKeyIndexIsEmpty() const = 0;
    virtual bool hasPlexRatingKey(qint64 tmdbId) const = 0;
    // Whether the Jellyfin library index, built for the active server, has the film or series.
    virtual bool jellyfinIndexHasItem(qint64 tmdbId, bool isMovie) const = 0;
};

} // namespace kivora::ui
