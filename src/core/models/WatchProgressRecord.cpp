#include "core/models/WatchProgressRecord.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

bool WatchProgressRecord::hasMeaningfulProgress() const
{
    return positionMs >= minimumResumePositionMs;
}

bool WatchProgressRecord::isFinished() const
{
    if (durationMs <= 0)
        return false;
    // Below 1, so the product of any positive length fits and truncates towards zero.
    const auto threshold = static_cast<qint64>(static_cast<double>(durationMs) * finishedFraction);
    return positionMs >= threshold;
}

double WatchProgressRecord::progressFraction() const
{
    if (durationMs <= 0)
        return 0;
    return std::min(static_cast<double>(positionMs) / static_cast<double>(durationMs), 1.0);
}

qint64 WatchProgressRecord::remainingMinutes() const
{
    if (positionMs >= durationMs)
        return 0;
    // Unsigned, so a far negative position cannot overflow the subtraction.
    const quint64 remaining = quint64(durationMs) - quint64(positionMs);
    return static_cast<qint64>(remaining / 60000);
}

std::optional<QString> WatchProgressRecord::seasonEpisodeLabel() const
{
    if (!seasonNumber || !episodeNumber)
        return std::nullopt;
    return u"S%1, E%2"_s.arg(QString::number(*seasonNumber), QString::number(*episodeNumber));
}

constexpr auto kWatchProgressRecordFields = std::tuple {
    json::field(u"tmdbId", &WatchProgressRecord::tmdbId),
    json::field(u"mediaType", &WatchProgressRecord::mediaType),
    json::field(u"seasonNumber", &WatchProgressRecord::seasonNumber),
    json::field(u"episodeNumber", &WatchProgressRecord::episodeNumber),
    json::field(u"ratingKey", &WatchProgressRecord::ratingKey),
    json::field(u"positionMs", &WatchProgressRecord::positionMs),
    json::field(u"durationMs", &WatchProgressRecord::durationMs),
    json::field(u"title", &WatchProgressRecord::title),
    json::field(u"addedByUserId", &WatchProgressRecord::addedByUserId),
    json::field(u"lastWatchedAt", &WatchProgressRecord::lastWatchedAt),
    json::field(u"lastModified", &WatchProgressRecord::lastModified),
};
KIVORA_DEFINE_JSON_CODING(WatchProgressRecord, kWatchProgressRecordFields)

} // namespace kivora
