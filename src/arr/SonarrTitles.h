#pragma once

#include "core/models/ArrApiModels.h"
#include "core/models/TMDBDetails.h"

#include <QString>

#include <functional>

namespace kivora {

// Show titles as Sonarr and TMDB write them, compared so that punctuation, an added subtitle or
// year, a few differing letters and shortened forms still name the same show.
namespace sonarrtitles {

// Lower case without ":" ' and ", with "-" and "." as spaces and pairs of spaces halved, trimmed.
QString normalizedTitle(const QString &title);

// Whether two show titles name the same show. The order matters only for two titles of the same
// length: the first is then taken as the shorter.
bool titleMatches(const QString &expected, const QString &candidate);

// Whether a Sonarr lookup result is the wanted show: the same TMDB id, or a matching title or
// alternate title.
bool lookupMatches(const QString &expectedTitle, qint64 tmdbId,
                   const SonarrSeriesLookup &candidate);

// Reads a show's TMDB details in the given language; throws on failure.
using TVDetailsReader =
    std::function<QCoro::Task<TMDB::TMDBTVDetails>(qint64 tmdbId, QString language)>;

// Whether TMDB marks the show as anime. Never throws: a failed read is logged and counts as not
// anime; an id of 0 or less sends no request.
QCoro::Task<bool> isAnimeSeries(qint64 tmdbId, TVDetailsReader readDetails);

} // namespace sonarrtitles
} // namespace kivora
