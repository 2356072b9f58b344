#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSeasonModels.h"
#include "renamer/scoring/CandidateScoring.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace kivora {

// What the episode check of a candidate asks TMDB.
class EpisodeValidationSources
{
public:
    virtual ~EpisodeValidationSources() = default;
    // The episode in "en-US"; throws TMDB's error (a 404 when the series has no such episode).
    virtual QCoro::Task<TMDB::TMDBEpisode> episodeDetails(qint64 seriesID, qint64 season,
                                                          qint64 episode) = 0;
    // Every regular season with its episodes, ascending. Throws when TMDB fails.
    virtual QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
    allSeasonDetails(qint64 seriesID, TMDB::TMDBTVDetails details) = 0;
};

struct EpisodeValidation
{
    bool passed = false;
    // The file said season 0 without naming it, and the series has the episode in season 1 too:
    // it is a standalone series, not a special. Holds for this candidate only.
    bool upgradesToSeasonOne = false;

    bool operator==(const EpisodeValidation &) const = default;
};

// The season and episode that running episode `flatEpisode` is, counting the episodes each
// season lists; none when it lies outside them.
std::optional<std::pair<qint64, qint64>>
mapFlatEpisode(qint64 flatEpisode, const QList<TMDB::TMDBSeasonDetails> &seasons);

// Whether the series has the episode. Only a TMDB 404 says no; any other failure is thrown.
QCoro::Task<bool> episodeExists(EpisodeValidationSources *sources, qint64 seriesID, qint64 season,
                                qint64 episode);

// Whether the series `candidate` has the file's episode. Only a TMDB 404 counts against it: when
// TMDB cannot be reached the error is thrown unchanged, so the file is tried again later instead
// of losing its match. `sources` must outlive the task.
QCoro::Task<EpisodeValidation> validateEpisode(EpisodeValidationSources *sources,
                                               ScoredCandidate candidate, ParsedInfo workingInfo,
                                               qint64 episode);

} // namespace kivora
