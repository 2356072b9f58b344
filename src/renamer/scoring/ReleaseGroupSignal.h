#pragma once

#include "core/models/TMDBDetails.h"
#include "renamer/scoring/ScoreSheet.h"

#include <QString>

#include <optional>

namespace kivora {

enum class ReleaseGroupKind { anime, western, unlisted };

// Which of the known group lists a release group is on, after lower-casing it and dropping "-",
// "_" and blanks ("Erai-raws" and "ERAI_RAWS" are both "erairaws"). Anything else stays, so
// "YTS.MX" or "Judas2" are on no list.
ReleaseGroupKind releaseGroupKind(const QString &group);

// Moves the score when the file's group speaks for or against a Japanese animation candidate.
// An absent group changes nothing.
void applyReleaseGroupSignal(ScoreSheet &sheet, const std::optional<QString> &releaseGroup,
                             const TMDB::TMDBTVDetails &details);

} // namespace kivora
