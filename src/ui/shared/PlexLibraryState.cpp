#include "ui/shared/PlexLibraryState.h"

#include "ui/shared/MediaServerLibrary.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui::PlexLibraryState {

namespace {

bool jellyfinActive(const MediaServerLibrary &library)
{
    return library.activeServer().kind() == MediaServerKind::jellyfin;
}

QString libraryName(const MediaServerLibrary &library)
{
    const std::optional<MediaServerKind> kind = library.activeServer().kind();
    if (!kind)
        return u"your library"_s;
    return *kind == MediaServerKind::jellyfin ? u"your Jellyfin library"_s : u"your Plex library"_s;
}

} // namespace

bool isInLibrary(const MediaServerLibrary &library, qint64 tmdbId, bool downloadedInPlex)
{
    if (jellyfinActive(library))
        return library.hasMediaServerItem(tmdbId) || downloadedInPlex;
    if (!library.isActivePlexConnection())
        return false;
    if (library.plexRatingKeyIndexIsEmpty())
        return downloadedInPlex;
    return library.hasPlexRatingKey(tmdbId) || downloadedInPlex;
}

bool isInMediaServerLibrary(const MediaServerLibrary &library, qint64 tmdbId, bool isMovie)
{
    if (!jellyfinActive(library))
        return library.hasPlexRatingKey(tmdbId);
    return library.jellyfinIndexHasItem(tmdbId, isMovie);
}

QString alreadyInLibraryText(const MediaServerLibrary &library)
{
    return u"This title is already in "_s + libraryName(library) + u'.';
}

QString noLongerInLibraryText(const MediaServerLibrary &library)
{
    return u"This title is no longer in "_s + libraryName(library) + u'.';
}

WatchlistStatus displayStatus(const WatchlistItem &item, std::optional<bool> inLibrary,
                              const MediaServerLibrary &library)
{
    if (item.status == WatchlistStatus::unavailable)
        return WatchlistStatus::unavailable;
    if (item.status == WatchlistStatus::organized && inLibrary == false)
        return item.isDownloadedInPlex ? WatchlistStatus::organized : WatchlistStatus::requested;
    if (item.status == WatchlistStatus::organized)
        return WatchlistStatus::organized;
    if (item.isDownloadedInPlex && library.hasMediaServerItem(item.tmdbId))
        return WatchlistStatus::organized;
    if (inLibrary == true)
        return WatchlistStatus::organized;
    return item.status;
}

} // namespace kivora::ui::PlexLibraryState
