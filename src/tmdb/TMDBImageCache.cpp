#include "tmdb/TMDBImageCache.h"

#include "core/AppLogger.h"
#include "core/models/TMDBError.h"
#include "platform/AppPaths.h"
#include "platform/Http.h"
#include "tmdb/TMDBClient.h"

#include <QDir>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QPointer>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

QUrl TMDBImageCache::defaultBaseURL()
{
    return QUrl(u"https://image.tmdb.org/t/p/"_s);
}

TMDBImageCache &TMDBImageCache::shared()
{
    static TMDBImageCache cache(defaultBaseURL(),
                                QDir(platform::AppPaths::caches()).filePath(u"TMDBImages"_s));
    return cache;
}

TMDBImageCache::TMDBImageCache(QUrl baseURL, QString diskFolder, QObject *parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_disk(std::make_unique<QNetworkDiskCache>())
    , m_memory(std::numeric_limits<qsizetype>::max(), memoryCapacity)
{
    m_disk->setCacheDirectory(diskFolder);
    m_disk->setMaximumCacheSize(diskCapacity);
}

TMDBImageCache::~TMDBImageCache() = default;

std::optional<QUrl> TMDBImageCache::imageURL(const QString &path, const QString &size) const
{
    // Both come from TMDB answers: each must stay one segment under the image server's path.
    if (!path.startsWith(u'/'))
        return std::nullopt;
    try {
        const QString tail =
            TMDBClient::pathSegment(size) + u'/' + TMDBClient::pathSegment(path.mid(1));
        QUrl url = m_baseURL;
        QString basePath = url.path(QUrl::FullyEncoded);
        if (!basePath.endsWith(u'/'))
            basePath += u'/';
        url.setPath(basePath + tail, QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        return url;
    } catch (const TMDBError &) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>>
TMDBImageCache::image(QString path, QString size, platform::CancellationToken cancellation)
{
    const std::optional<QUrl> url = imageURL(path, size);
    if (!url)
        co_return std::nullopt;
    co_return co_await image(*url, std::move(cancellation));
}

QCoro::Task<std::optional<QByteArray>>
TMDBImageCache::retry(QString path, QString size, platform::CancellationToken cancellation)
{
    const std::optional<QUrl> url = imageURL(path, size);
    if (!url)
        co_return std::nullopt;
    m_failed.remove(*url);
    co_return co_await image(*url, std::move(cancellation));
}

QCoro::Task<std::optional<QByteArray>>
TMDBImageCache::image(QUrl url, platform::CancellationToken cancellation)
{
    if (const QByteArray *bytes = m_memory.find(url))
        co_return QByteArray(*bytes);
    if (m_failed.contains(url))
        co_return std::nullopt;
    if (std::optional<QByteArray> bytes = fromDisk(url)) {
        m_memory.insert(url, *bytes, bytes->size());
        co_return bytes;
    }

    const QPointer<TMDBImageCache> self(this);
    platform::HttpRequest request;
    request.url = url;
    request.cancellation = cancellation;
    std::optional<platform::HttpResponse> response;
    try {
        response = co_await platform::Http::send(request);
    } catch (const platform::HttpError &) { }
    if (!self || cancellation.isCancelled())
        co_return std::nullopt;
    if (!response || !response->isSuccess()) {
        m_failed.insert(url);
        co_return std::nullopt;
    }
    storeOnDisk(url, response->body, response->headers.value("Content-Type"));
    m_memory.insert(url, response->body, response->body.size());
    co_return QByteArray(response->body);
}

void TMDBImageCache::clear()
{
    m_memory.clear();
    m_failed.clear();
    m_disk->clear();
    AppLogger::shared().info(u"TMDb poster image cache cleared"_s);
}

std::optional<QByteArray> TMDBImageCache::fromDisk(const QUrl &url)
{
    const std::unique_ptr<QIODevice> stored(m_disk->data(url));
    if (!stored)
        return std::nullopt;
    QByteArray bytes = stored->readAll();
    // A damaged entry reads as no bytes at all; no image is empty, so fetch it again.
    if (bytes.isEmpty()) {
        m_disk->remove(url);
        return std::nullopt;
    }
    return bytes;
}

void TMDBImageCache::storeOnDisk(const QUrl &url, const QByteArray &bytes,
                                 const QByteArray &contentType)
{
    QNetworkCacheMetaData metaData;
    metaData.setUrl(url);
    metaData.setSaveToDisk(true);
    QNetworkCacheMetaData::RawHeaderList headers;
    if (!contentType.isEmpty())
        headers.append({QByteArrayLiteral("Content-Type"), contentType});
    metaData.setRawHeaders(headers);
    metaData.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 200}});
    QIODevice *device = m_disk->prepare(metaData);
    if (!device)
        return;
    if (device->write(bytes) == bytes.size())
        m_disk->insert(device);
    else
        m_disk->remove(url);
}

} // namespace kivora::TMDB
