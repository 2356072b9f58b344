#include "core/models/TMDBCoding.h"
#include "core/models/TMDBError.h"
#include "core/models/TMDBPeopleModels.h"
#include "core/models/TMDBSearchModels.h"
#include "core/models/TMDBSeasonModels.h"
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

template<class T>
void decodeAs(const QByteArray &body)
{
    (void)decodeAnswer<T>(body);
}

// Every answer shape the table below can be read as, by name.
using DecodeFunction = void (*)(const QByteArray &);
const QHash<QString, DecodeFunction> &decoders()
{
    static const QHash<QString, DecodeFunction> table {
        {u"moviePage"_s, &decodeAs<TMDBSearchResponse<TMDBMovie>>},
        {u"tvPage"_s, &decodeAs<TMDBSearchResponse<TMDBTVSearchResult>>},
        {u"multiPage"_s, &decodeAs<TMDBSearchResponse<TMDBMultiSearchResult>>},
        {u"trendingPage"_s, &decodeAs<TMDBSearchResponse<TMDBTrendingResult>>},
        {u"genreList"_s, &decodeAs<TMDBGenreList>},
        {u"season"_s, &decodeAs<TMDBSeasonDetails>},
        {u"episodeGroups"_s, &decodeAs<TMDBEpisodeGroupList>},
        {u"collection"_s, &decodeAs<TMDBCollectionDetails>},
        {u"reviewPage"_s, &decodeAs<TMDBSearchResponse<Review>>},
        {u"person"_s, &decodeAs<PersonDetails>},
    };
    return table;
}

} // namespace

class TestTMDBModels : public QObject
{
    Q_OBJECT

private slots:
    // One wrong or missing value anywhere fails the whole answer, and the error says where.
    void strictDecoding_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failurePath"); // empty: the answer decodes

        QTest::newRow("film row without title fails its page")
            << u"moviePage"_s << R"({"results":[{"id":1,"title":"A"},{"id":2}]})"_ba
            << u"results[1].title"_s;
        QTest::newRow("film row with null title fails its page")
            << u"moviePage"_s << R"({"results":[{"id":2,"title":null}]})"_ba
            << u"results[0].title"_s;
        QTest::newRow("text element in genre ids fails the page")
            << u"moviePage"_s << R"({"results":[{"id":2,"title":"A","genre_ids":[28,"12"]}]})"_ba
            << u"results[0].genreIds[1]"_s;
        QTest::newRow("fractional vote count fails the page")
            << u"moviePage"_s << R"({"results":[{"id":2,"title":"A","vote_count":1.5}]})"_ba
            << u"results[0].voteCount"_s;
        QTest::newRow("results as an object fails the page")
            << u"moviePage"_s << R"({"results":{"id":2}})"_ba << u"results"_s;
        QTest::newRow("series row without name fails its page")
            << u"tvPage"_s << R"({"results":[{"id":5}]})"_ba << u"results[0].name"_s;
        QTest::newRow("multi-search row without media type decodes")
            << u"multiPage"_s << R"({"results":[{"id":5}]})"_ba << QString();
        QTest::newRow("trending row without media type fails the page")
            << u"trendingPage"_s << R"({"results":[{"id":5,"media_type":"tv"},{"id":6}]})"_ba
            << u"results[1].mediaType"_s;
        QTest::newRow("trending row with null media type fails the page")
            << u"trendingPage"_s << R"({"results":[{"id":6,"media_type":null}]})"_ba
            << u"results[0].mediaType"_s;
        QTest::newRow("genre list without genres fails")
            << u"genreList"_s << R"({})"_ba << u"genres"_s;
        QTest::newRow("genre without name fails the list")
            << u"genreList"_s << R"({"genres":[{"id":28}]})"_ba << u"genres[0].name"_s;
        QTest::newRow("empty season object decodes") << u"season"_s << R"({})"_ba << QString();
        QTest::newRow("episode with text runtime fails the season")
            << u"season"_s << R"({"episodes":[{"id":1,"runtime":"62"}]})"_ba
            << u"episodes[0].runtime"_s;
        QTest::newRow("group type sent as text fails the list")
            << u"episodeGroups"_s << R"({"results":[{"id":"g","type":"1"}]})"_ba
            << u"results[0].type"_s;
        QTest::newRow("group type sent as number decodes")
            << u"episodeGroups"_s << R"({"results":[{"id":"g","type":1}]})"_ba << QString();
        QTest::newRow("group id sent as number fails the list")
            << u"episodeGroups"_s << R"({"results":[{"id":5,"type":1}]})"_ba << u"results[0].id"_s;
        QTest::newRow("collection without name fails")
            << u"collection"_s << R"({"id":10})"_ba << u"name"_s;
        QTest::newRow("collection without parts decodes")
            << u"collection"_s << R"({"id":10,"name":"C"})"_ba << QString();
        QTest::newRow("review without content fails its page")
            << u"reviewPage"_s << R"({"results":[{"id":"r","author":"a"}]})"_ba
            << u"results[0].content"_s;
        QTest::newRow("person external ids of the wrong type fail")
            << u"person"_s << R"({"id":1,"name":"P","external_ids":{"imdb_id":42}})"_ba
            << u"externalIds.imdbId"_s;
    }

    void strictDecoding()
    {
        QFETCH(QString, shape);
        QFETCH(QByteArray, body);
        QFETCH(QString, failurePath);

        const DecodeFunction decode = decoders().value(shape);
        QVERIFY(decode);
        try {
            decode(body);
            QVERIFY2(failurePath.isEmpty(), "the answer decoded but should have failed");
        } catch (const json::DecodingError &error) {
            QVERIFY2(!failurePath.isEmpty(), error.what());
            QCOMPARE(error.path(), failurePath);
        }
    }

    void searchPage()
    {
        const auto page =
            decodeAnswer<TMDBSearchResponse<TMDBMovie>>(fixture(u"search_movie.json"_s));
        QCOMPARE(page.page, 1);
        QCOMPARE(page.totalPages, 1);
        QVERIFY(page.results);
        QCOMPARE(page.results->size(), 2);

        const TMDBMovie &matrix = page.results->at(0);
        QCOMPARE(matrix.id, 603);
        QCOMPARE(matrix.title, u"The Matrix"_s);
        QCOMPARE(matrix.originalTitle, u"The Matrix"_s);
        QCOMPARE(matrix.releaseDate, u"1999-03-31"_s);
        QCOMPARE(matrix.voteCount, 25843);
        QCOMPARE(matrix.genreIds, (QList<qint64> {28, 878}));
        QCOMPARE(matrix.originalLanguage, u"en"_s);

        // Missing and null optionals are absent; an empty list and an empty date stay present.
        const TMDBMovie &unreleased = page.results->at(1);
        QCOMPARE(unreleased.originalTitle, std::nullopt);
        QCOMPARE(unreleased.posterPath, std::nullopt);
        QCOMPARE(unreleased.genreIds, QList<qint64> {});
        QCOMPARE(unreleased.releaseDate, QString(u""_s));
    }

    void pagePresenceAndKeySpelling()
    {
        const auto noResults = decodeAnswer<TMDBSearchResponse<TMDBMovie>>(R"({"page":2})"_ba);
        QCOMPARE(noResults.results, std::nullopt);
        const auto empty = decodeAnswer<TMDBSearchResponse<TMDBMovie>>(R"({"results":[]})"_ba);
        QCOMPARE(empty.results, QList<TMDBMovie> {});
        // The proxy may already send the member names; both spellings fill the member.
        const auto camel = decodeAnswer<TMDBSearchResponse<TMDBMovie>>(R"({"totalPages":7})"_ba);
        QCOMPARE(camel.totalPages, 7);
        const auto snake = decodeAnswer<TMDBSearchResponse<TMDBMovie>>(R"({"total_pages":7})"_ba);
        QCOMPARE(snake.totalPages, 7);
    }

    void multiSearchAndTrendingRows()
    {
        const auto multi = decodeAnswer<TMDBSearchResponse<TMDBMultiSearchResult>>(
            fixture(u"search_multi.json"_s));
        QCOMPARE(multi.results->size(), 3);
        QCOMPARE(multi.results->at(0).mediaType, u"tv"_s);
        QCOMPARE(multi.results->at(0).firstAirDate, u"2005-03-24"_s);
        QCOMPARE(multi.results->at(1).mediaType, u"person"_s);
        QCOMPARE(multi.results->at(1).name, u"Ricky Gervais"_s);
        QCOMPARE(multi.results->at(2).mediaType, std::nullopt);
        QCOMPARE(multi.results->at(2).title, u"Office Space"_s);

        const auto trending = decodeAnswer<TMDBSearchResponse<TMDBTrendingResult>>(
            fixture(u"trending_all_week.json"_s));
        QCOMPARE(trending.results->size(), 2);
        QCOMPARE(trending.results->at(0).mediaType, u"tv"_s);
        QCOMPARE(trending.results->at(0).originalLanguage, u"ja"_s);
        QCOMPARE(trending.results->at(1).title, u"Dune: Part Two"_s);
        QCOMPARE(trending.totalPages, 500);
    }

    void genresAndAlternativeTitles()
    {
        const auto list = decodeAnswer<TMDBGenreList>(fixture(u"genre_movie_list.json"_s));
        QCOMPARE(list.genres.size(), 3);
        QCOMPARE(list.genres.at(1), (TMDBGenre {16, u"Animation"_s}));
        QCOMPARE(decodeAnswer<TMDBGenreList>(R"({"genres":[]})"_ba).genres, QList<TMDBGenre> {});

        // Equal only when id and name both are; equal genres hash alike.
        QVERIFY((TMDBGenre {16, u"Animation"_s}) != (TMDBGenre {16, u"Animated"_s}));
        QCOMPARE(qHash(TMDBGenre {16, u"Animation"_s}), qHash(TMDBGenre {16, u"Animation"_s}));
        const QSet<TMDBGenre> set {{16, u"Animation"_s}, {16, u"Animation"_s}, {16, u"Anime"_s}};
        QCOMPARE(set.size(), 2);

        const auto titles =
            decodeAnswer<TMDBAlternativeTitles>(fixture(u"tv_alternative_titles.json"_s));
        QCOMPARE(titles.results->size(), 2);
        QCOMPARE(titles.results->at(0).iso31661, u"FR"_s);
        QCOMPARE(titles.results->at(0).type, QString(u""_s));
        QCOMPARE(titles.results->at(1), (AlternativeTitle {std::nullopt, u"GoT"_s, std::nullopt}));
    }

    void firstTmdbId_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<qint64>>("expected");

        QTest::newRow("series when the film list is empty")
            << fixture(u"find_by_imdb.json"_s) << std::optional<qint64>(1399);
        QTest::newRow("films win over series")
            << R"({"movie_results":[{"id":603,"title":"M"}],"tv_results":[{"id":1399,"name":"S"}]})"_ba
            << std::optional<qint64>(603);
        QTest::newRow("neither list")
            << R"({"person_results":[{"id":1}]})"_ba << std::optional<qint64>();
        QTest::newRow("both empty")
            << R"({"movie_results":[],"tv_results":[]})"_ba << std::optional<qint64>();
    }

    void firstTmdbId()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(decodeAnswer<FindByExternalIdResponse>(body).firstTmdbId(), expected);
    }

    void errorTexts()
    {
        const QString generic =
            u"Search is temporarily unavailable. Please try again in a moment."_s;
        QCOMPARE(TMDBError::requestFailed(503, u"Upstream busy"_s).errorDescription(),
                 u"Upstream busy"_s);
        // A blank explanation is kept for the log but the person reads the generic sentence.
        QCOMPARE(TMDBError::requestFailed(503, QString()).errorDescription(), generic);
        QCOMPARE(TMDBError::requestFailed(503, u" \t"_s).errorDescription(), generic);
        QCOMPARE(TMDBError::requestFailed(503, u" \t"_s).detail(), u" \t"_s);
        QCOMPARE(TMDBError::requestFailed(-1).errorDescription(), generic);
        QCOMPARE(TMDBError::requestFailed(-1).statusCode(), -1);
        QCOMPARE(TMDBError::missingApiKey().errorDescription(), u"TMDB API Key is missing."_s);
        QCOMPARE(TMDBError::urlConstructionFailed().errorDescription(),
                 u"Failed to construct a valid URL for the TMDB request."_s);

        try {
            decodeAnswer<TMDBGenreList>(R"({"genres":[{"id":"28","name":"A"}]})"_ba);
            QFAIL("should not decode");
        } catch (const json::DecodingError &decodingError) {
            const TMDBError error = TMDBError::decodingFailed(decodingError);
            QCOMPARE(error.errorDescription(), generic);
            QCOMPARE(error.decodingError()->path(), u"genres[0].id"_s);
            QCOMPARE(error.decodingError()->kind(), json::DecodingError::Kind::typeMismatch);
        }
    }

    void writingUsesMemberNamesAndLeavesAbsentOut()
    {
        const auto page =
            decodeAnswer<TMDBSearchResponse<TMDBMovie>>(fixture(u"search_movie.json"_s));
        const QJsonObject unreleased = toJson(page.results->at(1), {}).toObject();
        QVERIFY(!unreleased.contains(u"posterPath"_s));
        QVERIFY(!unreleased.contains(u"poster_path"_s));
        QVERIFY(!unreleased.contains(u"originalTitle"_s));
        QCOMPARE(unreleased.value(u"originalLanguage"_s).toString(), u"en"_s);
        QVERIFY(!unreleased.contains(u"original_language"_s));

        const auto groups = decodeAnswer<TMDBEpisodeGroupList>(
            R"({"results":[{"id":"g","type":6,"group_count":2}]})"_ba);
        const QJsonObject group = toJson(groups.results->at(0), {}).toObject();
        QCOMPARE(group.keys(), (QStringList {u"groupCount"_s, u"id"_s, u"type"_s}));
    }

    void seasonAndEpisodeGroups()
    {
        const auto season = decodeAnswer<TMDBSeasonDetails>(fixture(u"season_details.json"_s));
        // "_id" keeps its leading underscore through the key conversion and matches nothing.
        QCOMPARE(season.id, 3624);
        QCOMPARE(season.seasonNumber, 1);
        QCOMPARE(season.episodeCount, std::nullopt);
        QCOMPARE(season.episodes->size(), 2);
        const TMDBEpisode &first = season.episodes->at(0);
        QCOMPARE(first.name, u"Winter Is Coming"_s);
        QCOMPARE(first.runtime, 62);
        QCOMPARE(first.showId, 1399);
        QCOMPARE(first.voteAverage, 7.8);
        QCOMPARE(first.order, std::nullopt);
        const TMDBEpisode &second = season.episodes->at(1);
        QCOMPARE(second.runtime, std::nullopt);
        QCOMPARE(second.stillPath, std::nullopt);
        QCOMPARE(second.voteAverage, 8.0);
        QCOMPARE(second.episodeNumber, 2);

        QCOMPARE(decodeAnswer<TMDBSeasonDetails>(R"({"episodes":[]})"_ba).episodes,
                 QList<TMDBEpisode> {});

        const auto details =
            decodeAnswer<TMDBEpisodeGroupDetails>(fixture(u"episode_group_details.json"_s));
        QCOMPARE(details.id, u"5acf93e60e0a26346d0000cd"_s);
        QCOMPARE(details.groups->size(), 2);
        QCOMPARE(details.groups->at(0).order, 1);
        QCOMPARE(details.groups->at(0).episodes->at(1).order, 1);
        QCOMPARE(details.groups->at(1).episodes->at(0).order, std::nullopt);

        const auto camel =
            decodeAnswer<TMDBEpisodeGroupList>(R"({"results":[{"episodeCount":9}]})"_ba);
        QCOMPARE(camel.results->at(0).episodeCount, 9);
    }

    void personAndCredits()
    {
        const auto person = decodeAnswer<PersonDetails>(fixture(u"person_details.json"_s));
        QCOMPARE(person.alsoKnownAs, QList<QString> {});
        QCOMPARE(person.deathday, std::nullopt);
        QCOMPARE(person.placeOfBirth, u"Beirut, Lebanon"_s);
        QVERIFY(person.externalIds);
        QCOMPARE(person.externalIds->imdbId, u"nm0000206"_s);
        QCOMPARE(person.externalIds->facebookId, std::nullopt);
        QCOMPARE(decodeAnswer<PersonDetails>(R"({"id":1,"name":"P"})"_ba).externalIds,
                 std::nullopt);

        const auto credits =
            decodeAnswer<PersonCombinedCredits>(fixture(u"person_combined_credits.json"_s));
        QCOMPARE(credits.id, 6384);
        QCOMPARE(credits.cast->size(), 2);
        QVERIFY(credits.cast->at(0).isMovie());
        QCOMPARE(credits.cast->at(0).year(), u"1999"_s);
        QVERIFY(!credits.cast->at(1).isMovie());
        QCOMPARE(credits.cast->at(1).displayTitle(), u"Swedish Dicks"_s);
        QCOMPARE(credits.cast->at(1).year(), u"2016"_s);

        const auto people =
            decodeAnswer<TMDBSearchResponse<TMDBPersonResult>>(fixture(u"search_person.json"_s));
        const TMDBPersonResult &keanu = people.results->at(0);
        QCOMPARE(keanu.knownForDepartment, u"Acting"_s);
        QCOMPARE(keanu.knownFor->at(0).displayTitle(), u"The Matrix"_s);
        QCOMPARE(keanu.knownFor->at(1).displayTitle(), u"Swedish Dicks"_s);
        QCOMPARE(TMDBPersonResult::KnownForEntry {}.displayTitle(), u"Unknown"_s);

        const auto collection = decodeAnswer<TMDBCollectionDetails>(fixture(u"collection.json"_s));
        QCOMPARE(collection.parts->size(), 2);
        QCOMPARE(collection.parts->at(1).voteAverage, 7.0);
    }

    void creditEntryDerivedValues_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("displayTitle");
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<bool>("isMovie");

        QTest::newRow("title wins over name")
            << R"({"id":1,"title":"T","name":"N","media_type":"movie","release_date":"2019-05-02"})"_ba
            << u"T"_s << std::optional<QString>(u"2019"_s) << true;
        QTest::newRow("air date when no release date")
            << R"({"id":1,"name":"N","media_type":"tv","first_air_date":"2008-01-20"})"_ba << u"N"_s
            << std::optional<QString>(u"2008"_s) << false;
        QTest::newRow("empty release date is an empty year")
            << R"({"id":1,"release_date":"","first_air_date":"2008-01-20"})"_ba << u"Unknown"_s
            << std::optional<QString>(u""_s) << false;
        QTest::newRow("short date is kept whole")
            << R"({"id":1,"release_date":"20","media_type":"Movie"})"_ba << u"Unknown"_s
            << std::optional<QString>(u"20"_s) << false;
        QTest::newRow("no dates") << R"({"id":1})"_ba << u"Unknown"_s << std::optional<QString>()
                                  << false;
    }

    void creditEntryDerivedValues()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, displayTitle);
        QFETCH(std::optional<QString>, year);
        QFETCH(bool, isMovie);
        const auto credit = decodeAnswer<PersonCombinedCredits::CombinedCreditEntry>(entry);
        QCOMPARE(credit.displayTitle(), displayTitle);
        QCOMPARE(credit.year(), year);
        QCOMPARE(credit.isMovie(), isMovie);
    }

    void reviewAbstraction()
    {
        const auto page =
            decodeAnswer<TMDBSearchResponse<Review>>(fixture(u"movie_reviews.json"_s));
        const Review &withDetails = page.results->at(0);
        QCOMPARE(withDetails.reviewId(), u"5cf2f0d1c3a3681b8c0a1b2c"_s);
        QCOMPARE(withDetails.reviewAuthor(), u"janerev"_s);
        QCOMPARE(withDetails.reviewRating(), 9.0);
        QCOMPARE(withDetails.reviewAvatarPath(), u"/avatar.jpg"_s);
        QCOMPARE(withDetails.reviewCreatedAt(), u"2019-06-01T10:00:00.000Z"_s);
        const Review &noRating = page.results->at(1);
        QCOMPARE(noRating.reviewAuthor(), u"anon1"_s);
        QCOMPARE(noRating.reviewRating(), std::nullopt);

        const auto bare = decodeAnswer<Review>(R"({"id":"r","author":"Ann","content":"c"})"_ba);
        QCOMPARE(bare.reviewAuthor(), u"Ann"_s);
        QCOMPARE(bare.reviewRating(), std::nullopt);
        QCOMPARE(bare.reviewAvatarPath(), std::nullopt);
        const auto nameOnly = decodeAnswer<Review>(
            R"({"id":"r","author":"Ann","content":"c","author_details":{"name":"Annie","rating":4}})"_ba);
        QCOMPARE(nameOnly.reviewAuthor(), u"Ann"_s);
        QCOMPARE(nameOnly.reviewRating(), 4.0);
    }
};

QTEST_GUILESS_MAIN(TestTMDBModels)
#include "tst_tmdbmodels.moc"
