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

QString toString(EventType type)
{
    return json::rawValue(type);
}

QString toString(EventSource source)
{
    return json::rawValue(source);
}

QString toString(Severity severity)
{
    return json::rawValue(severity);
}

std::optional<EventType> eventTypeFromString(QStringView raw)
{
    return json::fromRawValue<EventType>(raw);
}

std::optional<EventSource> eventSourceFromString(QStringView raw)
{
    return json::fromRawValue<EventSource>(raw);
}

std::optional<Severity> severityFromString(QStringView raw)
{
    return json::fromRawValue<Severity>(raw);
}

bool isReleaseEvent(EventType type)
{
    return type == EventType::releaseGrabbed || type == EventType::releaseDiscarded;
}

} // namespace kivora
