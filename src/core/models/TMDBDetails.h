#pragma once

#include "core/models/ExternalRatings.h"
#include "core/models/TMDBPeopleModels.h"
#include "core/models/TMDBSeasonModels.h"

#include <QList>
#include <QString>

#include <optional>

// Everything one details request returns about a film or a series, with the sub-answers the
// request appends. These are the only TMDB records the program writes (to its detail cache).
namespace kivora::TMDB {

struct TMDBMovieDetails
{
    // TMDB's genre and keyword ids are not read: only names are used.
    struct Genre
    {
        std::optional<QString> name;
        bool operator==(const Genre &) const = default;
    };
    struct Keyword
    {
        std::optional<QString> name;
        bool operator==(const Keyword &) const = default;
    };
    struct KeywordsContainer
    {
        std::optional<QList<Keyword>> keywords;
        bool operator==(const KeywordsContainer &) const = default;
    };
    struct Country
    {
        std::optional<QString> iso31661;
        bool operator==(const Country &) const = default;
    };
    struct CollectionRef
    {
        std::optional<qint64> id;
        std::optional<QString> name;
        bool operator==(const CollectionRef &) const = default;
    };
    struct ReleaseDateInfo
    {
        std::optional<QString> certification;
        bool operator==(const ReleaseDateInfo &) const = default;
    };
    struct ReleaseDateResult
    {
        std::optional<QString> iso31661;
        std::optional<QList<ReleaseDateInfo>> releaseDates;
        bool operator==(const ReleaseDateResult &) const = default;
    };
    // Also the whole answer of the film release-dates request.
    struct ReleaseDatesContainer
    {
        std::optional<QList<ReleaseDateResult>> results;
        bool operator==(const ReleaseDatesContainer &) const = default;
    };

    qint64 id = 0;
    QString title;
    std::optional<QString> originalTitle;
    std::optional<QString> overview;
    std::optional<QString> releaseDate;
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    std::optional<qint64> voteCount;
    std::optional<double> voteAverage;
    std::optional<qint64> runtime;
    std::optional<QString> status;
    std::optional<QString> imdbId;
    std::optional<QList<Genre>> genres;
    std::optional<KeywordsContainer> keywords;
    std::optional<QList<Country>> productionCountries;
    std::optional<CollectionRef> belongsToCollection;
    std::optional<QString> originalLanguage;
    std::optional<ReleaseDatesContainer> releaseDates;
    std::optional<VideosContainer> videos;
    std::optional<CreditsContainer> credits;
    std::optional<ExternalRatings> kivoRatings;

    bool operator==(const TMDBMovieDetails &) const = default;
};

struct TMDBTVDetails
{
    struct Genre
    {
        std::optional<qint64> id;
        std::optional<QString> name;
        bool operator==(const Genre &) const = default;
    };
    // A network's and a company's country is one text, unlike the series' own list.
    struct Network
    {
        std::optional<qint64> id;
        std::optional<QString> name;
        std::optional<QString> originCountry;
        bool operator==(const Network &) const = default;
    };
    struct ProductionCompany
    {
        std::optional<qint64> id;
        std::optional<QString> name;
        std::optional<QString> originCountry;
        bool operator==(const ProductionCompany &) const = default;
    };
    // Identified by `id`, absent included.
    struct Season
    {
        std::optional<QString> airDate;
        std::optional<qint64> episodeCount;
        std::optional<qint64> id;
        std::optional<QString> name;
        std::optional<QString> overview;
        std::optional<QString> posterPath;
        std::optional<qint64> seasonNumber;
        bool operator==(const Season &) const = default;
    };
    struct TVExternalIds
    {
        std::optional<QString> imdbId;
        std::optional<qint64> tvdbId;
        std::optional<QString> freebaseMid;
        std::optional<QString> freebaseId;
        std::optional<qint64> tvrageId;
        std::optional<QString> wikidataId;
        std::optional<QString> facebookId;
        std::optional<QString> instagramId;
        std::optional<QString> twitterId;
        bool operator==(const TVExternalIds &) const = default;
    };

    qint64 id = 0;
    QString name;
    std::optional<QString> overview;
    std::optional<QString> firstAirDate;
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    std::optional<qint64> voteCount;
    std::optional<double> voteAverage;
    std::optional<QString> status;
    std::optional<QString> originalLanguage;
    std::optional<QList<QString>> originCountry;
    std::optional<QList<Genre>> genres;
    std::optional<QList<Network>> networks;
    std::optional<QList<ProductionCompany>> productionCompanies;
    std::optional<QList<Season>> seasons;
    std::optional<TMDBEpisodeGroupList> episodeGroups;
    std::optional<VideosContainer> videos;
    std::optional<CreditsContainer> credits;
    std::optional<TVExternalIds> externalIds;
    std::optional<ExternalRatings> kivoRatings;

    // Whether TMDB's data marks the series as anime: it must be animation, and then either be
    // tagged anime, come from Japan, China or Korea (or speak their language when no country is
    // given), air on a known anime channel or a Japanese broadcaster, or, with neither country
    // nor another language named, be made by a company from those countries.
    bool isAnime() const;

    bool operator==(const TMDBTVDetails &) const = default;
};

// JSON coding under the camelCase member names (see TMDBSearchModels.h for the reading modes). The
// detail cache writes these records and reads them back without key conversion, so a record must
// come back equal from its own JSON form.
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails::Genre);
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails::Keyword);
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails::KeywordsContainer);
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails::Country);
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails::CollectionRef);
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails::ReleaseDateInfo);
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails::ReleaseDateResult);
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails::ReleaseDatesContainer);
KIVORA_DECLARE_JSON_CODING(TMDBMovieDetails);
KIVORA_DECLARE_JSON_CODING(TMDBTVDetails::Genre);
KIVORA_DECLARE_JSON_CODING(TMDBTVDetails::Network);
KIVORA_DECLARE_JSON_CODING(TMDBTVDetails::ProductionCompany);
KIVORA_DECLARE_JSON_CODING(TMDBTVDetails::Season);
KIVORA_DECLARE_JSON_CODING(TMDBTVDetails::TVExternalIds);
KIVORA_DECLARE_JSON_CODING(TMDBTVDetails);

} // namespace kivora::TMDB
