#pragma once

#include "core/JsonFields.h"

#include <QList>
#include <QString>

#include <optional>

// Records of TMDB's list-shaped answers (search pages, trending, genres, alternative titles,
// look-up by external id), as the backend's TMDB proxy relays them.
namespace kivora::TMDB {

// One page of a list answer, over any row record.
template<typename Row>
struct TMDBSearchResponse
{
    std::optional<QList<Row>> results;
    std::optional<qint64> page;
    std::optional<qint64> totalPages;

    bool operator==(const TMDBSearchResponse &) const = default;
};

struct TMDBMovie
{
    qint64 id = 0;
    QString title;
    std::optional<QString> originalTitle;
    std::optional<QString> releaseDate;
    std::optional<qint64> voteCount;
    std::optional<QString> posterPath;
    std::optional<QString> overview;
    std::optional<QList<qint64>> genreIds;
    std::optional<QString> originalLanguage;

    bool operator==(const TMDBMovie &) const = default;
};

struct TMDBTVSearchResult
{
    qint64 id = 0;
    QString name;
    std::optional<QString> firstAirDate;
    std::optional<QString> originalLanguage;
    std::optional<qint64> voteCount;
    std::optional<QList<QString>> originCountry;
    std::optional<QString> posterPath;
    std::optional<QString> overview;
    std::optional<QList<qint64>> genreIds;

    bool operator==(const TMDBTVSearchResult &) const = default;
};

// A row of a multi-search (films, series and people at once); `mediaType` may be missing.
struct TMDBMultiSearchResult
{
    qint64 id = 0;
    std::optional<QString> mediaType;
    std::optional<QString> title;
    std::optional<QString> name;
    std::optional<QString> releaseDate;
    std::optional<QString> firstAirDate;
    std::optional<QString> originalLanguage;
    std::optional<qint64> voteCount;
    std::optional<QString> posterPath;
    std::optional<QString> overview;

    bool operator==(const TMDBMultiSearchResult &) const = default;
};

// A row of a trending list: unlike a multi-search row, `mediaType` is required.
struct TMDBTrendingResult
{
    qint64 id = 0;
    QString mediaType;
    std::optional<QString> title;
    std::optional<QString> name;
    std::optional<QString> releaseDate;
    std::optional<QString> firstAirDate;
    std::optional<qint64> voteCount;
    std::optional<QString> posterPath;
    std::optional<QString> overview;
    std::optional<QString> originalLanguage;

    bool operator==(const TMDBTrendingResult &) const = default;
};

// Equal (and hashed) over id and name together.
struct TMDBGenre
{
    qint64 id = 0;
    QString name;

    bool operator==(const TMDBGenre &) const = default;
};

size_t qHash(const TMDBGenre &genre, size_t seed = 0) noexcept;

struct TMDBGenreList
{
    QList<TMDBGenre> genres;

    bool operator==(const TMDBGenreList &) const = default;
};

struct AlternativeTitle
{
    std::optional<QString> iso31661;
    std::optional<QString> title;
    std::optional<QString> type;

    bool operator==(const AlternativeTitle &) const = default;
};

struct TMDBAlternativeTitles
{
    std::optional<QList<AlternativeTitle>> results;

    bool operator==(const TMDBAlternativeTitles &) const = default;
};

// The answer of a look-up by IMDb or TVDB id.
struct FindByExternalIdResponse
{
    std::optional<QList<TMDBMovie>> movieResults;
    std::optional<QList<TMDBTVSearchResult>> tvResults;

    // The first film's id, else the first series' id: films win when both lists have entries.
    std::optional<qint64> firstTmdbId() const;

    bool operator==(const FindByExternalIdResponse &) const = default;
};

// JSON coding. Every record reads the camelCase member names: the TMDB client reads network answers
// with snake_case key conversion (see TMDBCoding.h), the detail cache reads its own camelCase copy
// as is. A required member missing or null, or any value of the wrong type, fails the whole
// answer: one bad row fails its page. Writing leaves absent members out.
template<typename Row>
void fromJson(const json::Value &value, TMDBSearchResponse<Row> &out)
{
    out.results = value.getIfPresent<QList<Row>>(u"results");
    out.page = value.getIfPresent<qint64>(u"page");
    out.totalPages = value.getIfPresent<qint64>(u"totalPages");
}

template<typename Row>
QJsonValue toJson(const TMDBSearchResponse<Row> &page, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"results", page.results)
        .add(u"page", page.page)
        .add(u"totalPages", page.totalPages)
        .object();
}

KIVORA_DECLARE_JSON_CODING(TMDBMovie);
KIVORA_DECLARE_JSON_CODING(TMDBTVSearchResult);
KIVORA_DECLARE_JSON_CODING(TMDBMultiSearchResult);
KIVORA_DECLARE_JSON_CODING(TMDBTrendingResult);
KIVORA_DECLARE_JSON_CODING(TMDBGenre);
KIVORA_DECLARE_JSON_CODING(TMDBGenreList);
KIVORA_DECLARE_JSON_CODING(AlternativeTitle);
KIVORA_DECLARE_JSON_CODING(TMDBAlternativeTitles);
KIVORA_DECLARE_JSON_CODING(FindByExternalIdResponse);

} // namespace kivora::TMDB
