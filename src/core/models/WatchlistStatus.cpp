#include "core/models/WatchlistStatus.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct StatusPresentation
{
    QStringView label;
    int step;
};

StatusPresentation presentationOf(WatchlistStatus status)
{
    switch (status) {
    case WatchlistStatus::watchlist:
        return {u"Queued", 1};
    case WatchlistStatus::requested:
        return {u"Queued", 2};
    case WatchlistStatus::downloading:
        return {u"On Its Way", 3};
    case WatchlistStatus::downloaded:
        return {u"On Its Way", 4};
    case WatchlistStatus::processing:
        return {u"On Its Way", 5};
    case WatchlistStatus::organized:
        return {u"Watchable", 6};
    case WatchlistStatus::failed:
        return {u"Queued", 0};
    case WatchlistStatus::unmatchable:
        return {u"Unavailable", 0};
    case WatchlistStatus::skipped:
        return {u"Queued", 0};
    case WatchlistStatus::unavailable:
        return {u"Unavailable", 0};
    }
    return {u"Queued", 0};
}

} // namespace

QString toString(WatchlistStatus status)
{
    return json::rawValue(status);
}

std::optional<WatchlistStatus> watchlistStatusFromString(QStringView raw)
{
    return json::fromRawValue<WatchlistStatus>(raw);
}

WatchlistStatus watchlistStatusFromServerValue(QStringView value)
{
    if (const auto status = watchlistStatusFromString(value))
        return *status;
    if (value == u"sentToServer")
        return WatchlistStatus::requested;
    return WatchlistStatus::watchlist; // "pending", and anything unknown
}

QString simpleLabel(WatchlistStatus status)
{
    return presentationOf(status).label.toString();
}

int pipelineStep(WatchlistStatus status)
{
    return presentationOf(status).step;
}

const QSet<WatchlistStatus> &awaitingDownloadStatuses()
{
    static const QSet<WatchlistStatus> statuses {WatchlistStatus::requested,
                                                 WatchlistStatus::downloading};
    return statuses;
}

const QSet<WatchlistStatus> &activePipelineStatuses()
{
    static const QSet<WatchlistStatus> statuses {
        WatchlistStatus::requested, WatchlistStatus::downloading, WatchlistStatus::downloaded,
        WatchlistStatus::processing};
    return statuses;
}

} // namespace kivora
