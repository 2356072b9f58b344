#pragma once

#include "core/models/WatchlistItem.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kivora {

class AppLogger;
class PipelineEvents;
class PlexItems;
namespace platform {
class Clock;
} // namespace platform

// Finds the Plex item of a placed title. Plex needs time to scan a file that has just arrived, so
// the rating key is asked for up to six times, five seconds apart, and the caller goes on
// without it when Plex does not know the file in time. A film with a key also has its match
// checked, and the household is told when Plex had filed it under another title. Lives on the
// main thread and must outlive every call; the references must outlive it. Nothing throws.
class PlexItemResolution
{
public:
    static constexpr int attempts = 6;
    static constexpr std::chrono::seconds pause {5};

    PlexItemResolution(PlexItems &plex, PipelineEvents &events, platform::Clock &clock,
                       AppLogger &logger);

    // Nothing at once, without a lookup, unless Plex is connected.
    QCoro::Task<std::optional<QString>> resolveEpisodeRatingKey(qint64 tmdbId, QString title,
                                                                std::optional<int> year, int season,
                                                                int episode);
    QCoro::Task<std::optional<QString>>
    resolveMovieRatingKey(qint64 tmdbId, QString title, std::optional<int> year, QString fileName);
    QCoro::Task<> runPlexMatchCheck(WatchlistItem item, QString ratingKey, qint64 tmdbId);

private:
    PlexItems &m_plex;
    PipelineEvents &m_events;
    platform::Clock &m_clock;
    AppLogger &m_logger;
};

} // namespace kivora
