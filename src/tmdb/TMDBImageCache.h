#pragma once

#include "platform/CancellationToken.h"
#include "tmdb/CostLimitedCache.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkDiskCache;

namespace kivora::TMDB {

// TMDB poster and backdrop images, kept in memory (50 MiB) and on disk (200 MiB, Qt's disk
// cache). A copy once fetched is served whatever its age or the server's expiry headers, so
// scrolling back to a poster costs nothing on the network. The cache hands out the image's bytes
// and leaves decoding to the view layer, which links the GUI modules this library must not.
//
// A fetch that failed is remembered: asking again answers nothing at once, until retry() or
// clear(). Main thread only.
class TMDBImageCache : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 memoryCapacity = 52428800;
    static constexpr qint64 diskCapacity = 209715200;

    // TMDB's image server: "https://image.tmdb.org/t/p/".
    static QUrl defaultBaseURL();
    // On TMDB's image server and the Caches folder's "TMDBImages".
    static TMDBImageCache &shared();

    // Images are fetched from `baseURL` + size + path; the disk part lives in `diskFolder`.
    TMDBImageCache(QUrl baseURL, QString diskFolder, QObject *parent = nullptr);
    ~TMDBImageCache() override;

    // The address of the image at TMDB `path` ("/abc.jpg") in `size` ("w500", "original");
    // nothing when either is not one plain path segment.
    std::optional<QUrl> imageURL(const QString &path, const QString &size) const;

    // The image's bytes, from memory, disk or the network; nothing when the address is not
    // usable, the fetch failed (no answer, or a status outside 200-299) or failed before. A
    // cancelled fetch answers nothing and is not remembered as failed.
    QCoro::Task<std::optional<QByteArray>> image(QString path, QString size,
                                                 platform::CancellationToken cancellation = {});
    QCoro::Task<std::optional<QByteArray>> image(QUrl url,
                                                 platform::CancellationToken cancellation = {});
    // The same, first forgetting an earlier failure of that image.
    QCoro::Task<std::optional<QByteArray>> retry(QString path, QString size,
                                                 platform::CancellationToken cancellation = {});

    // Empties memory and disk and forgets every failure.
    void clear();

private:
    std::optional<QByteArray> fromDisk(const QUrl &url);
    void storeOnDisk(const QUrl &url, const QByteArray &bytes, const QByteArray &contentType);

    QUrl m_baseURL;
    std::unique_ptr<QNetworkDiskCache> m_disk;
    CostLimitedCache<QUrl, QByteArray> m_memory;
    QSet<QUrl> m_failed;
};

} // namespace kivora::TMDB
