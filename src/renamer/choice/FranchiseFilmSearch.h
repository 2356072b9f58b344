#pragma once

#include "renamer/search/TitleSearchSteps.h"
#include "renamer/search/YearFilteredSearch.h"

namespace kivora {

class AICallMemo;
class OpenAIClientProtocol;

// Finds "Title Movie 3" among the franchise's films on TMDB: its films in release order, the
// third of them; when the list is too short, the first film for the AI's better search text.
// Main thread only; the client, the AI and the memo must outlive it.
class FranchiseFilmSearch : public FranchiseMovieSearch
{
public:
    FranchiseFilmSearch(TMDB::TMDBClient &tmdb, OpenAIClientProtocol &ai, AICallMemo &memo);

    // Every failure is logged and gives no film.
    QCoro::Task<std::optional<TMDBSearchResult>> searchFranchiseMovie(QString fileName,
                                                                      ParsedInfo parsed) override;

private:
    YearFilteredSearch m_search;
    OpenAIClientProtocol &m_ai;
    AICallMemo &m_memo;
};

} // namespace kivora
