#include "core/models/TMDBCoding.h"
#include "core/models/TMDBDetails.h"
#include "support/Fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kivora;
using namespace kivora::TMDB;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray fixture(const QString &name)
{
    return test::loadFixture(u"core/tmdb/"_s + name);
}

// A series answer with only what the anime rule reads, written as TMDB sends it.
TMDBTVDetails series(const QByteArray &members)
{
    return decodeAnswer<TMDBTVDetails>(R"({"id":1,"name":"S")"_ba
                                       + (members.isEmpty() ? ""_ba : ","_ba + members) + "}"_ba);
}

} // namespace

class TestTMDBDetails : public QObject
{
    Q_OBJECT

private slots:
    void movieDetailsFromTheProxy()
    {
        const auto movie = decodeAnswer<TMDBMovieDetails>(fixture(u"movie_details.json"_s));
        QCOMPARE(movie.id, 603);
        QCOMPARE(movie.title, u"The Matrix"_s);
        QCOMPARE(movie.imdbId, u"tt0133093"_s);
        QCOMPARE(movie.runtime, 136);
        QCOMPARE(movie.voteAverage, 8.2);
        QCOMPARE(movie.genres->size(), 2);
        QCOMPARE(movie.genres->at(1).name, u"Science Fiction"_s);
        QCOMPARE(movie.keywords->keywords->size(), 2);
        QCOMPARE(movie.keywords->keywords->at(0).name, u"artificial intelligence"_s);
        QCOMPARE(movie.productionCountries->at(0).iso31661, u"US"_s);
        QCOMPARE(movie.belongsToCollection->id, 2344);
        const auto &us = movie.releaseDates->results->at(0);
        QCOMPARE(us.iso31661, u"US"_s);
        QCOMPARE(us.releaseDates->at(0).certification, u"R"_s);
        QCOMPARE(movie.releaseDates->results->at(1).releaseDates->at(0).certification,
                 QString(u""_s));
        QCOMPARE(movie.videos->results->at(0).site, u"YouTube"_s);
        QCOMPARE(movie.videos->results->at(0).key, u"vKQi3bBA1y8"_s);
        QCOMPARE(movie.credits->cast->at(0).character, u"Neo"_s);
        // Two jobs of one person on one title carry the same identity.
        QCOMPARE(movie.credits->crew->at(0).id, movie.credits->crew->at(1).id);
        QCOMPARE(movie.credits->crew->at(1).job, u"Writer"_s);
        QVERIFY(movie.kivoRatings);
        QCOMPARE(movie.kivoRatings->imdb, 8.7);
        QCOMPARE(movie.kivoRatings->imdbVotes, 2100000.0);
        QCOMPARE(movie.kivoRatings->rottenTomatoes, 83.0);
        QCOMPARE(movie.kivoRatings->metacritic, std::nullopt);
    }

    void seriesDetailsFromTheProxy()
    {
        const auto tv = decodeAnswer<TMDBTVDetails>(fixture(u"tv_details.json"_s));
        QCOMPARE(tv.name, u"Attack on Titan"_s);
        QCOMPARE(tv.originCountry, QList<QString> {u"JP"_s});
        QCOMPARE(tv.networks->at(1).name, u"NHK G"_s);
        QCOMPARE(tv.networks->at(1).originCountry, u"JP"_s);
        QCOMPARE(tv.productionCompanies->at(0).originCountry, u"JP"_s);
        QCOMPARE(tv.seasons->size(), 3);
        QCOMPARE(tv.seasons->at(0).seasonNumber, 0);
        QCOMPARE(tv.seasons->at(2).seasonNumber, std::nullopt);
        QCOMPARE(tv.seasons->at(2).airDate, std::nullopt);
        QCOMPARE(tv.episodeGroups->results->size(), 2);
        QCOMPARE(tv.episodeGroups->results->at(0).type, 6);
        QCOMPARE(tv.episodeGroups->results->at(1).name, std::nullopt);
        QCOMPARE(tv.videos->results, QList<VideoResult> {});
        QCOMPARE(tv.externalIds->tvdbId, 267440);
        QCOMPARE(tv.externalIds->freebaseId, std::nullopt);
        QCOMPARE(tv.externalIds->tvrageId, std::nullopt);
        QCOMPARE(tv.externalIds->instagramId, u"shingeki_official"_s);
        QCOMPARE(tv.kivoRatings, std::nullopt);
        QVERIFY(tv.isAnime());
    }

    // The detail cache writes the records under their member names and reads them back without
    // key conversion; what comes back must equal what was written.
    void cacheRoundTrip()
    {
        const auto movie = decodeAnswer<TMDBMovieDetails>(fixture(u"movie_details.json"_s));
        const QByteArray movieCopy = encodeForCache(movie);
        const QJsonObject movieObject = QJsonDocument::fromJson(movieCopy).object();
        QVERIFY(movieObject.contains(u"kivoRatings"_s));
        QVERIFY(!movieObject.contains(u"kivo_ratings"_s));
        QVERIFY(movieObject.value(u"releaseDates"_s).toObject().contains(u"results"_s));
        QVERIFY(!movieObject.value(u"kivoRatings"_s).toObject().contains(u"metacritic"_s));
        QCOMPARE(decodeCached<TMDBMovieDetails>(movieCopy), movie);

        const auto tv = decodeAnswer<TMDBTVDetails>(fixture(u"tv_details.json"_s));
        const QByteArray tvCopy = encodeForCache(tv);
        QVERIFY(QJsonDocument::fromJson(tvCopy).object().contains(u"episodeGroups"_s));
        QCOMPARE(decodeCached<TMDBTVDetails>(tvCopy), tv);
    }

    // The cache's reader does no conversion: a snake_case copy would lose its compound members,
    // which is why network answers must never be read with it.
    void cacheReaderDoesNotConvertKeys()
    {
        const auto raw = decodeCached<TMDBMovieDetails>(fixture(u"movie_details.json"_s));
        QCOMPARE(raw.title, u"The Matrix"_s);
        QCOMPARE(raw.originalTitle, std::nullopt);
        QCOMPARE(raw.kivoRatings, std::nullopt);
    }

    void externalRatings()
    {
        QCOMPARE(decodeAnswer<ExternalRatings>("{}"), ExternalRatings {});
        const auto both =
            decodeAnswer<ExternalRatings>(R"({"imdb_votes":10,"rottenTomatoes":91.5})"_ba);
        QCOMPARE(both.imdbVotes, 10.0);
        QCOMPARE(both.rottenTomatoes, 91.5);

        ExternalRatings imdbOnly;
        imdbOnly.imdb = 7.5;
        const QByteArray written = encodeForCache(imdbOnly);
        QCOMPARE(QJsonDocument::fromJson(written).object().keys(), QStringList {u"imdb"_s});
        QCOMPARE(decodeCached<ExternalRatings>(written), imdbOnly);

        ExternalRatings zero;
        zero.metacritic = 0;
        QVERIFY(zero != ExternalRatings {});
        QVERIFY(qHash(zero) != qHash(ExternalRatings {}));
    }

    void strictDecoding_data()
    {
        QTest::addColumn<bool>("isMovie");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failurePath");

        QTest::newRow("series without name") << false << R"({"id":1})"_ba << u"name"_s;
        QTest::newRow("network country sent as a list")
            << false
            << R"({"id":1,"name":"S","networks":[{"name":"MBS","origin_country":["JP"]}]})"_ba
            << u"networks[0].originCountry"_s;
        QTest::newRow("series country sent as one text")
            << false << R"({"id":1,"name":"S","origin_country":"JP"})"_ba << u"originCountry"_s;
        QTest::newRow("video without key fails the details")
            << true
            << R"({"id":1,"title":"M","videos":{"results":[{"id":"v","name":"T","site":"YouTube","type":"Trailer"}]}})"_ba
            << u"videos.results[0].key"_s;
        QTest::newRow("cast entry without name fails the details")
            << false << R"({"id":1,"name":"S","credits":{"cast":[{"id":5}]}})"_ba
            << u"credits.cast[0].name"_s;
        QTest::newRow("ratings of the wrong type fail the details")
            << true << R"({"id":1,"title":"M","kivo_ratings":{"imdb":"8.7"}})"_ba
            << u"kivoRatings.imdb"_s;
        QTest::newRow("fractional runtime fails the details")
            << true << R"({"id":1,"title":"M","runtime":136.5})"_ba << u"runtime"_s;
        QTest::newRow("film genre ids are not read")
            << true << R"({"id":1,"title":"M","genres":[{"id":"not a number","name":"Action"}]})"_ba
            << QString();
    }

    void strictDecoding()
    {
        QFETCH(bool, isMovie);
        QFETCH(QByteArray, body);
        QFETCH(QString, failurePath);
        try {
            if (isMovie)
                (void)decodeAnswer<TMDBMovieDetails>(body);
            else
                (void)decodeAnswer<TMDBTVDetails>(body);
            QVERIFY2(failurePath.isEmpty(), "the answer decoded but should have failed");
        } catch (const json::DecodingError &error) {
            QVERIFY2(!failurePath.isEmpty(), error.what());
            QCOMPARE(error.path(), failurePath);
        }
    }

    void isAnime_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<bool>("anime");

        const QByteArray animation = R"("genres":[{"id":16,"name":"Animation"}])"_ba;
        QTest::newRow("animation from Japan")
            << R"("genres":[{"name":"Animation"},{"name":"Comedy"}],"origin_country":["JP"])"_ba
            << true;
        QTest::newRow("anime without animation is not anime")
            << R"("genres":[{"name":"Anime"}],"origin_country":["JP"])"_ba << false;
        QTest::newRow("animation and anime, any country")
            << R"("genres":[{"name":"Animation"},{"name":"Anime"}],"origin_country":["US"])"_ba
            << true;
        QTest::newRow("genre case does not matter")
            << R"("genres":[{"name":"ANIMATION"}],"origin_country":["kr"])"_ba << true;
        QTest::newRow("genre without a name is skipped")
            << R"("genres":[{"id":16},{"name":"Animation"}],"origin_country":["CN"])"_ba << true;
        QTest::newRow("Japan and the US, nothing else")
            << animation + R"(,"origin_country":["JP","US"])"_ba << false;
        QTest::newRow("no country, Korean language")
            << animation + R"(,"original_language":"ko")"_ba << true;
        QTest::newRow("a country makes the language irrelevant")
            << animation + R"(,"origin_country":["US"],"original_language":"ja")"_ba << false;
        QTest::newRow("anime network")
            << animation + R"(,"origin_country":["US"],"networks":[{"name":"Crunchyroll"}])"_ba
            << true;
        QTest::newRow("anime network as part of a name")
            << animation + R"(,"origin_country":["US"],"networks":[{"name":"Tokyo MX2"}])"_ba
            << true;
        QTest::newRow("Japanese broadcaster name outside Japan") << animation
                + R"(,"origin_country":["US"],"networks":[{"name":"TBS","origin_country":"US"}])"_ba
                                                                 << false;
        QTest::newRow("Japanese broadcaster with a Japanese network") << animation
                + R"(,"origin_country":["US"],"networks":[{"name":"TBS","origin_country":"JP"},{"name":"Other","origin_country":"US"}])"_ba
                                                                      << true;
        QTest::newRow("Japanese company, no country, no language")
            << animation + R"(,"production_companies":[{"name":"MAPPA","origin_country":"JP"}])"_ba
            << true;
        QTest::newRow("Japanese company, English language") << animation
                + R"(,"original_language":"en","production_companies":[{"origin_country":"JP"}])"_ba
                                                            << false;
        QTest::newRow("Japanese company, a country named") << animation
                + R"(,"origin_country":["FR"],"production_companies":[{"origin_country":"JP"}])"_ba
                                                           << false;
        QTest::newRow("plain animation") << animation << false;
        QTest::newRow("no genres") << R"("origin_country":["JP"])"_ba << false;
        QTest::newRow("nothing at all") << QByteArray() << false;
    }

    void isAnime()
    {
        QFETCH(QByteArray, members);
        QFETCH(bool, anime);
        QCOMPARE(series(members).isAnime(), anime);
    }
};

QTEST_GUILESS_MAIN(TestTMDBDetails)
#include "tst_tmdbdetails.moc"
