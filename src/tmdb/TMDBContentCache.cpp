#include "tmdb/TMDBContentCache.h"

#include "core/AppLogger.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QSet>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {
namespace {

using Key = TMDBContentCache::Key;

constexpr std::array rowKeys {Key::trendingToday, Key::trendingWeek, Key::popularStreaming,
                              Key::popularOnTV, Key::popularInTheaters};

} // namespace

QString TMDBContentCache::keyText(Key key)
{
    switch (key) {
    case Key::trendingToday:
        return u"tmdb_cache_trending_today"_s;
    case Key::trendingWeek:
        return u"tmdb_cache_trending_week"_s;
    case Key::popularStreaming:
        return u"tmdb_cache_popular_streaming"_s;
    case Key::popularOnTV:
        return u"tmdb_cache_popular_on_tv"_s;
    case Key::popularInTheaters:
        return u"tmdb_cache_popular_in_theaters"_s;
    case Key::trendingTodayTimestamp:
        return u"tmdb_cache_trending_today_timestamp"_s;
    case Key::trendingWeekTimestamp:
        return u"tmdb_cache_trending_week_timestamp"_s;
    case Key::popularStreamingTimestamp:
        return u"tmdb_cache_popular_streaming_timestamp"_s;
    case Key::popularOnTVTimestamp:
        return u"tmdb_cache_popular_on_tv_timestamp"_s;
    case Key::popularInTheatersTimestamp:
        return u"tmdb_cache_popular_in_theaters_timestamp"_s;
    }
    Q_UNREACHABLE();
    return {};
}

TMDBContentCache::Key TMDBContentCache::timestampKey(Key rowKey)
{
    switch (rowKey) {
    case Key::trendingToday:
        return Key::trendingTodayTimestamp;
    case Key::trendingWeek:
        return Key::trendingWeekTimestamp;
    case Key::popularStreaming:
        return Key::popularStreamingTimestamp;
    case Key::popularOnTV:
        return Key::popularOnTVTimestamp;
    case Key::popularInTheaters:
        return Key::popularInTheatersTimestamp;
    default:
        return rowKey; // already a timestamp key
    }
}

TMDBContentCache &TMDBContentCache::shared()
{
    static TMDBContentCache cache(platform::UserDefaults::standard(), platform::Clock::system(),
                                  AppLogger::shared());
    return cache;
}

TMDBContentCache::TMDBContentCache(platform::UserDefaults &defaults, platform::Clock &clock,
                                   AppLogger &logger)
    : m_defaults(defaults)
    , m_clock(clock)
    , m_logger(logger)
{ }

void TMDBContentCache::save(const QList<TMDBSearchResult> &rows, Key rowKey)
{
    QByteArray bytes;
    try {
        bytes = json::encode(rows);
    } catch (const json::EncodingError &error) {
        m_logger.error(u"Failed to cache content for %1: %2"_s.arg(
            keyText(rowKey), QString::fromUtf8(error.what())));
        return;
    }
    if (m_defaults.set(keyText(rowKey), bytes))
        m_defaults.set(keyText(timestampKey(rowKey)), m_clock.now());
}

std::optional<QList<TMDBSearchResult>> TMDBContentCache::load(Key rowKey) const
{
    const std::optional<QByteArray> bytes = m_defaults.dataValue(keyText(rowKey));
    if (!bytes)
        return std::nullopt;
    QList<TMDBSearchResult> rows;
    try {
        rows = json::decode<QList<TMDBSearchResult>>(*bytes);
    } catch (const json::DecodingError &error) {
        m_logger.error(u"Failed to decode cached content for %1: %2"_s.arg(
            keyText(rowKey), QString::fromUtf8(error.what())));
        return std::nullopt;
    }
    // Rows saved before they carried a language are of no use to the page's language rules.
    rows.removeIf([](const TMDBSearchResult &row) { return !row.originalLanguage; });
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

std::optional<QDateTime> TMDBContentCache::timestamp(Key timestampKey) const
{
    return m_defaults.dateValue(keyText(timestampKey));
}

bool TMDBContentCache::needsRefresh(Key timestampKey) const
{
    const std::optional<QDateTime> saved = timestamp(timestampKey);
    return !saved || saved->toLocalTime().date() != m_clock.now().toLocalTime().date();
}

std::optional<double> TMDBContentCache::cacheAgeHours(Key timestampKey) const
{
    const std::optional<QDateTime> saved = timestamp(timestampKey);
    if (!saved)
        return std::nullopt;
    return double(saved->msecsTo(m_clock.now())) / 3600000.0;
}

bool TMDBContentCache::isFresh(Key rowKey) const
{
    return !needsRefresh(timestampKey(rowKey)) && load(rowKey).has_value();
}

TMDBContentCache::Status TMDBContentCache::status() const
{
    Status status;
    status.trendingTodayFresh = isFresh(Key::trendingToday);
    status.trendingWeekFresh = isFresh(Key::trendingWeek);
    status.popularStreamingFresh = isFresh(Key::popularStreaming);
    status.popularOnTVFresh = isFresh(Key::popularOnTV);
    status.popularInTheatersFresh = isFresh(Key::popularInTheaters);
    status.trendingTodayAgeHours = cacheAgeHours(Key::trendingTodayTimestamp);
    status.trendingWeekAgeHours = cacheAgeHours(Key::trendingWeekTimestamp);
    status.popularStreamingAgeHours = cacheAgeHours(Key::popularStreamingTimestamp);
    status.popularOnTVAgeHours = cacheAgeHours(Key::popularOnTVTimestamp);
    status.popularInTheatersAgeHours = cacheAgeHours(Key::popularInTheatersTimestamp);
    return status;
}

QStringList TMDBContentCache::cachedTitles() const
{
    QStringList titles;
    QSet<QString> seen;
    for (const Key key : rowKeys) {
        for (const TMDBSearchResult &row : load(key).value_or(QList<TMDBSearchResult> {})) {
            if (!seen.contains(row.title)) {
                seen.insert(row.title);
                titles.append(row.title);
            }
        }
    }
    return titles;
}

} // namespace kivora::TMDB
