#pragma once

#include "core/JsonFields.h"

#include <QList>
#include <QString>

#include <concepts>
#include <optional>

// Film collections, a title's videos and credits, people, a person's credits and search rows,
// and reviews.
namespace kivora::TMDB {

struct CollectionPart
{
    qint64 id = 0;
    std::optional<QString> title;
    std::optional<QString> releaseDate;
    std::optional<QString> posterPath;
    std::optional<QString> overview;
    std::optional<QString> mediaType;
    std::optional<double> voteAverage;

    bool operator==(const CollectionPart &) const = default;
};

struct TMDBCollectionDetails
{
    qint64 id = 0;
    QString name;
    std::optional<QString> overview;
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    std::optional<QList<CollectionPart>> parts;

    bool operator==(const TMDBCollectionDetails &) const = default;
};

// Every member is required: one incomplete video fails the details answer that carries it.
struct VideoResult
{
    QString id;
    QString key;
    QString name;
    QString site;
    QString type;

    bool operator==(const VideoResult &) const = default;
};

struct VideosContainer
{
    std::optional<QList<VideoResult>> results;

    bool operator==(const VideosContainer &) const = default;
};

struct CastMember
{
    qint64 id = 0;
    QString name;
    std::optional<QString> character;
    std::optional<QString> profilePath;
    std::optional<qint64> order;

    bool operator==(const CastMember &) const = default;
};

// Identified by the person's id, so one person's several jobs on a title share an identity.
struct CrewMember
{
    qint64 id = 0;
    QString name;
    std::optional<QString> job;
    std::optional<QString> department;
    std::optional<QString> profilePath;

    bool operator==(const CrewMember &) const = default;
};

struct CreditsContainer
{
    std::optional<QList<CastMember>> cast;
    std::optional<QList<CrewMember>> crew;

    bool operator==(const CreditsContainer &) const = default;
};

struct PersonDetails
{
    struct PersonExternalIds
    {
        std::optional<QString> imdbId;
        std::optional<QString> facebookId;
        std::optional<QString> instagramId;
        std::optional<QString> twitterId;
        std::optional<QString> tiktokId;
        std::optional<QString> youtubeId;

        bool operator==(const PersonExternalIds &) const = default;
    };

    qint64 id = 0;
    QString name;
    std::optional<QString> biography;
    std::optional<QString> birthday;
    std::optional<QString> deathday;
    std::optional<QString> placeOfBirth;
    std::optional<QString> knownForDepartment;
    std::optional<QString> profilePath;
    std::optional<QList<QString>> alsoKnownAs;
    std::optional<QString> homepage;
    std::optional<PersonExternalIds> externalIds;

    bool operator==(const PersonDetails &) const = default;
};

// A person's acting credits across films and series; only the cast list is read.
struct PersonCombinedCredits
{
    struct CombinedCreditEntry
    {
        qint64 id = 0;
        std::optional<QString> title;
        std::optional<QString> name;
        std::optional<QString> mediaType;
        std::optional<QString> posterPath;
        std::optional<QString> releaseDate;
        std::optional<QString> firstAirDate;
        std::optional<QString> character;
        std::optional<double> voteAverage;
        std::optional<qint64> voteCount;

        // `title`, else `name`, else "Unknown".
        QString displayTitle() const;
        // The first four characters of the release date, else of the first air date. A present
        // but empty release date gives an empty year; the air date is then not consulted.
        std::optional<QString> year() const;
        // Exactly when `mediaType` is "movie".
        bool isMovie() const;

        bool operator==(const CombinedCreditEntry &) const = default;
    };

    qint64 id = 0;
    std::optional<QList<CombinedCreditEntry>> cast;

    bool operator==(const PersonCombinedCredits &) const = default;
};

// One row of a person search.
struct TMDBPersonResult
{
    struct KnownForEntry
    {
        std::optional<qint64> id;
        std::optional<QString> title;
        std::optional<QString> name;
        std::optional<QString> mediaType;

        // `title`, else `name`, else "Unknown".
        QString displayTitle() const;

        bool operator==(const KnownForEntry &) const = default;
    };

    qint64 id = 0;
    QString name;
    std::optional<QString> profilePath;
    std::optional<QString> knownForDepartment;
    std::optional<QList<KnownForEntry>> knownFor;

    bool operator==(const TMDBPersonResult &) const = default;
};

// What the title page needs of a review, whatever its source: it builds its review rows from any
// type that offers these members.
template<class T>
concept UnifiedReview = requires(const T &review)
{
    {
        review.reviewId()
        } -> std::convertible_to<QString>;
    {
        review.reviewAuthor()
        } -> std::convertible_to<QString>;
    {
        review.reviewContent()
        } -> std::convertible_to<QString>;
    {
        review.reviewRating()
        } -> std::convertible_to<std::optional<double>>;
    {
        review.reviewCreatedAt()
        } -> std::convertible_to<std::optional<QString>>;
    {
        review.reviewAvatarPath()
        } -> std::convertible_to<std::optional<QString>>;
    {
        review.reviewURL()
        } -> std::convertible_to<std::optional<QString>>;
};

// One review of a title.
struct Review
{
    struct AuthorDetails
    {
        std::optional<QString> name;
        std::optional<QString> username;
        std::optional<QString> avatarPath;
        std::optional<double> rating;

        bool operator==(const AuthorDetails &) const = default;
    };

    QString id;
    QString author;
    QString content;
    std::optional<QString> url;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<AuthorDetails> authorDetails;

    // The review abstraction the title page builds its rows from.
    QString reviewId() const { return id; }
    // The details' username when there is one, else `author` (the details' name is not used).
    QString reviewAuthor() const;
    QString reviewContent() const { return content; }
    std::optional<double> reviewRating() const;
    std::optional<QString> reviewCreatedAt() const { return createdAt; }
    std::optional<QString> reviewAvatarPath() const;
    std::optional<QString> reviewURL() const { return url; }

    bool operator==(const Review &) const = default;
};

static_assert(UnifiedReview<Review>);

// JSON coding under the camelCase member names (see TMDBSearchModels.h for the reading modes).
KIVORA_DECLARE_JSON_CODING(CollectionPart);
KIVORA_DECLARE_JSON_CODING(TMDBCollectionDetails);
KIVORA_DECLARE_JSON_CODING(VideoResult);
KIVORA_DECLARE_JSON_CODING(VideosContainer);
KIVORA_DECLARE_JSON_CODING(CastMember);
KIVORA_DECLARE_JSON_CODING(CrewMember);
KIVORA_DECLARE_JSON_CODING(CreditsContainer);
KIVORA_DECLARE_JSON_CODING(PersonDetails::PersonExternalIds);
KIVORA_DECLARE_JSON_CODING(PersonDetails);
KIVORA_DECLARE_JSON_CODING(PersonCombinedCredits::CombinedCreditEntry);
KIVORA_DECLARE_JSON_CODING(PersonCombinedCredits);
KIVORA_DECLARE_JSON_CODING(TMDBPersonResult::KnownForEntry);
KIVORA_DECLARE_JSON_CODING(TMDBPersonResult);
KIVORA_DECLARE_JSON_CODING(Review::AuthorDetails);
KIVORA_DECLARE_JSON_CODING(Review);

} // namespace kivora::TMDB
