#pragma once

#include "renamer/episodes/AirGapSupport.h"

namespace kivora {

// Reads `absoluteEpisode` as a number counted across the series' seasons (those numbered 1 and up
// that list a count), ascending by season number, and confirms the season and episode it falls on
// with TMDB. When that episode has no title there, or the number lies beyond the counted episodes,
// it is placed in the last season instead (TMDB's counts tend to lag behind a running series),
// and that position is taken as TMDB answers it. A number, or a place in the last season, below 1
// is never asked for. Asks in English; never throws; nothing when no place holds.
QCoro::Task<std::optional<AirGapRemapResult>> remapAbsoluteEpisode(AppRenamerEngine *engine,
                                                                   qint64 seriesID,
                                                                   qint64 absoluteEpisode,
                                                                   TMDB::TMDBTVDetails details);

// Reads `season` as the n-th broadcast block of the series, a block being a run of aired regular
// episodes without a pause of more than 90 days, and `episode` as a position in that block; the
// episode found there gives TMDB's numbers and title. Asks for every regular season at once, in
// English; never throws; nothing when the block or the position does not exist.
QCoro::Task<std::optional<AirGapRemapResult>> remapViaAirDateGap(AppRenamerEngine *engine,
                                                                 qint64 seriesID,
                                                                 TMDB::TMDBTVDetails details,
                                                                 qint64 season, qint64 episode);

} // namespace kivora
