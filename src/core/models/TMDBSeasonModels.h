#pragma once

#include "core/JsonFields.h"

#include <QList>
#include <QString>

#include <optional>

// Seasons, episodes and episode groups (TMDB's alternative orderings of a show's episodes). Every
// member is optional: TMDB leaves many out, and a missing member must not lose the record.
namespace kivora::TMDB {

// An episode, alone, in a season's list or in a group's list. Identified by `id`.
struct TMDBEpisode
{
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> airDate;
    std::optional<qint64> episodeNumber;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> order;
    std::optional<QString> overview;
    std::optional<QString> stillPath;
    std::optional<double> voteAverage;
    std::optional<qint64> runtime;
    std::optional<qint64> voteCount;
    std::optional<qint64> showId;

    bool operator==(const TMDBEpisode &) const = default;
};

struct TMDBSeasonDetails
{
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> overview;
    std::optional<QString> posterPath;
    std::optional<QString> airDate;
    std::optional<QList<TMDBEpisode>> episodes;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeCount;
    std::optional<double> voteAverage;

    bool operator==(const TMDBSeasonDetails &) const = default;
};

// Summary of one episode group. `id` is TMDB's text id; `type` is TMDB's group type number,
// which the readers interpret (1 = flat ordering, 6 = the groups used for remapping).
struct TMDBEpisodeGroup
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<qint64> type;
    std::optional<qint64> episodeCount;
    std::optional<qint64> groupCount;

    bool operator==(const TMDBEpisodeGroup &) const = default;
};

struct TMDBEpisodeGroupList
{
    std::optional<QList<TMDBEpisodeGroup>> results;

    bool operator==(const TMDBEpisodeGroupList &) const = default;
};

// One group inside an episode group, read as a season of the alternative ordering.
struct TMDBGroupedSeason
{
    std::optional<QString> name;
    std::optional<qint64> order;
    std::optional<QList<TMDBEpisode>> episodes;

    bool operator==(const TMDBGroupedSeason &) const = default;
};

struct TMDBEpisodeGroupDetails
{
    std::optional<QString> id;
    std::optional<QList<TMDBGroupedSeason>> groups;

    bool operator==(const TMDBEpisodeGroupDetails &) const = default;
};

// JSON coding under the camelCase member names (see TMDBSearchModels.h for the reading modes).
// Every member is optional, but a present value of the wrong type fails the whole answer.
KIVORA_DECLARE_JSON_CODING(TMDBEpisode);
KIVORA_DECLARE_JSON_CODING(TMDBSeasonDetails);
KIVORA_DECLARE_JSON_CODING(TMDBEpisodeGroup);
KIVORA_DECLARE_JSON_CODING(TMDBEpisodeGroupList);
KIVORA_DECLARE_JSON_CODING(TMDBGroupedSeason);
KIVORA_DECLARE_JSON_CODING(TMDBEpisodeGroupDetails);

} // namespace kivora::TMDB
