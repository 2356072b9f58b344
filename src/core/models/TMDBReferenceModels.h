#pragma once

#include "core/JsonFields.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Small records of TMDB's reference answers: title logos, named entities, keywords, companies,
// streaming providers, content ratings, certifications and the language and country lists.
namespace kivora::TMDB {

// One entry of a title's image list.
struct Image
{
    QString filePath;
    std::optional<QString> iso6391; // the image's language
    std::optional<double> voteAverage;
};

// A title's images; only the logos are asked for. A missing or null list reads as empty.
struct ImagesResponse
{
    QList<Image> logos;
};

struct TMDBNamedEntity
{
    qint64 id = 0;
    QString name;

    bool operator==(const TMDBNamedEntity &) const = default;
};

// Same shape as a named entity, kept apart so the two cannot be mixed up.
struct TMDBKeyword
{
    qint64 id = 0;
    QString name;

    bool operator==(const TMDBKeyword &) const = default;
};

struct TMDBCompany
{
    qint64 id = 0;
    QString name;
    std::optional<QString> logoPath;
    std::optional<QString> originCountry;

    bool operator==(const TMDBCompany &) const = default;
};

// One streaming or rental service. A list for one country is ordered by that country's rank in
// displayPriorities, else by displayPriority, else last.
struct TMDBWatchProvider
{
    qint64 providerId = 0;
    QString providerName;
    std::optional<QString> logoPath;
    std::optional<qint64> displayPriority;
    std::optional<QMap<QString, qint64>> displayPriorities; // country code to rank

    bool operator==(const TMDBWatchProvider &) const = default;
};

struct TMDBWatchProviderList
{
    QList<TMDBWatchProvider> results;
};

// A series' ratings per country. An answer without "results" keeps it absent, not empty.
struct TMDBContentRatings
{
    struct Entry
    {
        std::optional<QString> iso31661; // country code
        std::optional<QString> rating;
    };

    std::optional<QList<Entry>> results;
};

struct TMDBCertification
{
    QString certification;
    std::optional<QString> meaning;
    qint64 order = 0; // position within the country's list

    bool operator==(const TMDBCertification &) const = default;
};

// Each country's certifications, keyed by the country code exactly as sent.
struct TMDBCertificationList
{
    QMap<QString, QList<TMDBCertification>> certifications;
};

struct TMDBLanguage
{
    QString iso6391;
    QString englishName;
    std::optional<QString> name; // the language's own name

    bool operator==(const TMDBLanguage &) const = default;
};

struct TMDBCountry
{
    QString iso31661;
    QString englishName;
    std::optional<QString> nativeName;

    bool operator==(const TMDBCountry &) const = default;
};

size_t qHash(const TMDBNamedEntity &value, size_t seed = 0) noexcept;
size_t qHash(const TMDBKeyword &value, size_t seed = 0) noexcept;
size_t qHash(const TMDBCompany &value, size_t seed = 0) noexcept;
size_t qHash(const TMDBWatchProvider &value, size_t seed = 0) noexcept;
size_t qHash(const TMDBCertification &value, size_t seed = 0) noexcept;
size_t qHash(const TMDBLanguage &value, size_t seed = 0) noexcept;
size_t qHash(const TMDBCountry &value, size_t seed = 0) noexcept;

KIVORA_DECLARE_JSON_DECODING(Image);
KIVORA_DECLARE_JSON_DECODING(ImagesResponse);
KIVORA_DECLARE_JSON_CODING(TMDBNamedEntity);
KIVORA_DECLARE_JSON_CODING(TMDBKeyword);
KIVORA_DECLARE_JSON_CODING(TMDBCompany);
KIVORA_DECLARE_JSON_CODING(TMDBWatchProvider);
KIVORA_DECLARE_JSON_CODING(TMDBWatchProviderList);
KIVORA_DECLARE_JSON_CODING(TMDBContentRatings::Entry);
KIVORA_DECLARE_JSON_CODING(TMDBContentRatings);
KIVORA_DECLARE_JSON_CODING(TMDBCertification);
KIVORA_DECLARE_JSON_CODING(TMDBCertificationList);
KIVORA_DECLARE_JSON_CODING(TMDBLanguage);
KIVORA_DECLARE_JSON_CODING(TMDBCountry);

} // namespace kivora::TMDB
