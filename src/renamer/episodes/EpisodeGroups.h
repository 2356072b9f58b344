#pragma once

#include "renamer/episodes/AirGapSupport.h"

namespace kivora {

// The episode group to read a file's seasons in: only TMDB's production groupings (type 6) count.
// One named "seasons" in any letter case wins outright; otherwise, among those whose name holds
// "season" (or all of them when none does), the most episodes, then the most groups, then the
// name in ascending order decide. A count that is missing ties with every count of the other group
// only when that one is missing too or 0, and then list order decides. Nothing when no grouping
// is listed.
std::optional<TMDB::TMDBEpisodeGroup> bestEpisodeGroup(const QList<TMDB::TMDBEpisodeGroup> &groups);

// Reads `season` and `episode` as counted in the series' production grouping, walks to the
// episode at that place in the grouping's main seasons (those not made of specials) and answers
// with its TMDB season, episode and title; with `remapToTMDB` off the given numbers come back with
// that title. An episode number past its group's size runs on into the next groups. When the group
// data cannot place the episode, the place counted across the groups goes to
// remapAbsoluteEpisode() and its answer is passed on. Asks in English; never throws.
QCoro::Task<std::optional<AirGapRemapResult>>
remapViaEpisodeGroups(AppRenamerEngine *engine, qint64 seriesID, TMDB::TMDBTVDetails details,
                      qint64 season, qint64 episode, bool remapToTMDB);

} // namespace kivora
