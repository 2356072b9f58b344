#pragma once

#include "core/models/TMDBSearchResult.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

namespace TMDB {
class TMDBClient;
} // namespace TMDB

// Film and series searches that survive a wrong or missing year in a file name: they retry with
// the neighbouring years and without a year before giving up. Every step of the title search asks
// TMDB through these two. Stateless; main thread, like the client.
class YearFilteredSearch
{
public:
    // The client must outlive the search.
    explicit YearFilteredSearch(TMDB::TMDBClient &tmdb)
        : m_tmdb(tmdb)
    { }

    // The given year, then the year before, the year after and no year, stopping at the first
    // search that finds anything; a numeric year orders the films by closeness to it, then by
    // votes. A failed search fails the call.
    QCoro::Task<QList<TMDBSearchResult>> searchTMDBMovie(QString title,
                                                         std::optional<QString> year);

    // The given year, the title without a trailing Roman numeral, no year, then the neighbouring
    // years. Year-filtered series that look nothing like the title are joined by the unfiltered
    // ones, which come first. Never re-sorted. A failed search fails the call.
    QCoro::Task<QList<TMDBSearchResult>> searchTMDBSeries(QString title,
                                                          std::optional<QString> year);

private:
    TMDB::TMDBClient &m_tmdb;
};

} // namespace kivora
