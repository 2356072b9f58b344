#include "core/models/WatchlistItem.h"

#include "core/models/EpisodeLabel.h"
#include "core/models/ReleaseCountReason.h"

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// Text compares by canonical equivalence: a title typed with a combining accent equals the
// same title with the precomposed letter.
bool sameText(const QString &a, const QString &b)
{
    return a == b
        || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

bool sameText(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameText(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

bool isRecent(const std::optional<QDateTime> &requestedAt, std::chrono::seconds interval,
              const QDateTime &now)
{
    return requestedAt
        && requestedAt->msecsTo(now)
        < std::chrono::duration_cast<std::chrono::milliseconds>(interval).count();
}

} // namespace

bool WatchlistItem::operator==(const WatchlistItem &other) const
{
    return std::tie(id, tmdbId, tvdbId, status, year, mediaType, radarrId, sonarrId,
                    qualityProfileId, isDownloadedInPlex, isArrUnmonitored, reGrabRequestedAt,
                    bestAvailableRequestedAt)
        == std::tie(other.id, other.tmdbId, other.tvdbId, other.status, other.year, other.mediaType,
                    other.radarrId, other.sonarrId, other.qualityProfileId,
                    other.isDownloadedInPlex, other.isArrUnmonitored, other.reGrabRequestedAt,
                    other.bestAvailableRequestedAt)
        && sameText(imdbId, other.imdbId) && sameText(title, other.title)
        && sameText(posterPath, other.posterPath) && sameText(errorMessage, other.errorMessage)
        && sameText(episodeTag, other.episodeTag) && sameText(episodeTitle, other.episodeTitle)
        && sameText(destinationPath, other.destinationPath)
        && sameText(addedByUserId, other.addedByUserId)
        && sameText(addedByDisplayName, other.addedByDisplayName)
        && sameText(sourceLabel, other.sourceLabel)
        && sameText(alternateTitles, other.alternateTitles)
        && sameText(originalLanguage, other.originalLanguage) && sameText(genres, other.genres);
}

bool WatchlistItem::isIdentical(const WatchlistItem &other) const
{
    return *this == other && sameText(overview, other.overview)
        && sameText(backdropPath, other.backdropPath) && dateAdded == other.dateAdded
        && dateStatusChanged == other.dateStatusChanged;
}

size_t qHash(const WatchlistItem &item, size_t seed) noexcept
{
    return qHashMulti(seed, item.id, item.tmdbId);
}

QString WatchlistItem::titleWithoutYear() const
{
    if (!year)
        return title;
    const QString suffix = u" ("_s + QString::number(*year) + u")"_s;
    if (title.endsWith(suffix))
        return title.chopped(suffix.size());
    return title;
}

QString WatchlistItem::displayTitle() const
{
    if (episodeTag)
        return titleWithoutYear() + u' ' + EpisodeLabel::compact(*episodeTag);
    if (!year)
        return title;
    return titleWithoutYear() + u" ("_s + QString::number(*year) + u')';
}

QString WatchlistItem::simpleStatusLabel() const
{
    if (status == WatchlistStatus::failed && errorMessage)
        return *errorMessage;
    return simpleLabel(status);
}

bool WatchlistItem::isInFlight() const
{
    return activePipelineStatuses().contains(status);
}

bool WatchlistItem::isReGrabActive(const QDateTime &now) const
{
    return isRecent(reGrabRequestedAt, reGrabActiveInterval, now);
}

bool WatchlistItem::isBestAvailableActive(const QDateTime &now) const
{
    return isRecent(bestAvailableRequestedAt, bestAvailableActiveInterval, now);
}

WatchlistItem WatchlistItem::resetToWatchlist(const QDateTime &now) const
{
    WatchlistItem copy = *this;
    copy.status = WatchlistStatus::watchlist;
    copy.errorMessage.reset();
    copy.dateStatusChanged = now;
    return copy;
}

bool WatchlistItem::canRequestBestAvailable(const QDateTime &now) const
{
    return status == WatchlistStatus::requested && !isBestAvailableActive(now) && errorMessage
        && ReleaseCountReason::allowsBestAvailable(*errorMessage);
}

} // namespace kivora
