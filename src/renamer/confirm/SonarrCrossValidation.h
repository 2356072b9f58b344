#pragma once

#include "core/models/MediaType.h"
#include "core/models/TMDBSearchResult.h"

#include <QString>

#include <optional>

namespace kivora {

class AppRenamerEngine;

// Compares TMDB's title of an episode with the title Sonarr holds for the same season and episode
// and logs the verdict (CONFIRMED, PARTIAL or MISMATCH), plus Sonarr's absolute number for anime.
// Advice for whoever reads the log only: it changes nothing, asks Sonarr nothing (it reads the
// episode lists the batch cached) and stays silent when anything it needs is missing.
void crossValidateWithSonarr(AppRenamerEngine &engine, const TMDBSearchResult &match, qint64 season,
                             qint64 episode, const std::optional<QString> &tmdbTitle,
                             MediaType mediaType);

} // namespace kivora
