#include "core/models/PipelineEvent.h"

#include "core/models/RawValues.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using EventType = PipelineEvent::EventType;
using EventSource = PipelineEvent::EventSource;
using Severity = PipelineEvent::Severity;

constexpr RawValues<EventType, 6> eventTypes {{{
    {EventType::statusChanged, u"statusChanged"},
    {EventType::error, u"error"},
    {EventType::info, u"info"},
    {EventType::episodeRequested, u"episodeRequested"},
    {EventType::releaseGrabbed, u"releaseGrabbed"},
    {EventType::releaseDiscarded, u"releaseDiscarded"},
}}};

constexpr RawValues<EventSource, 2> eventSources {{{
    {EventSource::macos, u"macos"},
    {EventSource::ios, u"ios"},
}}};

constexpr RawValues<Severity, 3> severities {{{
    {Severity::info, u"info"},
    {Severity::warning, u"warning"},
    {Severity::error, u"error"},
}}};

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

QString toString(EventType type)
{
    return eventTypes.toString(type);
}

QString toString(EventSource source)
{
    return eventSources.toString(source);
}

QString toString(Severity severity)
{
    return severities.toString(severity);
}

std::optional<EventType> eventTypeFromString(QStringView raw)
{
    return eventTypes.fromString(raw);
}

std::optional<EventSource> eventSourceFromString(QStringView raw)
{
    return eventSources.fromString(raw);
}

std::optional<Severity> severityFromString(QStringView raw)
{
    return severities.fromString(raw);
}

bool isReleaseEvent(EventType type)
{
    return type == EventType::releaseGrabbed || type == EventType::releaseDiscarded;
}

} // namespace kivora
