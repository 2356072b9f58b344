#pragma once

#include "core/models/TMDBDetails.h"
#include "media/AudioTrackLanguages.h"
#include "renamer/scoring/ScoreSheet.h"

#include <optional>

namespace kivora {

// TMDB's Animation genre (id 16) is among the series' genres.
bool isAnimation(const TMDB::TMDBTVDetails &details);
// TMDB gives the original language as a bare lower-case code; anything else ("JA", "ja-JP") is
// read as not Japanese.
bool isJapaneseOrigin(const TMDB::TMDBTVDetails &details);
// Japanese origin and TMDB's Animation genre (id 16).
bool isJapaneseAnimation(const TMDB::TMDBTVDetails &details);

// Takes off what the core-word check found missing, when it found anything.
void applyFranchiseMismatch(ScoreSheet &sheet, qint64 coreWordPenalty);

// Japanese or English audio in the file against the candidate's origin, and a bonus for dual
// audio once Japanese audio has matched. Codes compare exactly as the track list gives them.
// Nothing happens without audio codes.
void applyAudioLanguageSignals(ScoreSheet &sheet, const TMDB::TMDBTVDetails &details,
                               const std::optional<AudioTrackLanguages> &audio);

} // namespace kivora
