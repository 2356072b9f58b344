#include "core/models/PipelineEvent.h"

#include "core/JsonFields.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
using EventType = PipelineEvent::EventType;
using EventSource = PipelineEvent::EventSource;
using Severity = PipelineEvent::Severity;

namespace {

using json::field;

constexpr auto kPipelineEventFields = std::tuple {
    field(u"id", &PipelineEvent::id),
    field(u"watchlistItemId", &PipelineEvent::watchlistItemId),
    field(u"tmdbId", &PipelineEvent::tmdbId),
    field(u"type", &PipelineEvent::type),
    field(u"oldStatus", &PipelineEvent::oldStatus),
    field(u"newStatus", &PipelineEvent::newStatus),
    field(u"message", &PipelineEvent::message),
    field(u"timestamp", &PipelineEvent::timestamp),
    field(u"source", &PipelineEvent::source),
    field(u"severity", &PipelineEvent::severity),
    field(u"episodeTag", &PipelineEvent::episodeTag),
    field(u"episodeTitle", &PipelineEvent::episodeTitle),
    field(u"tmdbEpisodeTag", &PipelineEvent::tmdbEpisodeTag),
    field(u"plexRatingKey", &PipelineEvent::plexRatingKey),
    field(u"viewCount", &PipelineEvent::viewCount),
    field(u"addedByUserId", &PipelineEvent::addedByUserId),
};

// shouldNotify is not stored: an event read back may notify again.
void allowNotifying(const json::Value &, PipelineEvent &event)
{
    event.shouldNotify = true;
}

} // namespace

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

KIVORA_DEFINE_JSON_DECODING_THEN(PipelineEvent, kPipelineEventFields, allowNotifying)
KIVORA_DEFINE_JSON_ENCODING(PipelineEvent, kPipelineEventFields)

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
