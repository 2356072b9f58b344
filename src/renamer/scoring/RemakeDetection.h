#pragma once

#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSearchResult.h"
#include "renamer/scoring/ScoreSheet.h"

#include <QString>

namespace kivora {

// Whether a candidate looks like a remake, reboot or live-action adaptation of the show a file
// belongs to, judged by the first of these that holds: far fewer regular episodes than a high
// episode number needs, a start in 2020 or later for a high episode number, a title in capitals
// (not animation, and not simply the search title's own start), remake words in the overview,
// one or two seasons for an episode above 50. Writes its reasoning to `sheet`, score untouched.
bool isRemakeCandidate(ScoreSheet &sheet, const TMDBSearchResult &candidate,
                       const TMDB::TMDBTVDetails &details, const QString &searchTitle,
                       qint64 episode);

// Sum of the episode counts of the seasons numbered 1 and up, and how many such seasons there are.
struct RegularSeasons
{
    qint64 episodeTotal = 0;
    qint64 count = 0;
};
RegularSeasons regularSeasonTally(const QList<TMDB::TMDBTVDetails::Season> &seasons);

} // namespace kivora
