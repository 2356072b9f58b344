#include "core/models/ExternalRatings.h"

#include <QHashFunctions>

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

// Each score adds whether it is present before its value, so an absent score and a score of 0
// hash differently.
size_t qHash(const ExternalRatings &ratings, size_t seed) noexcept
{
    return qHashMulti(seed, ratings.imdb.has_value(), ratings.imdb.value_or(0),
                      ratings.imdbVotes.has_value(), ratings.imdbVotes.value_or(0),
                      ratings.rottenTomatoes.has_value(), ratings.rottenTomatoes.value_or(0),
                      ratings.metacritic.has_value(), ratings.metacritic.value_or(0));
}

KIVORA_DEFINE_JSON_CODING(ExternalRatings, kExternalRatingsFields)

} // namespace kivora::TMDB
