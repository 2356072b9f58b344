#include "core/models/TMDBPeopleModels.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

namespace {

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

} // namespace kivora::TMDB
