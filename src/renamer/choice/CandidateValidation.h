#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchModels.h"
#include "renamer/choice/EpisodeValidation.h"
#include "renamer/scoring/CandidateScoring.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// What choosing among scored series asks TMDB besides the episode check.
class MatchChoiceSources : public EpisodeValidationSources
{
public:
    // Throws when TMDB fails.
    virtual QCoro::Task<TMDB::TMDBAlternativeTitles> alternativeTitles(qint64 seriesID) = 0;
    // The plot summary of one episode in English, if TMDB has one. Never throws.
    virtual QCoro::Task<std::optional<QString>> episodeOverview(qint64 seriesID, qint64 season,
                                                                qint64 episode) = 0;
};

// A series that has the file's episode.
struct ValidatedCandidate
{
    TMDBSearchResult result;
    qint64 score = 0;
    // The file's unnamed season 0 is this series' season 1; it applies only if this one is chosen.
    bool upgradesToSeasonOne = false;

    bool operator==(const ValidatedCandidate &) const = default;
};

// Adds the alternative-title bonus to each candidate, then checks the file's episode in each
// candidate with a score of 0 or more (in every candidate when none has), best score first, equal
// scores in search order. Returns those that have it, in that order. A failed alternative-title
// request only costs its bonus; a failed episode lookup other than a 404 is thrown, so the file is
// tried again later. `searchTitle` is the cleaned title the search asked for; `sources` must
// outlive the task.
QCoro::Task<QList<ValidatedCandidate>> validateCandidates(MatchChoiceSources *sources,
                                                          QList<ScoredCandidate> scored,
                                                          ParsedInfo workingInfo,
                                                          QString searchTitle);

} // namespace kivora
