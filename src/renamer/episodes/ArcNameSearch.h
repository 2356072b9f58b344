#pragma once

#include "core/models/TMDBDetails.h"

#include <QString>

#include <optional>

namespace kivora {

// The TMDB season whose name (an arc, a part) a release carries instead of a season number:
// first a whole season name inside the file name or the parsed title, then a capitalised acronym
// of a season name in the file name, then words shared by the file and a season name but not the
// series name. The first of the three that finds anything decides. Season 0, unnumbered seasons
// and seasons named like the series are never answered. Pure but for its log lines; main thread.
std::optional<qint64> arcNameSearch(const QString &fileName, const QString &parsedTitle,
                                    const TMDB::TMDBTVDetails &seriesDetails);

} // namespace kivora
