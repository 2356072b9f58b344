#pragma once

#include "renamer/search/TitleSearchSteps.h"
#include "renamer/search/YearFilteredSearch.h"

namespace kivora {

// The last widenings of a series search before the match is chosen: a long anime title is also
// searched without its last words, since TMDB often lists the base series under the short title;
// an anime or a special that no series search found is looked for among films; and a special
// whose title fits a film better than the series found becomes that film.
//
// Main thread only; the client must outlive the steps and any call still running.
class SeriesWidening final : public SeriesResultSteps
{
public:
    explicit SeriesWidening(TMDB::TMDBClient &tmdb)
        : m_searches(tmdb)
    { }

    // A failed search fails the call with TMDB's error.
    QCoro::Task<TitleSearchState> widenSeriesResults(TitleSearchState state) override;

private:
    QCoro::Task<QList<TMDBSearchResult>> withBaseSeries(TitleSearchState state);
    QCoro::Task<TitleSearchState> specialAsFilm(TitleSearchState state);

    YearFilteredSearch m_searches;
};

} // namespace kivora
