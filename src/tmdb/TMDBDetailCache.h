#pragma once

#include "core/models/TMDBDetails.h"
#include "platform/Clock.h"
#include "tmdb/CostLimitedCache.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <variant>

namespace kivora::TMDB {

// Film and series details already fetched, so a title page fills at once when it opens again and
// can skip the network for a while after a fresh fetch. Two levels: decoded records in memory,
// bounded in count and in bytes, and one JSON file per title ("movie_603.json", "tv_1399.json") in
// a folder of the Caches directory. A file is read while it is younger than a week, counts as fresh
// for five minutes after it was written, and the start-up trim removes old files and keeps the
// folder within 50 MiB. Nothing here touches the network, and no failure is reported: a miss is a
// miss.
//
// Memory and decoding live on the main thread; file reads, writes and the trim run on the thread
// pool. Every store replaces its file atomically, so a reader sees one whole version; stores are
// written in the order they were made.
class TMDBDetailCache : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype memoryCountLimit = 50;
    static constexpr qint64 memoryCostLimit = 10485760;
    static constexpr std::chrono::seconds diskLifetime {604800};
    static constexpr std::chrono::seconds freshLifetime {300};
    static constexpr qint64 diskSizeLimit = 52428800;

    // On the Caches folder's "TMDBDetails" and the system clock.
    static TMDBDetailCache &shared();
    // The Caches folder's "TMDBDetails".
    static QString defaultDirectory();

    // Creates `directory` when it is missing (a failure only makes every disk access miss).
    // `clock` gives the time a file's age is measured against, and must outlive the cache.
    explicit TMDBDetailCache(QString directory, platform::Clock &clock = platform::Clock::system(),
                             QObject *parent = nullptr);

    [[nodiscard]] QString directory() const { return m_directory; }

    // From memory, else from a file younger than diskLifetime (then kept in memory too).
    QCoro::Task<std::optional<TMDBMovieDetails>> movieDetails(qint64 id);
    QCoro::Task<std::optional<TMDBTVDetails>> tvDetails(qint64 id);

    // In memory at once; the file is written in the background.
    void store(const TMDBMovieDetails &details, qint64 id);
    void store(const TMDBTVDetails &details, qint64 id);

    // The file of `kind` ("movie" or "tv") and `id` was written less than freshLifetime ago. The
    // memory level plays no part.
    QCoro::Task<bool> isFresh(QString kind, qint64 id);

    // Removes files diskLifetime old or older, then the oldest while the folder holds more than
    // diskSizeLimit bytes. Blocks on the disk: run it off the main thread.
    static void trimDiskCache(const QString &directory, const QDateTime &now);

private:
    using CacheEntry = std::variant<TMDBMovieDetails, TMDBTVDetails>;

    template<class T>
    QCoro::Task<std::optional<T>> details(QString kind, qint64 id);
    template<class T>
    void storeDetails(const T &details, const QString &kind, qint64 id);
    QString filePath(const QString &key) const;

    QString m_directory;
    platform::Clock &m_clock;
    // The cost of an entry is the byte length of its JSON form.
    CostLimitedCache<QString, CacheEntry> m_memory {memoryCountLimit, memoryCostLimit};
};

} // namespace kivora::TMDB
