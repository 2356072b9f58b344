#pragma once

#include "renamer/engine/AppRenamerEngine.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// The series' flat episode index: one entry per episode, numbered 1, 2, 3 across the whole
// series, from TMDB's first flat-ordering episode group or else from its regular seasons, asked in
// English. Kept in the engine's episode index cache. One task at a time builds a series; another
// that asks meanwhile looks into the cache every 100 ms, 50 times at most, and then gives up with
// whatever the cache holds. Nothing when no index could be built; never an empty list. Never
// throws; the engine must be alive when it is called.
QCoro::Task<std::optional<QList<AppRenamerEngine::TMDBEpisodeIndexEntry>>>
buildEpisodeIndex(AppRenamerEngine *engine, qint64 seriesID);

} // namespace kivora
