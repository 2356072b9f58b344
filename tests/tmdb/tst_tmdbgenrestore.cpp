#include "TMDBTestClient.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "tmdb/TMDBGenreStore.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString genresPath = u"/v1/renamer/tmdb/genre/movie/list"_s;

} // namespace

class TestTMDBGenreStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TMDBTestClient> tmdb;
    FakeHttpServer *server = nullptr;
    std::unique_ptr<TMDBGenreStore> store;
    bool demoMode = false;

private slots:
    void init()
    {
        tmdb = std::make_unique<TMDBTestClient>();
        server = &tmdb->server;
        demoMode = false;
        store = std::make_unique<TMDBGenreStore>(tmdb->client, [this] { return demoMode; });
    }

    void cleanup()
    {
        store.reset();
        tmdb.reset();
    }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    // Callers that come while the fetch runs wait for it and send nothing of their own; once the
    // list is here nobody fetches again.
    void concurrentCallersShareOneFetch()
    {
        server->on("GET", genresPath)
            .reply(200, R"({"genres":[{"id":18,"name":"Drama"},{"id":28,"name":"Action"}]})")
            .delay(100ms);
        const auto first = start(store->loadIfNeeded());
        const auto second = start(store->loadIfNeeded());
        QVERIFY(!first->done && !second->done);
        QTRY_VERIFY(first->done && second->done);

        const QList<TMDBGenre> expected {{28, u"Action"_s}, {18, u"Drama"_s}};
        QCOMPARE(store->fetchedGenres(), expected);
        QCOMPARE(store->genres(), expected);
        runTask(store->loadIfNeeded());
        QCOMPARE(server->requests().size(), 1);
    }

    void failureLeavesAText_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("logged");

        QTest::newRow("refused") << FakeAnswer(404, R"({"detail":"Not found"})")
                                 << u"Check your internet connection, then try again."_s << true;
        QTest::newRow("empty list")
            << FakeAnswer(200, R"({"genres":[]})")
            << u"The genre list came back empty. Try again in a moment."_s << false;
    }

    // A failed fetch is tried again on the next call, which clears the text first.
    void failureLeavesAText()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, failure);
        QFETCH(bool, logged);

        server->on("GET", genresPath)
            .replySequence({answer, FakeAnswer(200, R"({"genres":[{"id":1,"name":"A"}]})")});
        const LogWatch log;
        runTask(store->loadIfNeeded());
        QCOMPARE(store->fetchFailure(), failure);
        QVERIFY(store->genres().isEmpty());
        QCOMPARE(log.lines().filter(u"[ERROR] Failed to fetch TMDB movie genres: "_s).size(),
                 logged ? 1 : 0);

        QSignalSpy failureChanged(store.get(), &TMDBGenreStore::fetchFailureChanged);
        runTask(store->loadIfNeeded());
        QCOMPARE(store->fetchFailure(), std::nullopt);
        QCOMPARE(store->genres(), (QList<TMDBGenre> {{1, u"A"_s}}));
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(failureChanged.size(), 1);
    }

    // In demo mode nothing is fetched and the built-in list stands in; leaving it shows the
    // fetched list again.
    void demoModeUsesTheBuiltInList()
    {
        demoMode = true;
        runTask(store->loadIfNeeded());
        QVERIFY(server->requests().isEmpty());
        const QList<TMDBGenre> genres = store->genres();
        QCOMPARE(genres.size(), 19);
        QCOMPARE(genres.first(), (TMDBGenre {28, u"Action"_s}));
        QCOMPARE(genres.last(), (TMDBGenre {37, u"Western"_s}));
        QVERIFY(
            std::is_sorted(genres.begin(), genres.end(),
                           [](const TMDBGenre &a, const TMDBGenre &b) { return a.name < b.name; }));
        demoMode = false;
        QVERIFY(store->genres().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTMDBGenreStore)
#include "tst_tmdbgenrestore.moc"
