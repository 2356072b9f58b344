#pragma once

#include "core/Json.h"
#include "core/models/WatchlistStatus.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <array>
#include <optional>

namespace kivora {

// One entry in the history of a request item. Events are identified, compared and hashed by `id`
// alone: the same event read back from the outbox or the backend is the same event.
struct PipelineEvent
{
    enum class EventType {
        statusChanged,
        error,
        info,
        episodeRequested,
        releaseGrabbed,
        releaseDiscarded,
    };

    // The platform that produced the event: this desktop app or the companion phone app.
    enum class EventSource { macos, ios };

    enum class Severity { info, warning, error };

    QUuid id {};
    std::optional<QUuid> watchlistItemId {};
    std::optional<qint64> tmdbId {};
    EventType type = EventType::info;
    std::optional<WatchlistStatus> oldStatus {};
    std::optional<WatchlistStatus> newStatus {};
    std::optional<QString> message {}; // multi-line for release events, see ReleaseDiscardPath.h
    QDateTime timestamp {};
    EventSource source = EventSource::macos;
    Severity severity = Severity::info;
    std::optional<QString> episodeTag {};
    std::optional<QString> episodeTitle {};
    std::optional<QString> tmdbEpisodeTag {};
    std::optional<QString> plexRatingKey {};
    std::optional<qint64> viewCount {};
    std::optional<QString> addedByUserId {};
    // Whether a local notification may be shown. Never stored or sent: every event read back is
    // allowed to notify again.
    bool shouldNotify = true;

    bool operator==(const PipelineEvent &other) const { return id == other.id; }

    // Transitions into these are recorded even without a change, and the backend is asked not to
    // alert for them.
    static const QSet<WatchlistStatus> &inProgressStatuses();
    // Entering one of these makes a later success worth announcing again.
    static const QSet<WatchlistStatus> &failureStatuses();
};

inline size_t qHash(const PipelineEvent &event, size_t seed = 0) noexcept
{
    return qHash(event.id, seed);
}

constexpr auto jsonRawValues(PipelineEvent::EventType)
{
    using T = PipelineEvent::EventType;
    return std::array {json::RawValue {T::statusChanged, u"statusChanged"},
                       json::RawValue {T::error, u"error"},
                       json::RawValue {T::info, u"info"},
                       json::RawValue {T::episodeRequested, u"episodeRequested"},
                       json::RawValue {T::releaseGrabbed, u"releaseGrabbed"},
                       json::RawValue {T::releaseDiscarded, u"releaseDiscarded"}};
}

constexpr auto jsonRawValues(PipelineEvent::EventSource)
{
    using S = PipelineEvent::EventSource;
    return std::array {json::RawValue {S::macos, u"macos"}, json::RawValue {S::ios, u"ios"}};
}

constexpr auto jsonRawValues(PipelineEvent::Severity)
{
    using S = PipelineEvent::Severity;
    return std::array {json::RawValue {S::info, u"info"}, json::RawValue {S::warning, u"warning"},
                       json::RawValue {S::error, u"error"}};
}

inline size_t qHash(PipelineEvent::EventType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

inline size_t qHash(PipelineEvent::EventSource source, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(source), seed);
}

inline size_t qHash(PipelineEvent::Severity severity, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(severity), seed);
}

QString toString(PipelineEvent::EventType type);
QString toString(PipelineEvent::EventSource source);
QString toString(PipelineEvent::Severity severity);
std::optional<PipelineEvent::EventType> eventTypeFromString(QStringView raw);
std::optional<PipelineEvent::EventSource> eventSourceFromString(QStringView raw);
std::optional<PipelineEvent::Severity> severityFromString(QStringView raw);

// A release was picked or removed; its message is one of the multi-line release texts.
bool isReleaseEvent(PipelineEvent::EventType type);

} // namespace kivora
