#pragma once

#include "core/models/TMDBDetails.h"
#include "renamer/scoring/ScoreSheet.h"

#include <QString>

#include <optional>

namespace kivora {

// Moves the score when the file's group, on one of the known lists (`classifyReleaseGroup`),
// speaks for or against a Japanese animation candidate. An absent group changes nothing.
void applyReleaseGroupSignal(ScoreSheet &sheet, const std::optional<QString> &releaseGroup,
                             const TMDB::TMDBTVDetails &details);

} // namespace kivora
