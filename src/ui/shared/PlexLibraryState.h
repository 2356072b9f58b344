#pragma once

#include "core/models/WatchlistItem.h"

#include <QString>

#include <optional>

namespace kivora::ui {

class MediaServerLibrary;

// Whether a title is already in the household's media server library, and the sentences that
// say so. Each answer follows the active media server at the moment of the call.
namespace PlexLibraryState {

// Jellyfin: the server has the item, else the item's own flag. Plex (or no server): false without
// an active Plex connection; with one, the rating-key index decides, or the item's own flag
// while the index is empty or lacks the id.
bool isInLibrary(const MediaServerLibrary &library, qint64 tmdbId, bool downloadedInPlex);

// Whether the active server's index has the title: the Plex rating keys unless Jellyfin is
// active, then the Jellyfin film or series map.
bool isInMediaServerLibrary(const MediaServerLibrary &library, qint64 tmdbId, bool isMovie);

// "This title is already in your Plex library." (or "your Jellyfin library", "your library").
QString alreadyInLibraryText(const MediaServerLibrary &library);
// "This title is no longer in your Plex library." and the like.
QString noLongerInLibraryText(const MediaServerLibrary &library);

// The status an item shows once the library has been asked; `inLibrary` is nothing while that
// is not known. An organised title the library no longer finds falls back to requested unless
// the item itself is flagged as downloaded.
WatchlistStatus displayStatus(const WatchlistItem &item, std::optional<bool> inLibrary,
                              const MediaServerLibrary &library);

} // namespace PlexLibraryState

} // namespace kivora::ui
