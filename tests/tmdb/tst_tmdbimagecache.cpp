#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"
#include "tmdb/TMDBImageCache.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray poster = "\x89PNG poster bytes";
const QString posterRoute = u"/t/p/w500/abc.jpg"_s;

} // namespace

class TestTMDBImageCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<TMDBImageCache> cache;

    void restart()
    {
        cache = std::make_unique<TMDBImageCache>(server->url(u"/t/p/"_s),
                                                 folder->filePath(u"TMDBImages"_s));
    }

    std::optional<QByteArray> fetch() { return runTask(cache->image(u"/abc.jpg"_s, u"w500"_s)); }

private slots:
    void init()
    {
        server = std::make_unique<FakeHttpServer>();
        folder = std::make_unique<TempFolder>();
        restart();
    }

    void cleanup()
    {
        cache.reset();
        server.reset();
    }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    // Once fetched, an image comes from memory, and after a restart from disk, however firmly
    // the server said it must not be kept.
    void fetchedImageIsKeptWhateverItsAge()
    {
        server->on("GET", posterRoute)
            .reply(200, poster,
                   {{"Content-Type", "image/png"},
                    {"Cache-Control", "no-store, max-age=0"},
                    {"Expires", "Thu, 01 Jan 1970 00:00:00 GMT"}});
        QCOMPARE(fetch(), poster);
        QCOMPARE(fetch(), poster);
        QCOMPARE(server->requests().size(), 1);
        restart();
        QCOMPARE(fetch(), poster);
        QCOMPARE(server->requests().size(), 1);
    }

    // A damaged disk copy reads as no copy: the image is fetched again.
    void damagedDiskCopyIsFetchedAgain()
    {
        server->on("GET", posterRoute).reply(200, poster);
        QCOMPARE(fetch(), poster);
        cache.reset();
        QDirIterator files(folder->filePath(u"TMDBImages"_s), QDir::Files,
                           QDirIterator::Subdirectories);
        int damaged = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("garbage");
            ++damaged;
        }
        QVERIFY(damaged > 0);
        restart();
        QCOMPARE(fetch(), poster);
        QCOMPARE(server->requests().size(), 2);
    }

    void failureIsRememberedUntilARetry_data()
    {
        QTest::addColumn<FakeAnswer>("failure");

        QTest::newRow("not found") << FakeAnswer(404);
        QTest::newRow("server error") << FakeAnswer(500, "oops");
        FakeAnswer dropped(200, "half", {{"Content-Length", "100"}});
        dropped.dropConnection = true;
        QTest::newRow("connection dropped mid-answer") << dropped;
    }

    void failureIsRememberedUntilARetry()
    {
        QFETCH(FakeAnswer, failure);

        server->on("GET", posterRoute).replySequence({failure, FakeAnswer(200, poster)});
        QCOMPARE(fetch(), std::nullopt);
        QCOMPARE(fetch(), std::nullopt);
        QCOMPARE(server->requests().size(), 1);

        QCOMPARE(runTask(cache->retry(u"/abc.jpg"_s, u"w500"_s)), poster);
        QCOMPARE(server->requests().size(), 2);
    }

    // After clearing, memory, disk and remembered failures are gone: the next request goes to
    // the network.
    void clearEmptiesEverything()
    {
        server->on("GET", posterRoute).reply(200, poster);
        server->on("GET", u"/t/p/w500/missing.jpg"_s).replySequence({404, {200, "found"}});
        QCOMPARE(fetch(), poster);
        QCOMPARE(runTask(cache->image(u"/missing.jpg"_s, u"w500"_s)), std::nullopt);

        const LogWatch log;
        cache->clear();
        QCOMPARE(log.lines(), QStringList {u"[INFO] TMDb poster image cache cleared"_s});
        QCOMPARE(runTask(cache->image(u"/missing.jpg"_s, u"w500"_s)), QByteArray("found"));
        restart();
        QCOMPARE(fetch(), poster);
        QCOMPARE(server->requests("GET", posterRoute).size(), 2);
    }

    void imageURL_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("url"); // after the server's address; empty for none

        QTest::newRow("plain") << u"/abc.jpg"_s << u"w500"_s << u"/t/p/w500/abc.jpg"_s;
        QTest::newRow("no leading slash") << u"abc.jpg"_s << u"w500"_s << QString();
        QTest::newRow("path that is a parent folder") << u"/.."_s << u"w500"_s << QString();
        QTest::newRow("path climbing out stays one segment")
            << u"/../x.jpg"_s << u"w500"_s << u"/t/p/w500/..%2Fx.jpg"_s;
        QTest::newRow("path of two segments")
            << u"/a/b.jpg"_s << u"w500"_s << u"/t/p/w500/a%2Fb.jpg"_s;
        QTest::newRow("size climbing out") << u"/abc.jpg"_s << u".."_s << QString();
        QTest::newRow("empty size") << u"/abc.jpg"_s << u""_s << QString();
    }

    // Paths and sizes come from TMDB answers: neither may steer the request elsewhere.
    void imageURL()
    {
        QFETCH(QString, path);
        QFETCH(QString, size);
        QFETCH(QString, url);

        const std::optional<QUrl> built = cache->imageURL(path, size);
        QCOMPARE(built.has_value(), !url.isEmpty());
        if (built)
            QCOMPARE(built->toString(QUrl::FullyEncoded),
                     server->url().toString(QUrl::FullyEncoded).chopped(1) + url);
        else
            QCOMPARE(runTask(cache->image(path, size)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestTMDBImageCache)
#include "tst_tmdbimagecache.moc"
