#include "TMDBTestClient.h"
#include "platform/UserDefaults.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"
#include "tmdb/TMDBMetadataEnricher.h"
#include "tmdb/TMDBOriginalLanguages.h"

#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::TMDB::TMDBMetadataEnricher;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString proxy = u"/v1/renamer/tmdb/"_s;
const QString key = QString::fromLatin1(TMDBOriginalLanguages::defaultKey);

EnrichedMetadata metadata(std::optional<QString> poster, std::optional<QString> backdrop,
                          std::optional<QString> overview, QStringList genres, qint64 id)
{
    return {std::move(poster), std::move(backdrop), std::move(overview), std::move(genres), id};
}

} // namespace

class TestTMDBEnrichment : public QObject
{
    Q_OBJECT

    std::unique_ptr<TMDBTestClient> tmdb;
    FakeHttpServer *server = nullptr;
    TMDBClient *client = nullptr;
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<platform::UserDefaults> defaults;

    std::unique_ptr<TMDBOriginalLanguages> languages()
    {
        return std::make_unique<TMDBOriginalLanguages>(*defaults, key);
    }

    QVariantMap stored() const { return defaults->dictionaryValue(key).value_or(QVariantMap {}); }

private slots:
    void init()
    {
        tmdb = std::make_unique<TMDBTestClient>();
        server = &tmdb->server;
        client = &tmdb->client;
        folder = std::make_unique<TempFolder>();
        defaults = std::make_unique<platform::UserDefaults>(folder->filePath(u"defaults.json"_s),
                                                            tmdb->clock);
    }

    void cleanup()
    {
        defaults.reset();
        tmdb.reset();
    }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    void originalLanguageIsAskedOnce_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<QString>("remembered");

        QTest::newRow("three-letter code folded")
            << QByteArray(R"({"id":603,"title":"M","original_language":"JPN"})")
            << std::optional<QString>(u"ja"_s) << u"ja"_s;
        QTest::newRow("undetermined remembered as none")
            << QByteArray(R"({"id":603,"title":"M","original_language":"und"})")
            << std::optional<QString>() << QString();
        QTest::newRow("no language remembered as none")
            << QByteArray(R"({"id":603,"title":"M"})") << std::optional<QString>() << QString();
    }

    // The answer, an empty one included, is stored and serves later calls and later runs.
    void originalLanguageIsAskedOnce()
    {
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<QString>, language);
        QFETCH(QString, remembered);

        server->on("GET", proxy + u"movie/603"_s).reply(200, answer);
        auto cache = languages();
        QCOMPARE(runTask(cache->originalLanguage(603, false, client)), language);
        QCOMPARE(stored(), (QVariantMap {{u"movie:603"_s, remembered}}));
        QCOMPARE(runTask(cache->originalLanguage(603, false, client)), language);
        QCOMPARE(runTask(languages()->originalLanguage(603, false, nullptr)), language);
        QCOMPARE(server->requests().size(), 1);
    }

    // Nothing is asked for an id below 1, without a client, or for a title already answered;
    // series and films with one id are asked and kept apart.
    void originalLanguageAsksOnlyWhenItMust()
    {
        defaults->set(key, QVariantMap {{u"movie:603"_s, u""_s}});
        server->on("GET", proxy + u"tv/10"_s)
            .reply(200, R"({"id":10,"name":"T","original_language":"de"})");
        server->on("GET", proxy + u"movie/10"_s)
            .reply(200, R"({"id":10,"title":"T","original_language":"fr"})");
        auto cache = languages();

        QCOMPARE(runTask(cache->originalLanguage(0, false, client)), std::nullopt);
        QCOMPARE(runTask(cache->originalLanguage(-5, true, client)), std::nullopt);
        QCOMPARE(runTask(cache->originalLanguage(603, false, client)), std::nullopt);
        QCOMPARE(runTask(cache->originalLanguage(10, true, nullptr)), std::nullopt);
        QVERIFY(server->requests().isEmpty());

        QCOMPARE(runTask(cache->originalLanguage(10, true, client)), u"de"_s);
        QCOMPARE(runTask(cache->originalLanguage(10, false, client)), u"fr"_s);
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests().first().query.queryItemValue(u"language"_s), u"en-US"_s);
        QCOMPARE(stored(),
                 (QVariantMap {
                     {u"movie:603"_s, u""_s}, {u"tv:10"_s, u"de"_s}, {u"movie:10"_s, u"fr"_s}}));
    }

    // A failed lookup leaves no trace, so the next call asks again.
    void failedLookupIsNotRemembered()
    {
        server->on("GET", proxy + u"movie/603"_s)
            .replySequence({FakeAnswer(404, R"({"detail":"Not found"})"),
                            FakeAnswer(200, R"({"id":603,"title":"M","original_language":"en"})")});
        auto cache = languages();
        const LogWatch log;
        QCOMPARE(runTask(cache->originalLanguage(603, false, client)), std::nullopt);
        QCOMPARE(
            log.lines().filter(u"Original language: TMDB lookup failed for movie:603: "_s).size(),
            1);
        QVERIFY(stored().isEmpty());
        QCOMPARE(runTask(cache->originalLanguage(603, false, client)), u"en"_s);
    }

    void storedAnswersOfAnotherTypeAreIgnored()
    {
        defaults->set(key, QVariantMap {{u"movie:603"_s, u"en"_s}, {u"tv:1"_s, 3}});
        server->on("GET", proxy + u"movie/603"_s)
            .reply(200, R"({"id":603,"title":"M","original_language":"fr"})");
        QCOMPARE(runTask(languages()->originalLanguage(603, false, client)), u"fr"_s);
    }

    // Genres without a name are left out; the id is the one asked for.
    void enrichByID()
    {
        server->on("GET", proxy + u"movie/603"_s)
            .reply(200,
                   R"({"id":999,"title":"M","poster_path":"/p.jpg","overview":"o",)"
                   R"("genres":[{"name":"Drama"},{"id":5},{"name":"Crime"}]})");
        server->on("GET", proxy + u"tv/1399"_s)
            .reply(200, R"({"id":1399,"name":"GoT","genres":[{"id":5}]})");

        QCOMPARE(runTask(enrich(603, false, client)),
                 metadata(u"/p.jpg"_s, std::nullopt, u"o"_s, {u"Drama"_s, u"Crime"_s}, 603));
        QCOMPARE(runTask(enrich(1399, true, client)),
                 metadata(std::nullopt, std::nullopt, std::nullopt, {}, 1399));
        QCOMPARE(server->requests().last().query.queryItemValue(u"language"_s), u"en-US"_s);
        QCOMPARE(runTask(enrich(1, false, client)), std::nullopt);
    }

    void enrichByTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<FakeAnswer>("search");
        QTest::addColumn<FakeAnswer>("details");
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<EnrichedMetadata>>("expected");
        QTest::addColumn<int>("requests");

        const FakeAnswer found(
            200, R"({"results":[{"id":438631,"title":"Dune","poster_path":"/row.jpg"}]})");
        const FakeAnswer details(
            200, R"({"id":438631,"title":"Dune","backdrop_path":"/b.jpg","overview":"Spice"})");
        const FakeAnswer refused(404, R"({"detail":"Not found"})");
        const auto fromDetails = std::optional<EnrichedMetadata>(
            metadata(std::nullopt, u"/b.jpg"_s, u"Spice"_s, {}, 438631));

        QTest::newRow("trailing year dropped from the query")
            << u"Dune (2021)"_s << found << details << u"Dune"_s << fromDetails << 2;
        // The year stays; the client itself sends the query without the trailing blank.
        QTest::newRow("year followed by a blank is kept")
            << u"Dune (2021) "_s << found << details << u"Dune (2021)"_s << fromDetails << 2;
        QTest::newRow("row without an id: the row, no details asked")
            << u"Dune"_s
            << FakeAnswer(200,
                          R"({"results":[{"id":0,"title":"Dune","poster_path":"/row.jpg",)"
                          R"("overview":"Row"}]})")
            << details << u"Dune"_s
            << std::optional<EnrichedMetadata>(
                   metadata(u"/row.jpg"_s, std::nullopt, u"Row"_s, {}, 0))
            << 1;
        QTest::newRow("details refused: the row with its id")
            << u"Dune"_s << found << refused << u"Dune"_s
            << std::optional<EnrichedMetadata>(
                   metadata(u"/row.jpg"_s, std::nullopt, std::nullopt, {}, 438631))
            << 2;
        QTest::newRow("no rows") << u"Dune"_s << FakeAnswer(200, R"({"results":[]})") << details
                                 << u"Dune"_s << std::optional<EnrichedMetadata>() << 1;
        QTest::newRow("search refused") << u"Dune"_s << refused << details << u"Dune"_s
                                        << std::optional<EnrichedMetadata>() << 1;
    }

    void enrichByTitle()
    {
        QFETCH(QString, title);
        QFETCH(FakeAnswer, search);
        QFETCH(FakeAnswer, details);
        QFETCH(QString, query);
        QFETCH(std::optional<EnrichedMetadata>, expected);
        QFETCH(int, requests);

        server->on("GET", proxy + u"search/movie"_s).reply(search);
        server->on("GET", proxy + u"movie/*"_s).reply(details);
        QCOMPARE(runTask(enrich(title, 2021, false, client)), expected);
        QCOMPARE(server->requests().size(), requests);
        const QUrlQuery sent = server->requests().first().query;
        QCOMPARE(sent.queryItemValue(u"query"_s, QUrl::FullyDecoded), query);
        QCOMPARE(sent.queryItemValue(u"year"_s), u"2021"_s);
    }

    void enrichSeriesByTitleWithoutYear()
    {
        server->on("GET", proxy + u"search/tv"_s).reply(200, R"({"results":[]})");
        QCOMPARE(runTask(enrich(u"Dark"_s, std::nullopt, true, client)), std::nullopt);
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(!server->requests().first().query.hasQueryItem(u"year"_s));
    }

    void fillMissing_data()
    {
        QTest::addColumn<WatchlistItem>("item");
        QTest::addColumn<WatchlistItem>("expected");

        const EnrichedMetadata from =
            metadata(u"/new.jpg"_s, u"/b.jpg"_s, u"New"_s, {u"Drama"_s}, 603);
        WatchlistItem empty;
        empty.overview = u""_s;
        WatchlistItem filled = empty;
        filled.tmdbId = 603;
        filled.posterPath = u"/new.jpg"_s;
        filled.backdropPath = u"/b.jpg"_s;
        filled.overview = u"New"_s;
        filled.genres = {u"Drama"_s};
        QTest::newRow("everything missing, empty overview included") << empty << filled;

        WatchlistItem own;
        own.tmdbId = 7;
        own.posterPath = u"/own.jpg"_s;
        own.backdropPath = u"/ownb.jpg"_s;
        own.overview = u"Own"_s;
        own.genres = {u"Comedy"_s};
        QTest::newRow("present values stay") << own << own;
    }

    void fillMissing()
    {
        QFETCH(WatchlistItem, item);
        QFETCH(WatchlistItem, expected);

        TMDBMetadataEnricher::fillMissing(
            metadata(u"/new.jpg"_s, u"/b.jpg"_s, u"New"_s, {u"Drama"_s}, 603), item);
        QVERIFY(item.isIdentical(expected));
    }

    void fillMissingNeverTakesIdZero()
    {
        WatchlistItem item;
        TMDBMetadataEnricher::fillMissing(metadata({}, {}, {}, {}, 0), item);
        QCOMPARE(item.tmdbId, 0);
        QCOMPARE(item.posterPath, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestTMDBEnrichment)
#include "tst_tmdbenrichment.moc"
