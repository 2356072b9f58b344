#pragma once

#include "core/models/TMDBDetails.h"
#include "renamer/scoring/ScoreSheet.h"

#include <QString>

namespace kivora {

// What the first signals of a candidate read.
struct TitleSignalInput
{
    bool remake = false;
    qint64 episode = 0;
    bool usesFlatNumbering = false;
    std::optional<QList<TMDB::TMDBTVDetails::Season>> seasons;
    QString searchTitle; // cleaned, case kept
    QString candidateTitle; // the candidate's title, cleaned the same way
};

// In order: the remake penalty; for an episode above 100, whether the regular seasons hold enough
// episodes and whether the series numbers its episodes flat; an exact or leading title match; a
// season named in the search title (an arc) of a series with several seasons.
void applyTitleSignals(ScoreSheet &sheet, const TitleSignalInput &input);

} // namespace kivora
