#include "ui/shared/TMDBImageProvider.h"

#include "platform/CancellationToken.h"
#include "tmdb/TMDBImageCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui {

namespace {

// Lives on the loader thread with its response: decodes what the main thread sends.
class TMDBImageResponse : public QQuickImageResponse
{
    Q_OBJECT

public:
    explicit TMDBImageResponse(QSize requestedSize)
        : m_requestedSize(requestedSize)
        , m_cancellation(std::make_shared<platform::CancellationSource>())
    { }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    // The source is cancelled on the main thread, where the fetch it stops runs.
    void cancel() override
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [cancellation = m_cancellation] { cancellation->cancel(); }, Qt::QueuedConnection);
    }

    platform::CancellationToken token() const { return m_cancellation->token(); }

public slots:
    void deliver(const QByteArray &bytes, bool found)
    {
        if (found)
            m_image = decoded(bytes);
        emit finished();
    }

private:
    QImage decoded(const QByteArray &bytes) const
    {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        QImage image = reader.read();
        if (image.isNull() || (m_requestedSize.width() <= 0 && m_requestedSize.height() <= 0))
            return image;
        // A side left at 0 follows the other one.
        const QSize bound(m_requestedSize.width() > 0 ? m_requestedSize.width() : INT_MAX,
                          m_requestedSize.height() > 0 ? m_requestedSize.height() : INT_MAX);
        return image.scaled(image.size().scaled(bound, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    }

    QSize m_requestedSize;
    std::shared_ptr<platform::CancellationSource> m_cancellation;
    QImage m_image;
};

// Moved to the main thread to ask the cache; its signal reaches the response by a queued
// connection, which Qt drops when the response is gone first.
class CacheRequest : public QObject
{
    Q_OBJECT

public:
    CacheRequest(TMDB::TMDBImageCache *cache, TMDBImageProvider::Request request,
                 platform::CancellationToken cancellation)
        : m_cache(cache)
        , m_request(std::move(request))
        , m_cancellation(std::move(cancellation))
    { }

    QCoro::Task<> run()
    {
        QPointer<CacheRequest> self(this);
        TMDB::TMDBImageCache &cache = m_cache ? *m_cache : TMDB::TMDBImageCache::shared();
        // One co_await per statement: g++ 12 destroys the result of a conditional of two
        // co_awaits twice.
        std::optional<QByteArray> bytes;
        if (m_request.retry)
            bytes = co_await cache.retry(m_request.path, m_request.size, m_cancellation);
        else
            bytes = co_await cache.image(m_request.path, m_request.size, m_cancellation);
        if (!self)
            co_return;
        // A cancelled response still has to finish before Qt lets it go; it answers nothing.
        emit done(bytes.value_or(QByteArray()), bytes.has_value() && !m_cancellation.isCancelled());
        deleteLater();
    }

signals:
    void done(const QByteArray &bytes, bool found);

private:
    TMDB::TMDBImageCache *m_cache;
    TMDBImageProvider::Request m_request;
    platform::CancellationToken m_cancellation;
};

} // namespace

TMDBImageProvider::TMDBImageProvider(TMDB::TMDBImageCache *cache)
    : m_cache(cache)
{ }

std::optional<TMDBImageProvider::Request> TMDBImageProvider::parseId(const QString &id)
{
    const qsizetype queryStart = id.indexOf(u'?');
    const QString location = id.left(queryStart);
    const qsizetype slash = location.indexOf(u'/');
    if (slash <= 0 || slash == location.size() - 1)
        return std::nullopt;
    Request request;
    request.size = location.left(slash);
    request.path = QUrl::fromPercentEncoding(location.mid(slash).toUtf8());
    if (queryStart >= 0) {
        const QUrlQuery query(id.mid(queryStart + 1));
        request.retry = query.hasQueryItem(u"retry"_s);
    }
    return request;
}

QQuickImageResponse *TMDBImageProvider::requestImageResponse(const QString &id,
                                                             const QSize &requestedSize)
{
    auto *response = new TMDBImageResponse(requestedSize);
    const std::optional<Request> request = parseId(id);
    if (!request) {
        QMetaObject::invokeMethod(response, "deliver", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, QByteArray()), Q_ARG(bool, false));
        return response;
    }
    auto *cacheRequest = new CacheRequest(m_cache, *request, response->token());
    QObject::connect(cacheRequest, &CacheRequest::done, response, &TMDBImageResponse::deliver,
                     Qt::QueuedConnection);
    cacheRequest->moveToThread(QCoreApplication::instance()->thread());
    QMetaObject::invokeMethod(
        cacheRequest, [cacheRequest] { cacheRequest->run(); }, Qt::QueuedConnection);
    return response;
}

} // namespace kivora::ui

#include "TMDBImageProvider.moc"
