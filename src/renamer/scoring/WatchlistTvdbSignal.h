#pragma once

#include "core/models/TMDBDetails.h"
#include "renamer/scoring/ScoreSheet.h"

#include <optional>

namespace kivora {

// The TVDB id of the requested title the file belongs to against the one TMDB records for the
// candidate. Off when there is no positive requested id or the candidate has no TVDB id.
void applyWatchlistTvdbSignal(ScoreSheet &sheet, std::optional<qint64> watchlistTvdbId,
                              const TMDB::TMDBTVDetails &details);

} // namespace kivora
