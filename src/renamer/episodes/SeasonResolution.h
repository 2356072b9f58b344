#pragma once

#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSeasonModels.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace kivora {

class AppRenamerEngine;

// Whether a file's episode number must be mapped onto TMDB's seasons (flat, absolute or continuing
// numbering) rather than read as SxxExx. Asks TMDB, in English, whether the series has a flat
// episode group and whether its Season 2 starts at episode 1; otherwise compares `episode` with
// the episodes of all regular seasons (numbered 1 and up). A series with exactly one regular
// season never needs it. Never throws; the engine must be alive when it is called.
QCoro::Task<bool> needsSeasonResolution(AppRenamerEngine *engine, qint64 seriesID,
                                        TMDB::TMDBTVDetails details, qint64 episode);

// Every regular season of the series in full, ascending by season number, asked in English all
// at once. Kept in the engine's season details cache per series: a cached list (an empty one too)
// is returned whatever `details` lists now. Throws the first failing season request's error, and
// then caches nothing; details without a season list give an empty list that is not cached.
QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
allSeasonDetails(AppRenamerEngine *engine, qint64 seriesID, TMDB::TMDBTVDetails details);

} // namespace kivora
