#include "core/models/ExternalRatings.h"

namespace kivora::TMDB {

namespace {

using json::field;

constexpr auto kExternalRatingsFields = std::tuple {
    field(u"imdb", &ExternalRatings::imdb),
    field(u"imdbVotes", &ExternalRatings::imdbVotes),
    field(u"rottenTomatoes", &ExternalRatings::rottenTomatoes),
    field(u"metacritic", &ExternalRatings::metacritic),
};

} // namespace

KIVORA_DEFINE_JSON_CODING(ExternalRatings, kExternalRatingsFields)

} // namespace kivora::TMDB
