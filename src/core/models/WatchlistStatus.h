#pragma once

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringView>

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
