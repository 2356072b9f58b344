#pragma once

#include "core/models/MediaType.h"

#include <QString>

#include <optional>

namespace kivora {

// What the renamer learned from one file name. `title` and `year` are fixed once it is made; the
// rest is refined by season and episode resolution.
struct ParsedInfo
{
    QString title;
    std::optional<QString> year;
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<int> endEpisode;
    std::optional<QString> episodeTitle;
    MediaType mediaType = MediaType::movie;
    std::optional<QString> airDate; // year-month-day, as written in the name
    // The season was written in the name itself, so it is trusted over derived seasons.
    bool seasonExplicitInFilename = false;
    bool seasonFromSxxExxPattern = false;
    std::optional<int> originalSeason;
    std::optional<int> originalEpisode;
    std::optional<int> tmdbEpisodeNumber;
    std::optional<QString> releaseGroup;

    bool operator==(const ParsedInfo &) const = default;
};

} // namespace kivora
