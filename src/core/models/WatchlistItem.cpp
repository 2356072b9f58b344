#include "core/models/WatchlistItem.h"

#include "core/models/EpisodeLabel.h"
#include "core/models/ReleaseCountReason.h"
#include "core/text/StrictParsing.h"

#include <limits>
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

// A year written as text ("2019") is taken; anything else that is no whole number is dropped
// rather than failing the item.
std::optional<int> lenientYear(const json::Value &value)
{
    if (const auto year = value.tryGet<int>(u"year"))
        return year;
    const auto text = value.tryGet<QString>(u"year");
    if (!text)
        return std::nullopt;
    const std::optional<qint64> parsed = text::parseInteger(*text);
    if (!parsed || *parsed < std::numeric_limits<int>::min()
        || *parsed > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*parsed);
}

} // namespace

void fromJson(const json::Value &value, WatchlistItem &out)
{
    const QDateTime decodedAt = QDateTime::currentDateTimeUtc();
    out.id = value.get<QUuid>(u"id");
    out.tmdbId = value.get<qint64>(u"tmdbId");
    out.imdbId = value.getIfPresent<QString>(u"imdbId");
    out.tvdbId = value.getIfPresent<int>(u"tvdbId");
    out.title = value.get<QString>(u"title");
    out.year = lenientYear(value);
    out.overview = value.getIfPresent<QString>(u"overview");
    out.posterPath = value.getIfPresent<QString>(u"posterPath");
    out.backdropPath = value.getIfPresent<QString>(u"backdropPath");
    out.genres = value.tryGet<QStringList>(u"genres").value_or(QStringList());
    out.mediaType = value.get<MediaType>(u"mediaType");
    out.status = watchlistStatusFromServerValue(value.get<QString>(u"status"));
    out.dateAdded = value.tryGet<QDateTime>(u"dateAdded").value_or(decodedAt);
    out.dateStatusChanged = value.tryGet<QDateTime>(u"dateStatusChanged").value_or(decodedAt);
    out.radarrId = value.getIfPresent<int>(u"radarrId");
    out.sonarrId = value.getIfPresent<int>(u"sonarrId");
    out.qualityProfileId = value.getIfPresent<int>(u"qualityProfileId");
    out.destinationPath = value.getIfPresent<QString>(u"destinationPath");
    out.errorMessage = value.getIfPresent<QString>(u"errorMessage");
    out.isDownloadedInPlex = value.tryGet<bool>(u"isDownloadedInPlex").value_or(false);
    out.isArrUnmonitored = value.tryGet<bool>(u"isArrUnmonitored").value_or(false);
    out.episodeTag = value.getIfPresent<QString>(u"episodeTag");
    out.episodeTitle = value.getIfPresent<QString>(u"episodeTitle");
    out.addedByUserId = value.getIfPresent<QString>(u"addedByUserId");
    out.addedByDisplayName = value.getIfPresent<QString>(u"addedByDisplayName");
    out.sourceLabel = value.getIfPresent<QString>(u"sourceLabel");
    out.alternateTitles = value.tryGet<QStringList>(u"alternateTitles").value_or(QStringList());
    out.originalLanguage = value.getIfPresent<QString>(u"originalLanguage");
    out.reGrabRequestedAt = value.tryGet<QDateTime>(u"reGrabRequestedAt");
    out.bestAvailableRequestedAt = value.tryGet<QDateTime>(u"bestAvailableRequestedAt");
}

QJsonValue toJson(const WatchlistItem &item, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"id", item.id)
        .add(u"tmdbId", item.tmdbId)
        .add(u"imdbId", item.imdbId)
        .add(u"tvdbId", item.tvdbId)
        .add(u"title", item.title)
        .add(u"year", item.year)
        .add(u"overview", item.overview)
        .add(u"posterPath", item.posterPath)
        .add(u"backdropPath", item.backdropPath)
        .add(u"genres", item.genres)
        .add(u"mediaType", item.mediaType)
        .add(u"status", item.status)
        .add(u"dateAdded", item.dateAdded)
        .add(u"dateStatusChanged", item.dateStatusChanged)
        .add(u"radarrId", item.radarrId)
        .add(u"sonarrId", item.sonarrId)
        .add(u"qualityProfileId", item.qualityProfileId)
        .add(u"destinationPath", item.destinationPath)
        .add(u"errorMessage", item.errorMessage)
        .add(u"isDownloadedInPlex", item.isDownloadedInPlex)
        .add(u"isArrUnmonitored", item.isArrUnmonitored)
        .add(u"episodeTag", item.episodeTag)
        .add(u"episodeTitle", item.episodeTitle)
        .add(u"addedByUserId", item.addedByUserId)
        .add(u"addedByDisplayName", item.addedByDisplayName)
        .add(u"sourceLabel", item.sourceLabel)
        .add(u"alternateTitles", item.alternateTitles)
        .add(u"originalLanguage", item.originalLanguage)
        .add(u"reGrabRequestedAt", item.reGrabRequestedAt)
        .add(u"bestAvailableRequestedAt", item.bestAvailableRequestedAt)
        .object();
}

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

QString watchlistIdText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool isDemoWatchlistItemId(const QUuid &id)
{
    return watchlistIdText(id).contains(u"-DE00-DE00-DE00-"_s);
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
