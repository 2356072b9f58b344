#pragma once

#include "core/JsonFields.h"

#include <optional>

namespace kivora::TMDB {

// Scores from outside TMDB that the backend adds to a title, on its own scales.
struct ExternalRatings
{
    std::optional<double> imdb;
    std::optional<double> imdbVotes;
    std::optional<double> rottenTomatoes;
    std::optional<double> metacritic;

    bool operator==(const ExternalRatings &) const = default;
};

size_t qHash(const ExternalRatings &ratings, size_t seed = 0) noexcept;

KIVORA_DECLARE_JSON_CODING(ExternalRatings);

} // namespace kivora::TMDB
