#pragma once

#include "core/Json.h"

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kivora {

// The states of a request item along its road. Which transitions are allowed belongs to the
// pipeline status engine. The raw values are stored and exchanged as they stand.
enum class WatchlistStatus {
    watchlist,
    requested,
    downloading,
    downloaded,
    processing,
    organized,
    failed,
    unmatchable,
    skipped,
    unavailable,
};

constexpr auto jsonRawValues(WatchlistStatus)
{
    using S = WatchlistStatus;
    return std::array {json::RawValue {S::watchlist, u"watchlist"},
                       json::RawValue {S::requested, u"requested"},
                       json::RawValue {S::downloading, u"downloading"},
                       json::RawValue {S::downloaded, u"downloaded"},
                       json::RawValue {S::processing, u"processing"},
                       json::RawValue {S::organized, u"organized"},
                       json::RawValue {S::failed, u"failed"},
                       json::RawValue {S::unmatchable, u"unmatchable"},
                       json::RawValue {S::skipped, u"skipped"},
                       json::RawValue {S::unavailable, u"unavailable"}};
}

inline size_t qHash(WatchlistStatus status, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(status), seed);
}

QString toString(WatchlistStatus status);

// Exact and case-sensitive raw value; any other text is no status.
std::optional<WatchlistStatus> watchlistStatusFromString(QStringView raw);

// Status text from the backend, from older stored forms or from an item's JSON: always a status.
// Older forms wrote "pending" and "sentToServer"; anything unknown falls back to `watchlist`.
WatchlistStatus watchlistStatusFromServerValue(QStringView value);

// "Queued", "On Its Way", "Watchable" or "Unavailable".
QString simpleLabel(WatchlistStatus status);

// 1 to 6 along the normal road, 0 off it.
int pipelineStep(WatchlistStatus status);

// `requested` and `downloading`: items whose library state and history status polling follows.
const QSet<WatchlistStatus> &awaitingDownloadStatuses();

// `requested` to `processing`: the states from which an item may become organised without the
// media server's confirmation.
const QSet<WatchlistStatus> &activePipelineStatuses();

} // namespace kivora
