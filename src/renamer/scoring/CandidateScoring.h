#pragma once

#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSearchResult.h"
#include "media/AudioTrackLanguages.h"
#include "renamer/search/TitleSearchSteps.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// One series the title search found, weighed for the file.
struct ScoredCandidate
{
    TMDBSearchResult result;
    TMDB::TMDBTVDetails details; // asked in English
    qint64 score = 0;
    // The series numbers its episodes so that the file's number must be mapped onto its seasons.
    bool usesFlatNumbering = false;

    bool operator==(const ScoredCandidate &) const = default;
};

// What the scoring asks of the rest of the program.
class CandidateScoringSources
{
public:
    virtual ~CandidateScoringSources() = default;
    // The series' details in "en-US", external ids included. Throws when TMDB fails.
    virtual QCoro::Task<TMDB::TMDBTVDetails> tvDetails(qint64 seriesID) = 0;
    // Never throws.
    virtual QCoro::Task<bool> needsSeasonResolution(qint64 seriesID, TMDB::TMDBTVDetails details,
                                                    qint64 episode) = 0;
    // The file's audio and subtitle languages; nothing when the file cannot be read. Never throws.
    virtual QCoro::Task<std::optional<AudioTrackLanguages>>
    audioTrackLanguages(QUrl fileURL, QString title, std::optional<QString> year) = 0;
};

struct CandidateScoring
{
    QList<ScoredCandidate> scoredCandidates; // in search order, failed detail requests left out
    std::optional<AudioTrackLanguages> audioTrackMetadata; // read once, when there is a file
};

// Scoring only helps when there is an episode to check and more than one series to choose from.
bool shouldScoreCandidates(const TitleSearchState &state);

// Weighs the first five series of `state.results` for the file: the vote count, then remake,
// episode count, title, arc name, missing core words, audio languages, release group and the
// requested title's TVDB id, each writing why it moved the score. A candidate whose details
// cannot be fetched is left out after a warning. `sources` must outlive the task.
QCoro::Task<CandidateScoring> scoreCandidates(CandidateScoringSources *sources,
                                              TitleSearchState state);

} // namespace kivora
