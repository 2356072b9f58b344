#include "core/models/PipelineEvent.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
using EventType = PipelineEvent::EventType;
using EventSource = PipelineEvent::EventSource;
using Severity = PipelineEvent::Severity;

const QSet<WatchlistStatus> &PipelineEvent::inProgressStatuses()
{
    static const QSet<WatchlistStatus> statuses {
        WatchlistStatus::downloading, WatchlistStatus::downloaded, WatchlistStatus::processing};
    return statuses;
}

const QSet<WatchlistStatus> &PipelineEvent::failureStatuses()
{
    static const QSet<WatchlistStatus> statuses {WatchlistStatus::failed,
                                                 WatchlistStatus::unavailable};
    return statuses;
}

void fromJson(const json::Value &value, PipelineEvent &out)
{
    out.id = value.get<QUuid>(u"id");
    out.watchlistItemId = value.getIfPresent<QUuid>(u"watchlistItemId");
    out.tmdbId = value.getIfPresent<qint64>(u"tmdbId");
    out.type = value.get<EventType>(u"type");
    out.oldStatus = value.getIfPresent<WatchlistStatus>(u"oldStatus");
    out.newStatus = value.getIfPresent<WatchlistStatus>(u"newStatus");
    out.message = value.getIfPresent<QString>(u"message");
    out.timestamp = value.get<QDateTime>(u"timestamp");
    out.source = value.get<EventSource>(u"source");
    out.severity = value.get<Severity>(u"severity");
    out.episodeTag = value.getIfPresent<QString>(u"episodeTag");
    out.episodeTitle = value.getIfPresent<QString>(u"episodeTitle");
    out.tmdbEpisodeTag = value.getIfPresent<QString>(u"tmdbEpisodeTag");
    out.plexRatingKey = value.getIfPresent<QString>(u"plexRatingKey");
    out.viewCount = value.getIfPresent<qint64>(u"viewCount");
    out.addedByUserId = value.getIfPresent<QString>(u"addedByUserId");
    out.shouldNotify = true;
}

QJsonValue toJson(const PipelineEvent &event, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"id", event.id)
        .add(u"watchlistItemId", event.watchlistItemId)
        .add(u"tmdbId", event.tmdbId)
        .add(u"type", event.type)
        .add(u"oldStatus", event.oldStatus)
        .add(u"newStatus", event.newStatus)
        .add(u"message", event.message)
        .add(u"timestamp", event.timestamp)
        .add(u"source", event.source)
        .add(u"severity", event.severity)
        .add(u"episodeTag", event.episodeTag)
        .add(u"episodeTitle", event.episodeTitle)
        .add(u"tmdbEpisodeTag", event.tmdbEpisodeTag)
        .add(u"plexRatingKey", event.plexRatingKey)
        .add(u"viewCount", event.viewCount)
        .add(u"addedByUserId", event.addedByUserId)
        .object();
}

QJsonObject PipelineEvent::toBackendObject(const std::optional<QString> &fallbackUserId,
                                           bool suppressAlert) const
{
    json::ObjectBuilder object({.dates = json::DateStrategy::secondsSince1970});
    object.add(u"id", id)
        .add(u"type", type)
        .add(u"timestamp", timestamp)
        .add(u"source", source)
        .add(u"severity", severity)
        .add(u"added_by_user_id", addedByUserId ? addedByUserId : fallbackUserId)
        .add(u"watchlist_item_id", watchlistItemId)
        .add(u"tmdb_id", tmdbId)
        .add(u"old_status", oldStatus)
        .add(u"new_status", newStatus)
        .add(u"message", message)
        .add(u"episode_tag", episodeTag)
        .add(u"episode_title", episodeTitle)
        .add(u"tmdb_episode_tag", tmdbEpisodeTag)
        .add(u"plex_rating_key", plexRatingKey)
        .add(u"view_count", viewCount);
    if (suppressAlert || (newStatus && inProgressStatuses().contains(*newStatus)))
        object.add(u"suppress_alert", true);
    return object.object();
}

std::optional<PipelineEvent> PipelineEvent::fromBackendObject(const json::Value &object,
                                                              const QDateTime &receivedAt)
{
    if (!object.raw().isObject())
        return std::nullopt;
    const json::Value value(object.raw(), {.dates = json::DateStrategy::secondsSince1970});
    const auto eventId = value.tryGet<QUuid>(u"id");
    const auto eventType = value.tryGet<EventType>(u"type");
    const auto eventSource = value.tryGet<EventSource>(u"source");
    const auto eventSeverity = value.tryGet<Severity>(u"severity");
    if (!eventId || !eventType || !eventSource || !eventSeverity)
        return std::nullopt;

    // Status text from the backend may use its own older names; those map, unknown ones fall
    // back to the first state.
    auto status = [&](QStringView key) -> std::optional<WatchlistStatus> {
        if (const auto text = value.tryGet<QString>(key))
            return watchlistStatusFromServerValue(*text);
        return std::nullopt;
    };

    PipelineEvent event;
    event.id = *eventId;
    event.type = *eventType;
    event.source = *eventSource;
    event.severity = *eventSeverity;
    event.timestamp = value.tryGet<QDateTime>(u"timestamp").value_or(receivedAt);
    event.watchlistItemId = value.tryGet<QUuid>(u"watchlist_item_id");
    event.tmdbId = value.tryGet<qint64>(u"tmdb_id");
    event.oldStatus = status(u"old_status");
    event.newStatus = status(u"new_status");
    event.message = value.tryGet<QString>(u"message");
    event.episodeTag = value.tryGet<QString>(u"episode_tag");
    event.episodeTitle = value.tryGet<QString>(u"episode_title");
    event.tmdbEpisodeTag = value.tryGet<QString>(u"tmdb_episode_tag");
    event.plexRatingKey = value.tryGet<QString>(u"plex_rating_key");
    event.viewCount = value.tryGet<qint64>(u"view_count");
    event.addedByUserId = value.tryGet<QString>(u"added_by_user_id");
    event.shouldNotify = true;
    return event;
}

bool isReleaseEvent(EventType type)
{
    return type == EventType::releaseGrabbed || type == EventType::releaseDiscarded;
}

} // namespace kivora
