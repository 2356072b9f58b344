#pragma once

#include "renamer/search/TitleSearchSteps.h"
#include "renamer/search/YearFilteredSearch.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class KivoSettingsStore;
namespace TMDB {
class TMDBClient;
} // namespace TMDB

// Finds the TMDB title of one downloaded file from its parse: the user's saved re-match first,
// then a numbered franchise film, then a cleaned-up title searched as a film or as a series, with
// the fallbacks that refill an empty series list (shorter, merged and stripped titles). The
// franchise search, the later series steps and the conclusion are handed in.
//
// Main thread only. Every collaborator must outlive the search and any call still running.
class TitleSearch final : public TitleMatching
{
public:
    TitleSearch(TMDB::TMDBClient &tmdb, const KivoSettingsStore &settings,
                FranchiseMovieSearch &franchise, SeriesResultSteps &seriesSteps,
                TitleSearchConclusion &conclusion);

    // Throws the error of a failed search unchanged, or what the conclusion throws.
    QCoro::Task<TitleMatchOutcome> searchAndMatchTMDB(ParsedInfo parsedInfo, QString fileName,
                                                      std::optional<QUrl> fileURL,
                                                      std::optional<qint64> watchlistTvdbId) override;

    YearFilteredSearch &searches() { return m_searches; }

private:
    QCoro::Task<std::optional<TitleMatchOutcome>> savedOverride(ParsedInfo workingInfo);
    QCoro::Task<QList<TMDBSearchResult>> movieRoad(TitleSearchState state);
    QCoro::Task<QList<TMDBSearchResult>> seriesFallbacks(TitleSearchState state);
    QCoro::Task<QList<TMDBSearchResult>> progressiveWordDrop(QString normalizedQuery,
                                                             std::optional<QString> year);
    QCoro::Task<QList<TMDBSearchResult>> compoundWordMerge(QString normalizedQuery,
                                                           std::optional<QString> year);
    QCoro::Task<QList<TMDBSearchResult>> prefixStrip(QString normalizedQuery,
                                                     std::optional<QString> year);

    TMDB::TMDBClient &m_tmdb;
    const KivoSettingsStore &m_settings;
    FranchiseMovieSearch &m_franchise;
    SeriesResultSteps &m_seriesSteps;
    TitleSearchConclusion &m_conclusion;
    YearFilteredSearch m_searches;
};

} // namespace kivora
