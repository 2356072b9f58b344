#include "core/models/TMDBSearchModels.h"

#include <QHashFunctions>

namespace kivora::TMDB {

namespace {

using json::field;

constexpr auto kMovieFields = std::tuple {
    field(u"id", &TMDBMovie::id),
    field(u"title", &TMDBMovie::title),
    field(u"originalTitle", &TMDBMovie::originalTitle),
    field(u"releaseDate", &TMDBMovie::releaseDate),
    field(u"voteCount", &TMDBMovie::voteCount),
    field(u"posterPath", &TMDBMovie::posterPath),
    field(u"overview", &TMDBMovie::overview),
    field(u"genreIds", &TMDBMovie::genreIds),
    field(u"originalLanguage", &TMDBMovie::originalLanguage),
};

constexpr auto kTVSearchResultFields = std::tuple {
    field(u"id", &TMDBTVSearchResult::id),
    field(u"name", &TMDBTVSearchResult::name),
    field(u"firstAirDate", &TMDBTVSearchResult::firstAirDate),
    field(u"originalLanguage", &TMDBTVSearchResult::originalLanguage),
    field(u"voteCount", &TMDBTVSearchResult::voteCount),
    field(u"originCountry", &TMDBTVSearchResult::originCountry),
    field(u"posterPath", &TMDBTVSearchResult::posterPath),
    field(u"overview", &TMDBTVSearchResult::overview),
    field(u"genreIds", &TMDBTVSearchResult::genreIds),
};

constexpr auto kMultiSearchResultFields = std::tuple {
    field(u"id", &TMDBMultiSearchResult::id),
    field(u"mediaType", &TMDBMultiSearchResult::mediaType),
    field(u"title", &TMDBMultiSearchResult::title),
    field(u"name", &TMDBMultiSearchResult::name),
    field(u"releaseDate", &TMDBMultiSearchResult::releaseDate),
    field(u"firstAirDate", &TMDBMultiSearchResult::firstAirDate),
    field(u"originalLanguage", &TMDBMultiSearchResult::originalLanguage),
    field(u"voteCount", &TMDBMultiSearchResult::voteCount),
    field(u"posterPath", &TMDBMultiSearchResult::posterPath),
    field(u"overview", &TMDBMultiSearchResult::overview),
};

constexpr auto kTrendingResultFields = std::tuple {
    field(u"id", &TMDBTrendingResult::id),
    field(u"mediaType", &TMDBTrendingResult::mediaType),
    field(u"title", &TMDBTrendingResult::title),
    field(u"name", &TMDBTrendingResult::name),
    field(u"releaseDate", &TMDBTrendingResult::releaseDate),
    field(u"firstAirDate", &TMDBTrendingResult::firstAirDate),
    field(u"voteCount", &TMDBTrendingResult::voteCount),
    field(u"posterPath", &TMDBTrendingResult::posterPath),
    field(u"overview", &TMDBTrendingResult::overview),
    field(u"originalLanguage", &TMDBTrendingResult::originalLanguage),
};

constexpr auto kGenreFields = std::tuple {
    field(u"id", &TMDBGenre::id),
    field(u"name", &TMDBGenre::name),
};

constexpr auto kGenreListFields = std::tuple {
    field(u"genres", &TMDBGenreList::genres),
};

constexpr auto kAlternativeTitleFields = std::tuple {
    field(u"iso31661", &AlternativeTitle::iso31661),
    field(u"title", &AlternativeTitle::title),
    field(u"type", &AlternativeTitle::type),
};

constexpr auto kAlternativeTitlesFields = std::tuple {
    field(u"results", &TMDBAlternativeTitles::results),
};

constexpr auto kFindByExternalIdFields = std::tuple {
    field(u"movieResults", &FindByExternalIdResponse::movieResults),
    field(u"tvResults", &FindByExternalIdResponse::tvResults),
};

} // namespace

size_t qHash(const TMDBGenre &genre, size_t seed) noexcept
{
    return qHashMulti(seed, genre.id, genre.name);
}

std::optional<qint64> FindByExternalIdResponse::firstTmdbId() const
{
    if (movieResults && !movieResults->isEmpty())
        return movieResults->first().id;
    if (tvResults && !tvResults->isEmpty())
        return tvResults->first().id;
    return std::nullopt;
}

KIVORA_DEFINE_JSON_CODING(TMDBMovie, kMovieFields)
KIVORA_DEFINE_JSON_CODING(TMDBTVSearchResult, kTVSearchResultFields)
KIVORA_DEFINE_JSON_CODING(TMDBMultiSearchResult, kMultiSearchResultFields)
KIVORA_DEFINE_JSON_CODING(TMDBTrendingResult, kTrendingResultFields)
KIVORA_DEFINE_JSON_CODING(TMDBGenre, kGenreFields)
KIVORA_DEFINE_JSON_CODING(TMDBGenreList, kGenreListFields)
KIVORA_DEFINE_JSON_CODING(AlternativeTitle, kAlternativeTitleFields)
KIVORA_DEFINE_JSON_CODING(TMDBAlternativeTitles, kAlternativeTitlesFields)
KIVORA_DEFINE_JSON_CODING(FindByExternalIdResponse, kFindByExternalIdFields)

} // namespace kivora::TMDB
