#include "tmdb/TMDBDetailCache.h"

#include "core/models/TMDBCoding.h"
#include "platform/AppPaths.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {
namespace {

constexpr qint64 msecs(std::chrono::seconds seconds)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(seconds).count();
}

// The modification time of the file at `path`, when it is there and tells one.
std::optional<QDateTime> modificationTime(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}

std::optional<QByteArray> readFromDisk(const QString &path, const QDateTime &now)
{
    const std::optional<QDateTime> modified = modificationTime(path);
    if (!modified || modified->msecsTo(now) >= msecs(TMDBDetailCache::diskLifetime))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void writeToDisk(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    file.cancelWriting();
}

bool diskCopyIsFresh(const QString &path, const QDateTime &now)
{
    const std::optional<QDateTime> modified = modificationTime(path);
    return modified && modified->msecsTo(now) < msecs(TMDBDetailCache::freshLifetime);
}

// One thread, so two stores of a title land in the order they were made.
QThreadPool &writePool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

} // namespace

TMDBDetailCache &TMDBDetailCache::shared()
{
    static TMDBDetailCache cache(defaultDirectory());
    return cache;
}

QString TMDBDetailCache::defaultDirectory()
{
    return QDir(platform::AppPaths::caches()).filePath(u"TMDBDetails"_s);
}

TMDBDetailCache::TMDBDetailCache(QString directory, platform::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_clock(clock)
{
    QDir().mkpath(m_directory);
}

QString TMDBDetailCache::filePath(const QString &key) const
{
    return QDir(m_directory).filePath(key + u".json"_s);
}

QCoro::Task<std::optional<TMDBMovieDetails>> TMDBDetailCache::movieDetails(qint64 id)
{
    return details<TMDBMovieDetails>(u"movie"_s, id);
}

QCoro::Task<std::optional<TMDBTVDetails>> TMDBDetailCache::tvDetails(qint64 id)
{
    return details<TMDBTVDetails>(u"tv"_s, id);
}

template<class T>
QCoro::Task<std::optional<T>> TMDBDetailCache::details(QString kind, qint64 id)
{
    const QString key = kind + u'_' + QString::number(id);
    if (CacheEntry *entry = m_memory.find(key)) {
        if (const T *value = std::get_if<T>(entry))
            co_return *value;
    }

    const QPointer<TMDBDetailCache> self(this);
    QFuture<std::optional<QByteArray>> read = QtConcurrent::run(
        [path = filePath(key), now = m_clock.now()] { return readFromDisk(path, now); });
    const std::optional<QByteArray> bytes = co_await read;
    if (!self || !bytes)
        co_return std::nullopt;
    try {
        T value = decodeCached<T>(*bytes);
        m_memory.insert(key, value, bytes->size());
        co_return value;
    } catch (const json::DecodingError &) {
        // A damaged file reads as a miss; it stays until the trim finds it old enough.
        co_return std::nullopt;
    }
}

void TMDBDetailCache::store(const TMDBMovieDetails &details, qint64 id)
{
    storeDetails(details, u"movie"_s, id);
}

void TMDBDetailCache::store(const TMDBTVDetails &details, qint64 id)
{
    storeDetails(details, u"tv"_s, id);
}

template<class T>
void TMDBDetailCache::storeDetails(const T &details, const QString &kind, qint64 id)
{
    QByteArray bytes;
    try {
        bytes = encodeForCache(details);
    } catch (const json::EncodingError &) {
        return;
    }
    const QString key = kind + u'_' + QString::number(id);
    m_memory.insert(key, details, bytes.size());
    QThreadPool &pool = writePool();
    pool.start([path = filePath(key), bytes] { writeToDisk(path, bytes); });
}

QCoro::Task<bool> TMDBDetailCache::isFresh(QString kind, qint64 id)
{
    // The kind becomes part of a file name: one that names another folder finds nothing.
    if (kind.contains(u'/'))
        co_return false;
    QFuture<bool> check =
        QtConcurrent::run([path = filePath(kind + u'_' + QString::number(id)),
                           now = m_clock.now()] { return diskCopyIsFresh(path, now); });
    const bool fresh = co_await check;
    co_return fresh;
}

void TMDBDetailCache::trimDiskCache(const QString &directory, const QDateTime &now)
{
    struct CacheFile
    {
        QString path;
        qint64 size = 0;
        QDateTime modDate;
    };

    const QDir folder(directory);
    if (!folder.exists())
        return;
    const QFileInfoList items =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QList<CacheFile> kept;
    for (const QFileInfo &item : items) {
        // An item that went away or cannot be looked at is neither removed nor counted.
        if (!item.exists())
            continue;
        const QDateTime modified = item.lastModified();
        if (!modified.isValid() || modified.msecsTo(now) >= msecs(diskLifetime)) {
            QFile::remove(item.filePath());
            continue;
        }
        kept.append({item.filePath(), std::max<qint64>(item.size(), 0), modified});
    }

    qint64 total = 0;
    for (const CacheFile &file : std::as_const(kept))
        total += file.size;
    if (total <= diskSizeLimit)
        return;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CacheFile &a, const CacheFile &b) { return a.modDate < b.modDate; });
    for (const CacheFile &file : std::as_const(kept)) {
        if (total <= diskSizeLimit)
            break;
        QFile::remove(file.path);
        // Counted as gone even when the removal failed, so one stuck file cannot empty the folder.
        total -= file.size;
    }
}

} // namespace kivora::TMDB
