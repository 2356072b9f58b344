#include "core/models/TMDBSeasonModels.h"

#include "core/JsonFields.h"

namespace kivora::TMDB {

namespace {

using json::field;

constexpr auto kEpisodeFields = std::tuple {
    field(u"id", &TMDBEpisode::id),
    field(u"name", &TMDBEpisode::name),
    field(u"airDate", &TMDBEpisode::airDate),
    field(u"episodeNumber", &TMDBEpisode::episodeNumber),
    field(u"seasonNumber", &TMDBEpisode::seasonNumber),
    field(u"order", &TMDBEpisode::order),
    field(u"overview", &TMDBEpisode::overview),
    field(u"stillPath", &TMDBEpisode::stillPath),
    field(u"voteAverage", &TMDBEpisode::voteAverage),
    field(u"runtime", &TMDBEpisode::runtime),
    field(u"voteCount", &TMDBEpisode::voteCount),
    field(u"showId", &TMDBEpisode::showId),
};

constexpr auto kSeasonDetailsFields = std::tuple {
    field(u"id", &TMDBSeasonDetails::id),
    field(u"name", &TMDBSeasonDetails::name),
    field(u"overview", &TMDBSeasonDetails::overview),
    field(u"posterPath", &TMDBSeasonDetails::posterPath),
    field(u"airDate", &TMDBSeasonDetails::airDate),
    field(u"episodes", &TMDBSeasonDetails::episodes),
    field(u"seasonNumber", &TMDBSeasonDetails::seasonNumber),
    field(u"episodeCount", &TMDBSeasonDetails::episodeCount),
    field(u"voteAverage", &TMDBSeasonDetails::voteAverage),
};

constexpr auto kEpisodeGroupFields = std::tuple {
    field(u"id", &TMDBEpisodeGroup::id),
    field(u"name", &TMDBEpisodeGroup::name),
    field(u"type", &TMDBEpisodeGroup::type),
    field(u"episodeCount", &TMDBEpisodeGroup::episodeCount),
    field(u"groupCount", &TMDBEpisodeGroup::groupCount),
};

constexpr auto kEpisodeGroupListFields = std::tuple {
    field(u"results", &TMDBEpisodeGroupList::results),
};

constexpr auto kGroupedSeasonFields = std::tuple {
    field(u"name", &TMDBGroupedSeason::name),
    field(u"order", &TMDBGroupedSeason::order),
    field(u"episodes", &TMDBGroupedSeason::episodes),
};

constexpr auto kEpisodeGroupDetailsFields = std::tuple {
    field(u"id", &TMDBEpisodeGroupDetails::id),
    field(u"groups", &TMDBEpisodeGroupDetails::groups),
};

} // namespace

KIVORA_DEFINE_JSON_CODING(TMDBEpisode, kEpisodeFields)
KIVORA_DEFINE_JSON_CODING(TMDBSeasonDetails, kSeasonDetailsFields)
KIVORA_DEFINE_JSON_CODING(TMDBEpisodeGroup, kEpisodeGroupFields)
KIVORA_DEFINE_JSON_CODING(TMDBEpisodeGroupList, kEpisodeGroupListFields)
KIVORA_DEFINE_JSON_CODING(TMDBGroupedSeason, kGroupedSeasonFields)
KIVORA_DEFINE_JSON_CODING(TMDBEpisodeGroupDetails, kEpisodeGroupDetailsFields)

} // namespace kivora::TMDB
