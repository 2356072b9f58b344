#include "support/FakeHttpServer.h"
#include "support/TempFolder.h"
#include "tmdb/TMDBImageCache.h"
#include "ui/ViewFixture.h"
#include "ui/shared/TMDBImageProvider.h"

#include <QBuffer>
#include <QImage>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using namespace kivora::test;

// TMDB images in the views: the image provider over the image cache, against a fake image host,
// and the placeholder that asks the cache again on a click.

namespace {

const QString posterRoute = u"/t/p/w92/abc.png"_s;

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

class TestTMDBImages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<TMDB::TMDBImageCache> cache;
    ViewFixture fixture;

    QQuickItem *showImage(const QByteArray &properties)
    {
        return fixture.show("CachedAsyncImage { width: 46; height: 69; imageSize: 'w92'; "
                                + properties + " }",
                            {100, 100});
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeHttpServer>();
        folder = std::make_unique<TempFolder>();
        cache = std::make_unique<TMDB::TMDBImageCache>(server->url(u"/t/p/"_s),
                                                       folder->filePath(u"TMDBImages"_s));
        fixture.setImageCache(cache.get());
    }

    void cleanup()
    {
        fixture.reset();
        cache.reset();
        server.reset();
    }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    void idNamesSizeAndPath_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<ui::TMDBImageProvider::Request>>("expected");

        using Request = ui::TMDBImageProvider::Request;
        QTest::newRow("size and path")
            << u"w500/abc.jpg"_s << std::optional(Request {u"w500"_s, u"/abc.jpg"_s, false});
        QTest::newRow("retry tail")
            << u"w500/abc.jpg?retry=3"_s << std::optional(Request {u"w500"_s, u"/abc.jpg"_s, true});
        QTest::newRow("escaped path")
            << u"w92/a%20b.jpg"_s << std::optional(Request {u"w92"_s, u"/a b.jpg"_s, false});
        QTest::newRow("no path") << u"w500/"_s << std::optional<Request>();
        QTest::newRow("no size") << u"/abc.jpg"_s << std::optional<Request>();
        QTest::newRow("size alone") << u"w500"_s << std::optional<Request>();
    }

    void idNamesSizeAndPath()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<ui::TMDBImageProvider::Request>, expected);
        QVERIFY(ui::TMDBImageProvider::parseId(id) == expected);
    }

    // The poster decodes at the size the view asks for.
    void imageArrivesDecoded()
    {
        server->on("GET", posterRoute).reply(200, pngOf({8, 12}), {{"Content-Type", "image/png"}});
        QQuickItem *poster = showImage("path: '/abc.png'");
        QVERIFY(poster);
        QTRY_VERIFY(poster->property("loaded").toBool());
        auto *image = poster->findChild<QQuickItem *>(u"cachedImage"_s);
        QCOMPARE(image->implicitWidth(), 8.0);
        QCOMPARE(image->implicitHeight(), 12.0);
        QCOMPARE(server->requests().size(), 1);
    }

    // A failed image waits for a click; the click asks the cache to forget the failure (it would
    // answer nothing without going out again) and the image arrives.
    void failedImageRetriesOnClick()
    {
        server->on("GET", posterRoute)
            .replySequence({FakeAnswer(404), FakeAnswer(200, pngOf({8, 12}))});
        QQuickItem *poster = showImage("path: '/abc.png'");
        QVERIFY(poster);
        QTRY_VERIFY(poster->property("loadFailed").toBool());
        QVERIFY(!poster->property("loaded").toBool());

        fixture.click(poster);
        QTRY_VERIFY(poster->property("loaded").toBool());
        QVERIFY(!poster->property("loadFailed").toBool());
        QCOMPARE(server->requests().size(), 2);
    }

    // Bytes that are no image fail like a missing image.
    void answerThatIsNoImageFails()
    {
        server->on("GET", posterRoute).reply(200, "<html>busy</html>");
        QQuickItem *poster = showImage("path: '/abc.png'");
        QVERIFY(poster);
        QTRY_VERIFY(poster->property("loadFailed").toBool());
        QVERIFY(!poster->property("loaded").toBool());
    }

    // A new path while the old image is on its way: the old fetch is let go and only the new
    // image shows.
    void newPathReplacesALoadingOne()
    {
        server->on("GET", u"/t/p/w92/slow.png"_s)
            .reply(200, pngOf({4, 4}))
            .delay(std::chrono::milliseconds(400));
        server->on("GET", posterRoute).reply(200, pngOf({8, 12}));
        QQuickItem *poster = showImage("path: '/slow.png'");
        QVERIFY(poster);
        QTRY_COMPARE(server->requests().size(), 1);
        poster->setProperty("path", u"/abc.png"_s);
        QTRY_VERIFY(poster->property("loaded").toBool());
        QCOMPARE(poster->findChild<QQuickItem *>(u"cachedImage"_s)->implicitWidth(), 8.0);
    }

    // Without a path nothing is asked and a click changes nothing.
    void noPathKeepsThePlaceholder()
    {
        QQuickItem *poster = showImage("path: ''");
        QVERIFY(poster);
        fixture.click(poster);
        QCOMPARE(poster->property("retryToken").toInt(), 0);
        QVERIFY(!poster->property("loadFailed").toBool());
        QVERIFY(server->requests().isEmpty());
    }
};

QTEST_MAIN(TestTMDBImages)
#include "tst_tmdbimages.moc"
