#pragma once

#include "renamer/episodes/AirGapSupport.h"

namespace kivora {

// The season with the highest number (a missing number counts as 0); of equal numbers the first
// listed. Nothing for an empty list.
std::optional<TMDB::TMDBTVDetails::Season>
latestSeason(const QList<TMDB::TMDBTVDetails::Season> &seasons);

// Turns an anime file's season and episode into numbers that exist in TMDB's seasons of the
// series, with TMDB's title when one was found. Numbers TMDB confirms stand. Otherwise the episode
// grouping, the absolute-number mapping and the broadcast blocks are tried in turn; numbers inside
// TMDB's season range finally fall back onto the latest season when it is long enough. When
// nothing holds, the given numbers come back without a title. `remapToTMDB` only reaches the
// episode grouping. Writes a short trace under the categories "ER.1" to "ER.14". Asks in English;
// never throws.
QCoro::Task<AirGapRemapResult> remapAnimeEpisode(AppRenamerEngine *engine, qint64 seriesID,
                                                 TMDB::TMDBTVDetails details, qint64 season,
                                                 qint64 episode, bool remapToTMDB);

} // namespace kivora
