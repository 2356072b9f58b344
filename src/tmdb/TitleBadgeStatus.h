#pragma once

#include "core/models/WatchlistItem.h"
#include "core/models/WatchlistStatus.h"

#include <optional>

namespace kivora::TMDB {

// The request status a title page shows for a TMDB title. `item` is the household's request for
// the title, `otherItem` a request for it whose match failed. Being in the media server's library
// outranks every state of a request except the two that say the title cannot be had.
WatchlistStatus titleBadgeStatus(bool isInLibrary, const std::optional<WatchlistItem> &item,
                                 const std::optional<WatchlistItem> &otherItem);

} // namespace kivora::TMDB
