#pragma once

#include <QString>

#include <optional>

namespace kivora {

enum class TMDBMediaKind { movie = 0, series = 1 };

// A film or series found on TMDB, flattened to what every list of titles needs: search rows,
// the renamer's match candidates, manual-match rows and discovery tiles.
struct TMDBSearchResult
{
    qint64 id = 0;
    QString title; // a film's title or a series' name
    std::optional<QString> year; // normally the first four characters of the date
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    std::optional<QString> overview;
    qint64 voteCount = 0;
    TMDBMediaKind kind = TMDBMediaKind::movie;
    std::optional<QString> originalLanguage;
    std::optional<QString> releaseDate; // yyyy-MM-dd: release or first air date
    std::optional<QString> certification;

    bool operator==(const TMDBSearchResult &) const = default;
};

} // namespace kivora
