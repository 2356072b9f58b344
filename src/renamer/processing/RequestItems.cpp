#include "renamer/processing/RequestItems.h"

namespace kivora {

QList<WatchlistItem> requestItemsFor(const QList<WatchlistItem> &items, qint64 tmdbId,
                                     bool isSeries)
{
    QList<WatchlistItem> found;
    for (const WatchlistItem &item : items) {
        if (item.tmdbId == tmdbId && (item.mediaType != MediaType::movie) == isSeries)
            found.append(item);
    }
    return found;
}

bool countsAsAnime(const RenamerResult &result, const QList<WatchlistItem> &items)
{
    if (result.isAnime)
        return true;
    for (const WatchlistItem &item : items) {
        if (item.tmdbId == result.chosenMatch.id)
            return item.mediaType == MediaType::anime;
    }
    return false;
}

} // namespace kivora
