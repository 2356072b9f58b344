#include "core/models/WatchlistStatus.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct StatusRow
{
    WatchlistStatus status;
    QStringView raw;
    QStringView label;
    int step;
};

constexpr std::array<StatusRow, 10> statusRows {{
    {WatchlistStatus::watchlist, u"watchlist", u"Queued", 1},
    {WatchlistStatus::requested, u"requested", u"Queued", 2},
    {WatchlistStatus::downloading, u"downloading", u"On Its Way", 3},
    {WatchlistStatus::downloaded, u"downloaded", u"On Its Way", 4},
    {WatchlistStatus::processing, u"processing", u"On Its Way", 5},
    {WatchlistStatus::organized, u"organized", u"Watchable", 6},
    {WatchlistStatus::failed, u"failed", u"Queued", 0},
    {WatchlistStatus::unmatchable, u"unmatchable", u"Unavailable", 0},
    {WatchlistStatus::skipped, u"skipped", u"Queued", 0},
    {WatchlistStatus::unavailable, u"unavailable", u"Unavailable", 0},
}};

const StatusRow &rowOf(WatchlistStatus status)
{
    return statusRows[static_cast<size_t>(status)];
}

} // namespace

QString toString(WatchlistStatus status)
{
    return rowOf(status).raw.toString();
}

std::optional<WatchlistStatus> watchlistStatusFromString(QStringView raw)
{
    for (const StatusRow &row : statusRows) {
        if (row.raw == raw)
            return row.status;
    }
    return std::nullopt;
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
    return rowOf(status).label.toString();
}

int pipelineStep(WatchlistStatus status)
{
    return rowOf(status).step;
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
