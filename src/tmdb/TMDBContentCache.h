#pragma once

#include "core/models/TMDBSearchResult.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivora {
class AppLogger;
namespace platform {
class Clock;
class UserDefaults;
} // namespace platform
} // namespace kivora

namespace kivora::TMDB {

// The five title rows of the Discover page, kept in the user defaults with the time each was
// saved. A row is fresh only on the calendar day (the user's time zone) it was saved, so the page
// reuses it until midnight and fetches it again on a new day. Main thread only.
class TMDBContentCache
{
public:
    // The stored keys: five rows, then the save time of each row in the same order.
    enum class Key {
        trendingToday,
        trendingWeek,
        popularStreaming,
        popularOnTV,
        popularInTheaters,
        trendingTodayTimestamp,
        trendingWeekTimestamp,
        popularStreamingTimestamp,
        popularOnTVTimestamp,
        popularInTheatersTimestamp,
    };

    struct Status
    {
        bool trendingTodayFresh = false;
        bool trendingWeekFresh = false;
        bool popularStreamingFresh = false;
        bool popularOnTVFresh = false;
        bool popularInTheatersFresh = false;
        std::optional<double> trendingTodayAgeHours;
        std::optional<double> trendingWeekAgeHours;
        std::optional<double> popularStreamingAgeHours;
        std::optional<double> popularOnTVAgeHours;
        std::optional<double> popularInTheatersAgeHours;

        bool operator==(const Status &) const = default;
    };

    // The user-defaults key text of `key` ("tmdb_cache_trending_today", ...).
    static QString keyText(Key key);
    // The key holding the save time of the row `rowKey`.
    static Key timestampKey(Key rowKey);

    // On the standard user defaults, the system clock and the application's logger.
    static TMDBContentCache &shared();

    // Every collaborator must outlive the cache.
    TMDBContentCache(platform::UserDefaults &defaults, platform::Clock &clock, AppLogger &logger);

    // Replaces the row and, when it was stored, renews the row's save time. A row that cannot be
    // stored keeps its old rows and its old time, so it is fetched again.
    void save(const QList<TMDBSearchResult> &rows, Key rowKey);
    // The stored rows that carry an original language, in order; nothing when none does.
    std::optional<QList<TMDBSearchResult>> load(Key rowKey) const;

    std::optional<QDateTime> timestamp(Key timestampKey) const;
    // No save time, or one on another calendar day than today.
    bool needsRefresh(Key timestampKey) const;
    // Hours since the save, with the fraction (negative for a save time ahead of the clock).
    std::optional<double> cacheAgeHours(Key timestampKey) const;

    Status status() const;
    // The distinct titles of every row that loads, in no particular order.
    QStringList cachedTitles() const;

private:
    bool isFresh(Key rowKey) const;

    platform::UserDefaults &m_defaults;
    platform::Clock &m_clock;
    AppLogger &m_logger;
};

} // namespace kivora::TMDB
