#pragma once

#include "core/models/TMDBSearchResult.h"

#include <QString>

#include <optional>

namespace kivora {

namespace TMDB {
struct TMDBMovieDetails;
} // namespace TMDB

// Small pure helpers that the season and episode decision and the naming around it share. Safe on
// any thread.

// An episode number with leading zeros: two digits below 100, three below 1000, four from 1000 on,
// and every digit of a longer number.
QString formatEpisodeNumber(qint64 episode);

// Why a file that matched a series but carries no episode number is not filed as a film; nothing
// when the match is a film or the file names season 0.
std::optional<QString> episodelessSeriesMessage(const QString &fileName, TMDBMediaKind kind,
                                                const QString &seriesTitle,
                                                std::optional<qint64> season);

// The first non-empty certification of the film's first United States release entry, as TMDB
// gives it.
std::optional<QString> usCertification(const TMDB::TMDBMovieDetails &movie);

} // namespace kivora
