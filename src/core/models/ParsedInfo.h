#pragma once

#include "core/models/MediaType.h"

#include <QString>

#include <optional>

namespace kivora {

// What one file name says about its title, as the local parser and the AI service read it and
// season and episode resolution refine it. `title` and `year` are fixed once read; the rest is
// refined along the way. The year stays text because names carry it as such.
struct ParsedInfo
{
    QString title {};
    std::optional<QString> year {};
    std::optional<int> season {};
    std::optional<int> episode {};
    std::optional<int> endEpisode {};
    std::optional<QString> episodeTitle {};
    MediaType mediaType = MediaType::movie;
    std::optional<QString> airDate {};
    // The name itself wrote the season (ordinal words, SxxExx, Roman numerals), so it is trusted
    // over a derived one.
    bool seasonExplicitInFilename = false;
    bool seasonFromSxxExxPattern = false;
    // The numbers before season and episode resolution remapped `season` and `episode`.
    std::optional<int> originalSeason {};
    std::optional<int> originalEpisode {};
    std::optional<int> tmdbEpisodeNumber {};
    std::optional<QString> releaseGroup {};

    bool operator==(const ParsedInfo &) const = default;
};

} // namespace kivora
