#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>

#include <optional>

namespace kivora::TMDB {
class TMDBImageCache;
}

namespace kivora::ui {

// Serves "image://tmdb/<size>/<path>" ("image://tmdb/w500/abc.jpg" for TMDB's "/abc.jpg") from
// the TMDB image cache and decodes the bytes it hands out. A "?retry=<n>" tail asks the cache to
// forget an earlier failure of that image first; the number only makes the address new, so Qt
// does not answer from its own record of the failure. A failure (no bytes, or bytes that do not
// decode) is answered with an empty image rather than an error, which Qt would log for every
// missing poster; `CachedAsyncImage` tells the two apart.
//
// Qt asks from its image loader thread; the cache is asked on the main thread and the bytes are
// decoded back on the loader thread.
class TMDBImageProvider : public QQuickAsyncImageProvider
{
public:
    // Without a cache, the shared one, made on the first request.
    explicit TMDBImageProvider(TMDB::TMDBImageCache *cache = nullptr);

    QQuickImageResponse *requestImageResponse(const QString &id,
                                              const QSize &requestedSize) override;

    struct Request
    {
        QString size;
        // As TMDB writes it, with its leading "/".
        QString path;
        bool retry = false;

        bool operator==(const Request &) const = default;
    };
    // Nothing when the id is not "<size>/<path>" with an optional "?retry=<n>".
    static std::optional<Request> parseId(const QString &id);

private:
    TMDB::TMDBImageCache *m_cache;
};

} // namespace kivora::ui
