#pragma once

#include "renamer/search/TitleSearchSteps.h"
#include "renamer/search/YearFilteredSearch.h"

#include <optional>

namespace kivora {

class AICallMemo;
class CandidateScoringSources;
class MatchChoiceSources;
class OpenAIClientProtocol;
struct ValidatedCandidate;

// Whether `best` may stay the match of a search for `searchTitle` among two or more candidates:
// a recorded score of 300000 or more among `validated` vouches for it, otherwise its title must
// resemble the searched one. Logs why it skips the comparison or rejects the match.
bool keepsBestMatch(const TMDBSearchResult &best, const QList<ValidatedCandidate> &validated,
                    const QString &searchTitle);

// The end of every title search: picks the match among the candidates and accepts it or gives up.
// An episode with several series is scored, checked against TMDB's episode lists and settled by
// the episode's plot, the AI and the scores; a special that no series has is looked for under its
// own title. Otherwise a film tie goes to the AI, a special's title is weighed, or the first
// result is taken. A match whose title strays too far from the searched one is dropped, and a
// search left with nothing asks the AI for a corrected title once.
//
// Main thread only; every collaborator must outlive the conclusion and any call still running.
class SearchConclusion final : public TitleSearchConclusion
{
public:
    SearchConclusion(TMDB::TMDBClient &tmdb, CandidateScoringSources &scoring,
                     MatchChoiceSources &choice, OpenAIClientProtocol &ai, AICallMemo &memo);

    // Throws RenamerError::tmdbLookupFailed when nothing fits, and TMDB's error unchanged when a
    // search fails or TMDB cannot be reached while a candidate is checked.
    QCoro::Task<TitleMatchOutcome> conclude(TitleSearchState state) override;

private:
    struct Run;

    QCoro::Task<Run> chooseValidated(Run run);
    QCoro::Task<Run> searchSpecial(Run run);
    QCoro::Task<Run> chooseUnscored(Run run);
    QCoro::Task<Run> breakFilmTie(Run run);
    QCoro::Task<Run> correctTitle(Run run);

    YearFilteredSearch m_searches;
    CandidateScoringSources &m_scoring;
    MatchChoiceSources &m_choice;
    OpenAIClientProtocol &m_ai;
    AICallMemo &m_memo;
};

} // namespace kivora
