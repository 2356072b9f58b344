#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "tmdb/TMDBClient.h"

#include <QTest>
#include <QTimeZone>

#include <functional>
#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Call = std::function<QCoro::Task<>(TMDBClient &)>;

// Each endpoint by name, with an answer it decodes.
const QHash<QString, std::pair<Call, QByteArray>> &calls()
{
    static const QByteArray page = R"({"results":[]})";
    static const QHash<QString, std::pair<Call, QByteArray>> table {
        {u"searchMovies"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.searchMovies(u"Dune"_s, u"2021"_s); },
          page}},
        {u"searchMoviesEmptyYear"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.searchMovies(u"Dune"_s, u""_s); }, page}},
        {u"searchTV"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.searchTV(u"Dark"_s, u"2017"_s); }, page}},
        {u"searchMulti"_s,
         {[](TMDBClient &c) -> QCoro::Task<> {
              co_await c.searchMulti(u"Don\u2019t \u2013 Stop\u00A0Me"_s);
          },
          page}},
        {u"searchPeople"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.searchPeople(u"C++"_s); }, page}},
        {u"searchKeywords"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.searchKeywords(u"hero"_s); }, page}},
        {u"searchCompanies"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.searchCompanies(u"A24"_s); }, page}},
        {u"movieGenres"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.movieGenres(); }, R"({"genres":[]})"}},
        {u"genres"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.genres(u"tv"_s); }, R"({"genres":[]})"}},
        {u"watchProviders"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.watchProviders(u"movie"_s, u"de"_s); },
          page}},
        {u"certifications"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.certifications(u"movie"_s); },
          R"({"certifications":{}})"}},
        {u"movieDetails"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.movieDetails(603); },
          R"({"id":603,"title":"The Matrix"})"}},
        {u"movieDetailsWithRatings"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.movieDetailsWithRatings(603); },
          R"({"id":603,"title":"The Matrix"})"}},
        {u"tvDetails"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.tvDetails(1399, u"de-DE"_s); },
          R"({"id":1399,"name":"GoT"})"}},
        {u"tvDetailsWithRatings"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.tvDetailsWithRatings(1399, u"en-US"_s); },
          R"({"id":1399,"name":"GoT"})"}},
        {u"alternativeTitles"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.alternativeTitles(1399); }, "{}"}},
        {u"externalIDs"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.externalIDs(1399); }, "{}"}},
        {u"seasonDetails"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.seasonDetails(1399, 2, u"en-US"_s); },
          "{}"}},
        {u"episodeDetails"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.episodeDetails(1399, 2, 3, u"en-US"_s); },
          "{}"}},
        {u"episodeGroups"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.episodeGroups(1399, u"en-US"_s); },
          "{}"}},
        {u"episodeGroupDetails"_s,
         {[](TMDBClient &c) -> QCoro::Task<> {
              co_await c.episodeGroupDetails(u"5b11ba820e0a265847002c6e"_s, u"en-US"_s);
          },
          "{}"}},
        {u"contentRatingSeries"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.contentRating(1399, true); }, "{}"}},
        {u"contentRatingMovie"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.contentRating(603, false); }, "{}"}},
        {u"trending"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.trending(u"all"_s, u"day"_s); }, page}},
        {u"discoverMovies"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.discoverMovies(); }, page}},
        {u"discoverMoviesAll"_s,
         {[](TMDBClient &c) -> QCoro::Task<> {
              const TMDBClient::DiscoverFilters filters {u"GB"_s,    u"8,9"_s, u"18"_s,
                                                         u"PG-13"_s, 0,        u"ko"_s};
              co_await c.discoverMovies(filters);
          },
          page}},
        {u"discoverTV"_s,
         {[](TMDBClient &c) -> QCoro::Task<> {
              const TMDBClient::DiscoverFilters filters {u""_s, u""_s, u""_s, u"PG"_s, 2, u""_s};
              co_await c.discoverTV(filters);
          },
          page}},
        {u"nowPlaying"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.nowPlayingMovies(u"US"_s); }, page}},
        {u"onTheAir"_s, {[](TMDBClient &c) -> QCoro::Task<> { co_await c.onTheAirTV(); }, page}},
        {u"movieRecommendations"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.movieRecommendations(603, 2); }, page}},
        {u"tvRecommendations"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.tvRecommendations(1399, std::nullopt); },
          page}},
        {u"collection"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.collection(10); },
          R"({"id":10,"name":"Star Wars"})"}},
        {u"personCredits"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.personCombinedCredits(6384); },
          R"({"id":6384})"}},
        {u"personDetails"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.personDetails(6384); },
          R"({"id":6384,"name":"Keanu Reeves"})"}},
        {u"movieReviews"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.movieReviews(603, 3); }, page}},
        {u"tvReviews"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.tvReviews(1399, std::nullopt); }, page}},
        {u"find"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.find(u"tt0133093"_s, u"imdb_id"_s); },
          "{}"}},
        {u"images"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.images(1399, false, u"en,null"_s); },
          "{}"}},
        {u"externalRatings"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.externalRatings(u"tt0133093"_s); },
          "{}"}},
        {u"languages"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.configurationLanguages(); }, "[]"}},
        {u"countries"_s,
         {[](TMDBClient &c) -> QCoro::Task<> { co_await c.configurationCountries(); }, "[]"}},
    };
    return table;
}

} // namespace

class TestTMDBEndpoints : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::Random> random;
    std::unique_ptr<ServerRetry> retry;
    std::unique_ptr<TMDBClient> client;

    void answer(const QByteArray &body) { server->on("GET", u"/v1/**"_s).reply(200, body); }

private slots:
    void init()
    {
        server = std::make_unique<FakeHttpServer>();
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<ScriptedTokenSource>();
        // Past local midnight east of UTC, the discovery date must still be the UTC day.
        clock = std::make_unique<platform::ManualClock>(
            QDateTime(QDate(2026, 12, 18), QTime(1, 30), QTimeZone(7200)));
        random = std::make_unique<platform::Random>(7);
        retry = std::make_unique<ServerRetry>(*tokens, *network, server->url(), *clock, *random);
        client =
            std::make_unique<TMDBClient>(server->url(), u"2.4"_s, *tokens, *retry, *clock, *random);
    }

    void cleanup()
    {
        client.reset();
        retry.reset();
        server.reset();
    }

    void cleanupTestCase() { platform::Http::releaseManager(); }

    void requestLine_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query"); // decoded, items in the order sent

        const QString p = u"/v1/renamer/tmdb/"_s;
        QTest::newRow("movie search with year")
            << u"searchMovies"_s << p + u"search/movie"_s << u"query=Dune&year=2021"_s;
        QTest::newRow("movie search, empty year left out")
            << u"searchMoviesEmptyYear"_s << p + u"search/movie"_s << u"query=Dune"_s;
        QTest::newRow("series search")
            << u"searchTV"_s << p + u"search/tv"_s << u"query=Dark&first_air_date_year=2017"_s;
        QTest::newRow("multi search, punctuation folded")
            << u"searchMulti"_s << p + u"search/multi"_s << u"query=Don't - Stop Me"_s;
        QTest::newRow("people search keeps a plus")
            << u"searchPeople"_s << p + u"search/person"_s << u"query=C++"_s;
        QTest::newRow("keywords") << u"searchKeywords"_s << p + u"search/keyword"_s
                                  << u"query=hero"_s;
        QTest::newRow("companies")
            << u"searchCompanies"_s << p + u"search/company"_s << u"query=A24"_s;
        QTest::newRow("movie genres, no query")
            << u"movieGenres"_s << p + u"genre/movie/list"_s << QString();
        QTest::newRow("genres of a kind")
            << u"genres"_s << p + u"genre/tv/list"_s << u"language=en-US"_s;
        QTest::newRow("watch providers, region upper-cased")
            << u"watchProviders"_s << p + u"watch/providers/movie"_s
            << u"watch_region=DE&language=en-US"_s;
        QTest::newRow("certifications")
            << u"certifications"_s << p + u"certification/movie/list"_s << QString();
        QTest::newRow("movie details")
            << u"movieDetails"_s << p + u"movie/603"_s
            << u"language=en-US&append_to_response=release_dates,keywords,videos,credits"_s;
        QTest::newRow("movie details with ratings")
            << u"movieDetailsWithRatings"_s << p + u"movie/603"_s
            << u"language=en-US&append_to_response=release_dates,keywords,videos,credits&kivo_ratings=1"_s;
        QTest::newRow("series details")
            << u"tvDetails"_s << p + u"tv/1399"_s
            << u"language=de-DE&append_to_response=episode_groups,videos,credits,external_ids"_s;
        QTest::newRow("series details with ratings")
            << u"tvDetailsWithRatings"_s << p + u"tv/1399"_s
            << u"language=en-US&append_to_response=episode_groups,videos,credits,external_ids&kivo_ratings=1"_s;
        QTest::newRow("alternative titles")
            << u"alternativeTitles"_s << p + u"tv/1399/alternative_titles"_s << QString();
        QTest::newRow("external ids")
            << u"externalIDs"_s << p + u"tv/1399/external_ids"_s << QString();
        QTest::newRow("season") << u"seasonDetails"_s << p + u"tv/1399/season/2"_s
                                << u"language=en-US"_s;
        QTest::newRow("episode") << u"episodeDetails"_s << p + u"tv/1399/season/2/episode/3"_s
                                 << u"language=en-US"_s;
        QTest::newRow("episode groups")
            << u"episodeGroups"_s << p + u"tv/1399/episode_groups"_s << u"language=en-US"_s;
        QTest::newRow("episode group")
            << u"episodeGroupDetails"_s << p + u"tv/episode_group/5b11ba820e0a265847002c6e"_s
            << u"language=en-US"_s;
        QTest::newRow("series content rating")
            << u"contentRatingSeries"_s << p + u"tv/1399/content_ratings"_s << QString();
        QTest::newRow("movie content rating")
            << u"contentRatingMovie"_s << p + u"movie/603/release_dates"_s << QString();
        // Discovery lists (the clock reads 01:30 on 18 December at UTC+2, still the 17th in UTC).
        QTest::newRow("trending") << u"trending"_s << p + u"trending/all/day"_s << QString();
        QTest::newRow("discover films, no filters")
            << u"discoverMovies"_s << p + u"discover/movie"_s
            << u"sort_by=primary_release_date.desc&vote_count.gte=50&primary_release_date.lte=2026-12-17"_s;
        QTest::newRow("discover films, every filter")
            << u"discoverMoviesAll"_s << p + u"discover/movie"_s
            << u"sort_by=primary_release_date.desc&vote_count.gte=50&primary_release_date.lte=2026-"
               u"12-17"
               u"&region=GB&with_watch_providers=8,9&with_genres=18&certification_country=US"
               u"&certification.lte=PG-13&page=0&with_original_language=ko"_s;
        QTest::newRow("discover series: empty values sent, genre and certification not")
            << u"discoverTV"_s << p + u"discover/tv"_s
            << u"sort_by=first_air_date.desc&vote_count.gte=50&first_air_date.lte=2026-12-17"
               u"&region=&with_watch_providers=&page=2&with_original_language="_s;
        QTest::newRow("now playing")
            << u"nowPlaying"_s << p + u"movie/now_playing"_s << u"region=US"_s;
        QTest::newRow("on the air") << u"onTheAir"_s << p + u"tv/on_the_air"_s << QString();
        QTest::newRow("film recommendations")
            << u"movieRecommendations"_s << p + u"movie/603/recommendations"_s << u"page=2"_s;
        QTest::newRow("series recommendations, no page")
            << u"tvRecommendations"_s << p + u"tv/1399/recommendations"_s << QString();
        QTest::newRow("collection")
            << u"collection"_s << p + u"collection/10"_s << u"language=en-US"_s;
        QTest::newRow("person credits")
            << u"personCredits"_s << p + u"person/6384/combined_credits"_s << u"language=en-US"_s;
        QTest::newRow("person") << u"personDetails"_s << p + u"person/6384"_s
                                << u"language=en-US&append_to_response=external_ids"_s;
        QTest::newRow("film reviews")
            << u"movieReviews"_s << p + u"movie/603/reviews"_s << u"language=en-US&page=3"_s;
        QTest::newRow("series reviews")
            << u"tvReviews"_s << p + u"tv/1399/reviews"_s << u"language=en-US"_s;
        QTest::newRow("find") << u"find"_s << p + u"find/tt0133093"_s
                              << u"external_source=imdb_id"_s;
        QTest::newRow("series images")
            << u"images"_s << p + u"tv/1399/images"_s << u"include_image_language=en,null"_s;
        QTest::newRow("ratings outside the proxy")
            << u"externalRatings"_s << u"/v1/ratings/tt0133093"_s << QString();
        QTest::newRow("languages")
            << u"languages"_s << p + u"configuration/languages"_s << QString();
        QTest::newRow("countries")
            << u"countries"_s << p + u"configuration/countries"_s << QString();
    }

    void requestLine()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(QString, query);
        const auto &[run, body] = calls().value(call);
        answer(body);
        runTask(run(*client));
        QCOMPARE(server->requests().size(), 1);
        const RecordedRequest &sent = server->requests().first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.path, path);
        QCOMPARE(sent.query.query(QUrl::FullyDecoded), query);
    }

    // A detail answer is kept for five minutes per whole URL; each ratings variant on its own.
    void detailsComeFromMemoryWithinFiveMinutes()
    {
        answer(R"({"id":603,"title":"The Matrix"})");
        QCOMPARE(runTask(client->movieDetailsWithRatings(603)).title, u"The Matrix"_s);
        clock->advance(299s);
        runTask(client->movieDetailsWithRatings(603));
        QCOMPARE(server->requests().size(), 1);
        runTask(client->movieDetails(603));
        QCOMPARE(server->requests().size(), 2);
    }

    void searchRows()
    {
        answer(
            R"({"results":[)"
            R"({"id":1,"title":"Full","release_date":"2021-09-15","vote_count":12,"original_language":"en"},)"
            R"({"id":2,"title":"Empty","release_date":""},)"
            R"({"id":3,"title":"None"}]})");
        const QList<TMDBSearchResult> rows = runTask(client->searchMovies(u"x"_s, std::nullopt));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).year, u"2021"_s);
        QCOMPARE(rows.at(0).releaseDate, u"2021-09-15"_s);
        QCOMPARE(rows.at(0).voteCount, 12);
        QCOMPARE(rows.at(0).originalLanguage, u"en"_s);
        QCOMPARE(rows.at(0).kind, TMDBMediaKind::movie);
        QCOMPARE(rows.at(1).year, u""_s);
        QCOMPARE(rows.at(1).releaseDate, u""_s);
        QCOMPARE(rows.at(2).year, std::nullopt);
        QCOMPARE(rows.at(2).voteCount, 0);
    }

    void searchWithoutResultsIsEmpty()
    {
        answer("{}");
        QVERIFY(runTask(client->searchTV(u"x"_s, std::nullopt)).isEmpty());
        QVERIFY(runTask(client->searchKeywords(u"x"_s)).isEmpty());
    }

    void multiSearchKeepsFilmsAndSeriesOnly()
    {
        answer(R"({"results":[{"id":1,"media_type":"person","name":"Keanu"},)"
               R"({"id":2,"media_type":"movie","name":"no title"},)"
               R"({"id":3,"name":"no type"},)"
               R"({"id":4,"media_type":"tv","name":"Dark","first_air_date":"2017-12-01"}]})");
        const QList<TMDBSearchResult> rows = runTask(client->searchMulti(u"x"_s));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).id, 4);
        QCOMPARE(rows.at(0).title, u"Dark"_s);
        QCOMPARE(rows.at(0).kind, TMDBMediaKind::series);
        QCOMPARE(rows.at(0).year, u"2017"_s);
    }

    void seriesAgeRating_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("expected");

        QTest::newRow("US after DE, padded") << QByteArray(
            R"({"results":[{"iso_3166_1":"DE","rating":"16"},{"iso_3166_1":"US","rating":" \tTV-14 "}]})")
                                             << std::optional(u"TV-14"_s);
        QTest::newRow("lower-case us not matched")
            << QByteArray(R"({"results":[{"iso_3166_1":"us","rating":"TV-14"}]})")
            << std::optional<QString>();
        QTest::newRow("empty US rating")
            << QByteArray(R"({"results":[{"iso_3166_1":"US","rating":"  "}]})")
            << std::optional<QString>();
        QTest::newRow("first US entry only") << QByteArray(
            R"({"results":[{"iso_3166_1":"US"},{"iso_3166_1":"US","rating":"TV-MA"}]})")
                                             << std::optional<QString>();
        QTest::newRow("no results") << QByteArray("{}") << std::optional<QString>();
    }

    void seriesAgeRating()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, expected);
        answer(body);
        QCOMPARE(runTask(client->contentRating(1399, true)), expected);
    }

    void movieAgeRating_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("expected");

        QTest::newRow("first non-empty US certification") << QByteArray(
            R"({"results":[{"iso_3166_1":"US","release_dates":[{},{"certification":""},)"
            R"({"certification":"PG-13"},{"certification":"R"}]}]})")
                                                          << std::optional(u"PG-13"_s);
        QTest::newRow("Great Britain only") << QByteArray(
            R"({"results":[{"iso_3166_1":"GB","release_dates":[{"certification":"15"}]}]})")
                                            << std::optional<QString>();
        QTest::newRow("US without dates")
            << QByteArray(R"({"results":[{"iso_3166_1":"US"}]})") << std::optional<QString>();
    }

    void movieAgeRating()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, expected);
        answer(body);
        QCOMPARE(runTask(client->contentRating(603, false)), expected);
    }

    void watchProvidersOrderedForTheRegion()
    {
        answer(
            R"({"results":[)"
            R"({"provider_id":1,"provider_name":"none"},)"
            R"({"provider_id":2,"provider_name":"own DE","display_priority":0,"display_priorities":{"DE":3}},)"
            R"({"provider_id":3,"provider_name":"overall 5","display_priority":5},)"
            R"({"provider_id":4,"provider_name":"overall 1","display_priority":1,"display_priorities":{"US":0}},)"
            R"({"provider_id":5,"provider_name":"also 5","display_priority":5}]})");
        const QList<TMDBWatchProvider> providers =
            runTask(client->watchProviders(u"movie"_s, u"de"_s));
        QList<qint64> ids;
        for (const TMDBWatchProvider &p : providers)
            ids.append(p.providerId);
        QCOMPARE(ids, (QList<qint64> {4, 2, 3, 5, 1}));
    }

    void certificationsOrderedPerCountry()
    {
        answer(
            R"({"certifications":{"US":[{"certification":"R","order":4},{"certification":"G","order":1},)"
            R"({"certification":"PG","order":2},{"certification":"NR","order":1}],)"
            R"("DE":[{"certification":"12","order":2},{"certification":"0","order":1}]}})");
        const QMap<QString, QList<TMDBCertification>> lists =
            runTask(client->certifications(u"movie"_s));
        QCOMPARE(lists.keys(), (QStringList {u"DE"_s, u"US"_s}));
        QStringList us;
        for (const TMDBCertification &c : lists.value(u"US"_s))
            us.append(c.certification);
        QCOMPARE(us, (QStringList {u"G"_s, u"NR"_s, u"PG"_s, u"R"_s}));
        QCOMPARE(lists.value(u"DE"_s).first().certification, u"0"_s);
    }

    void languagesAndCountriesByEnglishName()
    {
        answer(
            R"([{"iso_639_1":"b","english_name":"breton"},{"iso_639_1":"z","english_name":"Zulu"},)"
            R"({"iso_639_1":"a1","english_name":"Abkhazian"},{"iso_639_1":"a2","english_name":"Abkhazian"}])");
        QStringList codes;
        for (const TMDBLanguage &language : runTask(client->configurationLanguages()))
            codes.append(language.iso6391);
        QCOMPARE(codes, (QStringList {u"a1"_s, u"a2"_s, u"z"_s, u"b"_s}));

        answer(
            R"([{"iso_3166_1":"SE","english_name":"Sweden"},{"iso_3166_1":"AT","english_name":"Austria"}])");
        const QList<TMDBCountry> countries = runTask(client->configurationCountries());
        QCOMPARE(countries.first().iso31661, u"AT"_s);
    }

    // Outside values stay one path segment; one that cannot is refused before anything is sent.
    void outsideSegmentsAreChecked()
    {
        answer(R"({"results":[]})");
        QVERIFY_THROWS_EXCEPTION(TMDBError, runTask(client->watchProviders(u".."_s, u"US"_s)));
        QVERIFY_THROWS_EXCEPTION(TMDBError, runTask(client->episodeGroupDetails(u""_s, u"en"_s)));
        QVERIFY_THROWS_EXCEPTION(TMDBError, runTask(client->find(u".."_s, u"imdb_id"_s)));
        QVERIFY_THROWS_EXCEPTION(TMDBError, runTask(client->externalRatings(u"."_s)));
        QVERIFY_THROWS_EXCEPTION(TMDBError, runTask(client->trending(u"all"_s, u""_s)));
        QVERIFY(server->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTMDBEndpoints)
#include "tst_tmdbendpoints.moc"
