#include "core/models/TMDBDetails.h"

#include <QSet>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

namespace {

using json::field;
using Movie = TMDBMovieDetails;
using TV = TMDBTVDetails;

constexpr auto kMovieGenreFields = std::tuple {field(u"name", &Movie::Genre::name)};
constexpr auto kKeywordFields = std::tuple {field(u"name", &Movie::Keyword::name)};
constexpr auto kKeywordsContainerFields = std::tuple {
    field(u"keywords", &Movie::KeywordsContainer::keywords),
};
constexpr auto kCountryFields = std::tuple {field(u"iso31661", &Movie::Country::iso31661)};
constexpr auto kCollectionRefFields = std::tuple {
    field(u"id", &Movie::CollectionRef::id),
    field(u"name", &Movie::CollectionRef::name),
};
constexpr auto kReleaseDateInfoFields = std::tuple {
    field(u"certification", &Movie::ReleaseDateInfo::certification),
};
constexpr auto kReleaseDateResultFields = std::tuple {
    field(u"iso31661", &Movie::ReleaseDateResult::iso31661),
    field(u"releaseDates", &Movie::ReleaseDateResult::releaseDates),
};
constexpr auto kReleaseDatesContainerFields = std::tuple {
    field(u"results", &Movie::ReleaseDatesContainer::results),
};

constexpr auto kMovieDetailsFields = std::tuple {
    field(u"id", &Movie::id),
    field(u"title", &Movie::title),
    field(u"originalTitle", &Movie::originalTitle),
    field(u"overview", &Movie::overview),
    field(u"releaseDate", &Movie::releaseDate),
    field(u"posterPath", &Movie::posterPath),
    field(u"backdropPath", &Movie::backdropPath),
    field(u"voteCount", &Movie::voteCount),
    field(u"voteAverage", &Movie::voteAverage),
    field(u"runtime", &Movie::runtime),
    field(u"status", &Movie::status),
    field(u"imdbId", &Movie::imdbId),
    field(u"genres", &Movie::genres),
    field(u"keywords", &Movie::keywords),
    field(u"productionCountries", &Movie::productionCountries),
    field(u"belongsToCollection", &Movie::belongsToCollection),
    field(u"originalLanguage", &Movie::originalLanguage),
    field(u"releaseDates", &Movie::releaseDates),
    field(u"videos", &Movie::videos),
    field(u"credits", &Movie::credits),
    field(u"kivoRatings", &Movie::kivoRatings),
};

constexpr auto kTVGenreFields = std::tuple {
    field(u"id", &TV::Genre::id),
    field(u"name", &TV::Genre::name),
};
constexpr auto kNetworkFields = std::tuple {
    field(u"id", &TV::Network::id),
    field(u"name", &TV::Network::name),
    field(u"originCountry", &TV::Network::originCountry),
};
constexpr auto kProductionCompanyFields = std::tuple {
    field(u"id", &TV::ProductionCompany::id),
    field(u"name", &TV::ProductionCompany::name),
    field(u"originCountry", &TV::ProductionCompany::originCountry),
};
constexpr auto kSeasonFields = std::tuple {
    field(u"airDate", &TV::Season::airDate),
    field(u"episodeCount", &TV::Season::episodeCount),
    field(u"id", &TV::Season::id),
    field(u"name", &TV::Season::name),
    field(u"overview", &TV::Season::overview),
    field(u"posterPath", &TV::Season::posterPath),
    field(u"seasonNumber", &TV::Season::seasonNumber),
};
constexpr auto kTVExternalIdsFields = std::tuple {
    field(u"imdbId", &TV::TVExternalIds::imdbId),
    field(u"tvdbId", &TV::TVExternalIds::tvdbId),
    field(u"freebaseMid", &TV::TVExternalIds::freebaseMid),
    field(u"freebaseId", &TV::TVExternalIds::freebaseId),
    field(u"tvrageId", &TV::TVExternalIds::tvrageId),
    field(u"wikidataId", &TV::TVExternalIds::wikidataId),
    field(u"facebookId", &TV::TVExternalIds::facebookId),
    field(u"instagramId", &TV::TVExternalIds::instagramId),
    field(u"twitterId", &TV::TVExternalIds::twitterId),
};

constexpr auto kTVDetailsFields = std::tuple {
    field(u"id", &TV::id),
    field(u"name", &TV::name),
    field(u"overview", &TV::overview),
    field(u"firstAirDate", &TV::firstAirDate),
    field(u"posterPath", &TV::posterPath),
    field(u"backdropPath", &TV::backdropPath),
    field(u"voteCount", &TV::voteCount),
    field(u"voteAverage", &TV::voteAverage),
    field(u"status", &TV::status),
    field(u"originalLanguage", &TV::originalLanguage),
    field(u"originCountry", &TV::originCountry),
    field(u"genres", &TV::genres),
    field(u"networks", &TV::networks),
    field(u"productionCompanies", &TV::productionCompanies),
    field(u"seasons", &TV::seasons),
    field(u"episodeGroups", &TV::episodeGroups),
    field(u"videos", &TV::videos),
    field(u"credits", &TV::credits),
    field(u"externalIds", &TV::externalIds),
    field(u"kivoRatings", &TV::kivoRatings),
};

const QSet<QString> &eastAsianCountryCodes()
{
    static const QSet<QString> codes {u"jp"_s, u"cn"_s, u"kr"_s};
    return codes;
}

const QSet<QString> &eastAsianLanguages()
{
    static const QSet<QString> codes {u"ja"_s, u"zh"_s, u"ko"_s};
    return codes;
}

// Matched as substrings of the lower-cased network name ("Tokyo MX2" is "tokyo mx").
const QStringList &animeNetworkNames()
{
    static const QStringList names {
        u"crunchyroll"_s, u"funimation"_s, u"at-x"_s,          u"tokyo mx"_s, u"animax"_s,
        u"animeism"_s,    u"aniplex"_s,    u"anime network"_s, u"hidive"_s,   u"noitamina"_s,
    };
    return names;
}

const QStringList &japaneseBroadcasterNames()
{
    static const QStringList names {
        u"tbs"_s, u"mbs"_s,   u"tv tokyo"_s, u"tv asahi"_s, u"fuji tv"_s, u"nippon tv"_s,
        u"nhk"_s, u"nhk g"_s, u"bs11"_s,     u"wowow"_s,    u"abc tv"_s,  u"ytv"_s,
    };
    return names;
}

bool containsAnyOf(const QString &text, const QStringList &needles)
{
    for (const QString &needle : needles) {
        if (text.contains(needle))
            return true;
    }
    return false;
}

} // namespace

bool TMDBTVDetails::isAnime() const
{
    QSet<QString> genreNames;
    for (const Genre &genre : genres.value_or(QList<Genre> {})) {
        if (genre.name)
            genreNames.insert(genre.name->toLower());
    }
    if (!genreNames.contains(u"animation"_s))
        return false;
    if (genreNames.contains(u"anime"_s))
        return true;

    QSet<QString> countries;
    for (const QString &country : originCountry.value_or(QList<QString> {}))
        countries.insert(country.toLower());
    const QString language = originalLanguage.value_or(QString()).toLower();

    if (!countries.isEmpty()) {
        const bool allEastAsian =
            std::all_of(countries.cbegin(), countries.cend(),
                        [](const QString &c) { return eastAsianCountryCodes().contains(c); });
        if (allEastAsian)
            return true;
    } else if (eastAsianLanguages().contains(language)) {
        return true;
    }

    QStringList networkNames;
    QSet<QString> networkCountries;
    for (const Network &network : networks.value_or(QList<Network> {})) {
        if (network.name)
            networkNames.append(network.name->toLower());
        if (network.originCountry)
            networkCountries.insert(network.originCountry->toLower());
    }
    for (const QString &network : std::as_const(networkNames)) {
        if (containsAnyOf(network, animeNetworkNames()))
            return true;
    }
    if (networkCountries.contains(u"jp"_s)) {
        for (const QString &network : std::as_const(networkNames)) {
            if (containsAnyOf(network, japaneseBroadcasterNames()))
                return true;
        }
    }

    // A company from Japan, China or Korea decides only when the series names neither an origin
    // country nor another language.
    bool eastAsianCompany = false;
    for (const ProductionCompany &company :
         productionCompanies.value_or(QList<ProductionCompany> {})) {
        if (company.originCountry
            && eastAsianCountryCodes().contains(company.originCountry->toLower()))
            eastAsianCompany = true;
    }
    return eastAsianCompany && countries.isEmpty()
        && (language.isEmpty() || eastAsianLanguages().contains(language));
}

KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails::Genre, kMovieGenreFields)
KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails::Keyword, kKeywordFields)
KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails::KeywordsContainer, kKeywordsContainerFields)
KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails::Country, kCountryFields)
KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails::CollectionRef, kCollectionRefFields)
KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails::ReleaseDateInfo, kReleaseDateInfoFields)
KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails::ReleaseDateResult, kReleaseDateResultFields)
KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails::ReleaseDatesContainer, kReleaseDatesContainerFields)
KIVORA_DEFINE_JSON_CODING(TMDBMovieDetails, kMovieDetailsFields)
KIVORA_DEFINE_JSON_CODING(TMDBTVDetails::Genre, kTVGenreFields)
KIVORA_DEFINE_JSON_CODING(TMDBTVDetails::Network, kNetworkFields)
KIVORA_DEFINE_JSON_CODING(TMDBTVDetails::ProductionCompany, kProductionCompanyFields)
KIVORA_DEFINE_JSON_CODING(TMDBTVDetails::Season, kSeasonFields)
KIVORA_DEFINE_JSON_CODING(TMDBTVDetails::TVExternalIds, kTVExternalIdsFields)
KIVORA_DEFINE_JSON_CODING(TMDBTVDetails, kTVDetailsFields)

} // namespace kivora::TMDB
