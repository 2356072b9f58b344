#pragma once

#include "core/Json.h"
#include "core/JsonFields.h"

#include <QString>

#include <optional>

namespace kivora {

// One household member's place in one film or one episode: where playback stopped, how long the
// item is and when it was last played. Its JSON form is the local stored one (keys are the field
// names); the backend's own form belongs to its client.
struct WatchProgressRecord
{
    // Below this position nothing counts as started.
    static constexpr qint64 minimumResumePositionMs = 90000;
    // From this share of the length on an item counts as finished.
    static constexpr double finishedFraction = 0.95;

    std::optional<qint64> tmdbId; // of the film or the series
    QString mediaType; // "movie" or "series"
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    QString ratingKey; // the media server's key; may be empty
    qint64 positionMs = 0;
    qint64 durationMs = 0; // 0 or less when the media server gave none
    QString title;
    QString addedByUserId;
    double lastWatchedAt = 0; // seconds since 1970
    double lastModified = 0; // seconds since 1970

    // At least the minimum resume position.
    [[nodiscard]] bool hasMeaningfulProgress() const;
    // At or past the finished share of a known length.
    [[nodiscard]] bool isFinished() const;
    // Position over length, capped at 1 but not floored (a negative position stays negative);
    // 0 without a known length.
    [[nodiscard]] double progressFraction() const;
    // Whole minutes left, never below 0.
    [[nodiscard]] qint64 remainingMinutes() const;
    // "S1, E5"; nothing unless both numbers are known.
    [[nodiscard]] std::optional<QString> seasonEpisodeLabel() const;

    bool operator==(const WatchProgressRecord &) const = default;
};
KIVORA_DECLARE_JSON_CODING(WatchProgressRecord);

} // namespace kivora
