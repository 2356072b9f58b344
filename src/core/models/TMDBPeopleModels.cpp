#include "core/models/TMDBPeopleModels.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

namespace {

using json::field;

constexpr auto kCollectionPartFields = std::tuple {
    field(u"id", &CollectionPart::id),
    field(u"title", &CollectionPart::title),
    field(u"releaseDate", &CollectionPart::releaseDate),
    field(u"posterPath", &CollectionPart::posterPath),
    field(u"overview", &CollectionPart::overview),
    field(u"mediaType", &CollectionPart::mediaType),
    field(u"voteAverage", &CollectionPart::voteAverage),
};

constexpr auto kCollectionDetailsFields = std::tuple {
    field(u"id", &TMDBCollectionDetails::id),
    field(u"name", &TMDBCollectionDetails::name),
    field(u"overview", &TMDBCollectionDetails::overview),
    field(u"posterPath", &TMDBCollectionDetails::posterPath),
    field(u"backdropPath", &TMDBCollectionDetails::backdropPath),
    field(u"parts", &TMDBCollectionDetails::parts),
};

constexpr auto kVideoResultFields = std::tuple {
    field(u"id", &VideoResult::id),     field(u"key", &VideoResult::key),
    field(u"name", &VideoResult::name), field(u"site", &VideoResult::site),
    field(u"type", &VideoResult::type),
};

constexpr auto kVideosContainerFields = std::tuple {
    field(u"results", &VideosContainer::results),
};

constexpr auto kCastMemberFields = std::tuple {
    field(u"id", &CastMember::id),
    field(u"name", &CastMember::name),
    field(u"character", &CastMember::character),
    field(u"profilePath", &CastMember::profilePath),
    field(u"order", &CastMember::order),
};

constexpr auto kCrewMemberFields = std::tuple {
    field(u"id", &CrewMember::id),
    field(u"name", &CrewMember::name),
    field(u"job", &CrewMember::job),
    field(u"department", &CrewMember::department),
    field(u"profilePath", &CrewMember::profilePath),
};

constexpr auto kCreditsContainerFields = std::tuple {
    field(u"cast", &CreditsContainer::cast),
    field(u"crew", &CreditsContainer::crew),
};

using PersonExternalIds = PersonDetails::PersonExternalIds;
constexpr auto kPersonExternalIdsFields = std::tuple {
    field(u"imdbId", &PersonExternalIds::imdbId),
    field(u"facebookId", &PersonExternalIds::facebookId),
    field(u"instagramId", &PersonExternalIds::instagramId),
    field(u"twitterId", &PersonExternalIds::twitterId),
    field(u"tiktokId", &PersonExternalIds::tiktokId),
    field(u"youtubeId", &PersonExternalIds::youtubeId),
};

constexpr auto kPersonDetailsFields = std::tuple {
    field(u"id", &PersonDetails::id),
    field(u"name", &PersonDetails::name),
    field(u"biography", &PersonDetails::biography),
    field(u"birthday", &PersonDetails::birthday),
    field(u"deathday", &PersonDetails::deathday),
    field(u"placeOfBirth", &PersonDetails::placeOfBirth),
    field(u"knownForDepartment", &PersonDetails::knownForDepartment),
    field(u"profilePath", &PersonDetails::profilePath),
    field(u"alsoKnownAs", &PersonDetails::alsoKnownAs),
    field(u"homepage", &PersonDetails::homepage),
    field(u"externalIds", &PersonDetails::externalIds),
};

using CombinedCreditEntry = PersonCombinedCredits::CombinedCreditEntry;
constexpr auto kCombinedCreditEntryFields = std::tuple {
    field(u"id", &CombinedCreditEntry::id),
    field(u"title", &CombinedCreditEntry::title),
    field(u"name", &CombinedCreditEntry::name),
    field(u"mediaType", &CombinedCreditEntry::mediaType),
    field(u"posterPath", &CombinedCreditEntry::posterPath),
    field(u"releaseDate", &CombinedCreditEntry::releaseDate),
    field(u"firstAirDate", &CombinedCreditEntry::firstAirDate),
    field(u"character", &CombinedCreditEntry::character),
    field(u"voteAverage", &CombinedCreditEntry::voteAverage),
    field(u"voteCount", &CombinedCreditEntry::voteCount),
};

constexpr auto kCombinedCreditsFields = std::tuple {
    field(u"id", &PersonCombinedCredits::id),
    field(u"cast", &PersonCombinedCredits::cast),
};

using KnownForEntry = TMDBPersonResult::KnownForEntry;
constexpr auto kKnownForEntryFields = std::tuple {
    field(u"id", &KnownForEntry::id),
    field(u"title", &KnownForEntry::title),
    field(u"name", &KnownForEntry::name),
    field(u"mediaType", &KnownForEntry::mediaType),
};

constexpr auto kPersonResultFields = std::tuple {
    field(u"id", &TMDBPersonResult::id),
    field(u"name", &TMDBPersonResult::name),
    field(u"profilePath", &TMDBPersonResult::profilePath),
    field(u"knownForDepartment", &TMDBPersonResult::knownForDepartment),
    field(u"knownFor", &TMDBPersonResult::knownFor),
};

constexpr auto kAuthorDetailsFields = std::tuple {
    field(u"name", &Review::AuthorDetails::name),
    field(u"username", &Review::AuthorDetails::username),
    field(u"avatarPath", &Review::AuthorDetails::avatarPath),
    field(u"rating", &Review::AuthorDetails::rating),
};

constexpr auto kReviewFields = std::tuple {
    field(u"id", &Review::id),
    field(u"author", &Review::author),
    field(u"content", &Review::content),
    field(u"url", &Review::url),
    field(u"createdAt", &Review::createdAt),
    field(u"updatedAt", &Review::updatedAt),
    field(u"authorDetails", &Review::authorDetails),
};

QString titleOrName(const std::optional<QString> &title, const std::optional<QString> &name)
{
    if (title)
        return *title;
    if (name)
        return *name;
    return u"Unknown"_s;
}

} // namespace

QString PersonCombinedCredits::CombinedCreditEntry::displayTitle() const
{
    return titleOrName(title, name);
}

std::optional<QString> PersonCombinedCredits::CombinedCreditEntry::year() const
{
    if (releaseDate)
        return releaseDate->left(4);
    if (firstAirDate)
        return firstAirDate->left(4);
    return std::nullopt;
}

bool PersonCombinedCredits::CombinedCreditEntry::isMovie() const
{
    return mediaType == u"movie"_s;
}

QString TMDBPersonResult::KnownForEntry::displayTitle() const
{
    return titleOrName(title, name);
}

QString Review::reviewAuthor() const
{
    if (authorDetails && authorDetails->username)
        return *authorDetails->username;
    return author;
}

std::optional<double> Review::reviewRating() const
{
    return authorDetails ? authorDetails->rating : std::nullopt;
}

std::optional<QString> Review::reviewAvatarPath() const
{
    return authorDetails ? authorDetails->avatarPath : std::nullopt;
}

KIVORA_DEFINE_JSON_CODING(CollectionPart, kCollectionPartFields)
KIVORA_DEFINE_JSON_CODING(TMDBCollectionDetails, kCollectionDetailsFields)
KIVORA_DEFINE_JSON_CODING(VideoResult, kVideoResultFields)
KIVORA_DEFINE_JSON_CODING(VideosContainer, kVideosContainerFields)
KIVORA_DEFINE_JSON_CODING(CastMember, kCastMemberFields)
KIVORA_DEFINE_JSON_CODING(CrewMember, kCrewMemberFields)
KIVORA_DEFINE_JSON_CODING(CreditsContainer, kCreditsContainerFields)
KIVORA_DEFINE_JSON_CODING(PersonDetails::PersonExternalIds, kPersonExternalIdsFields)
KIVORA_DEFINE_JSON_CODING(PersonDetails, kPersonDetailsFields)
KIVORA_DEFINE_JSON_CODING(PersonCombinedCredits::CombinedCreditEntry, kCombinedCreditEntryFields)
KIVORA_DEFINE_JSON_CODING(PersonCombinedCredits, kCombinedCreditsFields)
KIVORA_DEFINE_JSON_CODING(TMDBPersonResult::KnownForEntry, kKnownForEntryFields)
KIVORA_DEFINE_JSON_CODING(TMDBPersonResult, kPersonResultFields)
KIVORA_DEFINE_JSON_CODING(Review::AuthorDetails, kAuthorDetailsFields)
KIVORA_DEFINE_JSON_CODING(Review, kReviewFields)

} // namespace kivora::TMDB
