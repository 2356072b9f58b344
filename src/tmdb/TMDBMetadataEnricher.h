#pragma once

#include "core/models/WatchlistItem.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora::TMDB {

class TMDBClient;

// Fills a request item's poster, backdrop, overview, genres and TMDB id from TMDB, from a known
// id or by searching its title. Every failure gives nothing (logged at debug level): enrichment
// is a nicety and never holds anything up. Main thread only; the client must live until the
// answer.
namespace TMDBMetadataEnricher {

struct EnrichedMetadata
{
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    std::optional<QString> overview;
    QStringList genres; // in TMDB's order
    qint64 tmdbId = 0; // 0 when there is none

    bool operator==(const EnrichedMetadata &) const = default;
};

// From the series' (`isTV`) or film's details; `tmdbId` is always the id asked for.
QCoro::Task<std::optional<EnrichedMetadata>> enrich(qint64 tmdbID, bool isTV, TMDBClient *client);

// Searches `title` (without a trailing "(yyyy)") in `year`, then takes the details of the best row;
// when there are none, what the row itself carries. Nothing when the search fails or finds nothing.
QCoro::Task<std::optional<EnrichedMetadata>> enrich(QString title, std::optional<int> year,
                                                    bool isTV, TMDBClient *client);

// Fills only what `item` lacks; present values are never replaced.
void fillMissing(const EnrichedMetadata &metadata, WatchlistItem &item);

} // namespace TMDBMetadataEnricher
} // namespace kivora::TMDB
