#include "tmdb/TitleBadgeStatus.h"

namespace kivora::TMDB {

WatchlistStatus titleBadgeStatus(bool isInLibrary, const std::optional<WatchlistItem> &item,
                                 const std::optional<WatchlistItem> &otherItem)
{
    if (item) {
        if (item->status == WatchlistStatus::unmatchable
            || item->status == WatchlistStatus::unavailable)
            return item->status;
        return isInLibrary ? WatchlistStatus::organized : item->status;
    }
    if (otherItem)
        return WatchlistStatus::unmatchable;
    return isInLibrary ? WatchlistStatus::organized : WatchlistStatus::watchlist;
}

} // namespace kivora::TMDB
