#include "core/Json.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using Kind = json::DecodingError::Kind;

// A small record family that exercises the customization points the way model code does.
namespace sample {

enum class MediaKind { Movie, Series };
constexpr auto jsonRawValues(MediaKind)
{
    return std::array {json::RawValue {MediaKind::Movie, u"movie"},
                       json::RawValue {MediaKind::Series, u"series"}};
}

enum class Priority { Low, High };
constexpr auto jsonRawValues(Priority)
{
    return std::array {json::RawValue {Priority::Low, 10}, json::RawValue {Priority::High, 20}};
}

struct Row
{
    qint64 id = 0;
    QString title;
    std::optional<QString> releaseDate;
    MediaKind kind = MediaKind::Movie;
    bool operator==(const Row &) const = default;
};

void fromJson(const json::Value &value, Row &out)
{
    out.id = value.get<qint64>(u"id");
    out.title = value.get<QString>(u"title");
    if (out.title.isEmpty())
        throw value.dataCorrupted(u"title", u"A row needs a title"_s);
    out.releaseDate = value.getIfPresent<QString>(u"releaseDate");
    out.kind = value.get<MediaKind>(u"kind");
}

QJsonValue toJson(const Row &row, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"id", row.id)
        .add(u"title", row.title)
        .add(u"releaseDate", row.releaseDate)
        .add(u"kind", row.kind)
        .object();
}

struct Page
{
    QList<Row> results;
    std::optional<qint64> totalPages;
    bool operator==(const Page &) const = default;
};

void fromJson(const json::Value &value, Page &out)
{
    out.results = value.get<QList<Row>>(u"results");
    out.totalPages = value.get<std::optional<qint64>>(u"totalPages");
}

QJsonValue toJson(const Page &page, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"results", page.results)
        .add(u"totalPages", page.totalPages)
        .object();
}

// Every other supported type, for the round trip.
struct Everything
{
    QUuid id;
    std::optional<QUuid> parentId;
    int season = 0;
    double rating = 0;
    bool watched = false;
    QUrl homepage;
    QDateTime addedAt;
    std::optional<QDateTime> grabbedAt;
    QByteArray thumbnail;
    QStringList genres;
    QMap<QString, int> counts;
    QHash<QString, Priority> priorities;
    QList<std::optional<int>> gaps;
    std::optional<Row> pinned;
    Priority priority = Priority::Low;
    bool operator==(const Everything &) const = default;

    friend void fromJson(const json::Value &value, Everything &out)
    {
        out.id = value.get<QUuid>(u"id");
        out.parentId = value.getIfPresent<QUuid>(u"parentId");
        out.season = value.get<int>(u"season");
        out.rating = value.get<double>(u"rating");
        out.watched = value.get<bool>(u"watched");
        out.homepage = value.get<QUrl>(u"homepage");
        out.addedAt = value.get<QDateTime>(u"addedAt");
        out.grabbedAt = value.getIfPresent<QDateTime>(u"grabbedAt");
        out.thumbnail = value.get<QByteArray>(u"thumbnail");
        out.genres = value.get<QStringList>(u"genres");
        out.counts = value.get<QMap<QString, int>>(u"counts");
        out.priorities = value.get<QHash<QString, Priority>>(u"priorities");
        out.gaps = value.get<QList<std::optional<int>>>(u"gaps");
        out.pinned = value.getIfPresent<Row>(u"pinned");
        out.priority = value.get<Priority>(u"priority");
    }

    friend QJsonValue toJson(const Everything &e, const json::EncodeOptions &options)
    {
        return json::ObjectBuilder(options)
            .add(u"id", e.id)
            .add(u"parentId", e.parentId)
            .add(u"season", e.season)
            .add(u"rating", e.rating)
            .add(u"watched", e.watched)
            .add(u"homepage", e.homepage)
            .add(u"addedAt", e.addedAt)
            .add(u"grabbedAt", e.grabbedAt)
            .add(u"thumbnail", e.thumbnail)
            .add(u"genres", e.genres)
            .add(u"counts", e.counts)
            .add(u"priorities", e.priorities)
            .add(u"gaps", e.gaps)
            .add(u"pinned", e.pinned)
            .add(u"priority", e.priority)
            .object();
    }
};

} // namespace sample

Q_DECLARE_METATYPE(json::DecodingError::Kind)
Q_DECLARE_METATYPE(json::DateStrategy)

namespace {

QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Decodes `{"v": <fragment>}` field "v" as the type named `type`.
void decodeFieldAs(const QString &type, const QByteArray &fragment,
                   const json::DecodeOptions &options = {})
{
    const json::Value value = json::parse("{\"v\":" + fragment + '}', options);
    if (type == u"int")
        value.get<int>(u"v");
    else if (type == u"qint64")
        value.get<qint64>(u"v");
    else if (type == u"bool")
        value.get<bool>(u"v");
    else if (type == u"double")
        value.get<double>(u"v");
    else if (type == u"QString")
        value.get<QString>(u"v");
    else if (type == u"QUuid")
        value.get<QUuid>(u"v");
    else if (type == u"QUrl")
        value.get<QUrl>(u"v");
    else if (type == u"QByteArray")
        value.get<QByteArray>(u"v");
    else if (type == u"QDateTime")
        value.get<QDateTime>(u"v");
    else if (type == u"MediaKind")
        value.get<sample::MediaKind>(u"v");
    else if (type == u"Priority")
        value.get<sample::Priority>(u"v");
    else if (type == u"QStringList")
        value.get<QStringList>(u"v");
    else if (type == u"optional<int>")
        value.get<std::optional<int>>(u"v");
    else
        QFAIL("unknown type in the test table");
}

} // namespace

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void errorKindsAndPaths_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("path");

        QTest::newRow("missing top-level key")
            << QByteArray("{}") << Kind::keyNotFound << u"results"_s;
        QTest::newRow("missing key in second row") << QByteArray(
            R"({"results":[{"id":1,"title":"A","kind":"movie"},{"id":2,"kind":"movie"}]})")
                                                   << Kind::keyNotFound << u"results[1].title"_s;
        QTest::newRow("string where integer")
            << QByteArray(R"({"results":[{"id":"12","title":"A","kind":"movie"}]})")
            << Kind::typeMismatch << u"results[0].id"_s;
        QTest::newRow("object where array")
            << QByteArray(R"({"results":{}})") << Kind::typeMismatch << u"results"_s;
        QTest::newRow("array where record")
            << QByteArray(R"({"results":[[]]})") << Kind::typeMismatch << u"results[0]"_s;
        QTest::newRow("optional of the wrong type")
            << QByteArray(R"({"results":[{"id":1,"title":"A","kind":"movie","releaseDate":5}]})")
            << Kind::typeMismatch << u"results[0].releaseDate"_s;
        QTest::newRow("optional page count of the wrong type")
            << QByteArray(R"({"results":[],"totalPages":"3"})") << Kind::typeMismatch
            << u"totalPages"_s;
        QTest::newRow("null required field")
            << QByteArray(R"({"results":[{"id":1,"title":null,"kind":"movie"}]})")
            << Kind::valueNotFound << u"results[0].title"_s;
        QTest::newRow("null row") << QByteArray(R"({"results":[null]})") << Kind::valueNotFound
                                  << u"results[0]"_s;
        QTest::newRow("null list")
            << QByteArray(R"({"results":null})") << Kind::valueNotFound << u"results"_s;
        QTest::newRow("fraction into integer")
            << QByteArray(R"({"results":[{"id":1.5,"title":"A","kind":"movie"}]})")
            << Kind::dataCorrupted << u"results[0].id"_s;
        QTest::newRow("unknown raw value")
            << QByteArray(R"({"results":[{"id":1,"title":"A","kind":"Movie"}]})")
            << Kind::dataCorrupted << u"results[0].kind"_s;
        QTest::newRow("record's own rule")
            << QByteArray(R"({"results":[{"id":1,"title":"","kind":"movie"}]})")
            << Kind::dataCorrupted << u"results[0].title"_s;
        QTest::newRow("not JSON") << QByteArray(R"({"results":[)") << Kind::dataCorrupted
                                  << QString();
        QTest::newRow("empty body") << QByteArray() << Kind::dataCorrupted << QString();
        QTest::newRow("top level is an array")
            << QByteArray("[]") << Kind::typeMismatch << QString();
    }

    void errorKindsAndPaths()
    {
        QFETCH(QByteArray, json);
        QFETCH(Kind, kind);
        QFETCH(QString, path);
        try {
            json::decode<sample::Page>(json);
            QFAIL("decoding succeeded");
        } catch (const json::DecodingError &error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.path(), path);
            QVERIFY(!error.debugDescription().isEmpty());
            const QString what = QString::fromUtf8(error.what());
            QVERIFY2(what.contains(error.debugDescription()), error.what());
            if (!path.isEmpty())
                QVERIFY2(what.contains(u" at "_s + path + u": "_s), error.what());
        }
    }

    void pathAsList()
    {
        try {
            json::decode<QMap<QString, sample::Page>>(
                R"({"first":{"results":[{"id":1,"title":"A","kind":"movie"},{"id":"x"}]}})");
            QFAIL("decoding succeeded");
        } catch (const json::DecodingError &error) {
            const json::CodingPath expected {
                json::CodingKey::key(u"first"_s), json::CodingKey::key(u"results"_s),
                json::CodingKey::index(1), json::CodingKey::key(u"id"_s)};
            QCOMPARE(error.codingPath(), expected);
            QCOMPARE(error.path(), u"first.results[1].id"_s);
        }
    }

    void strictTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<Kind>("kind");

        QTest::newRow("fraction into int") << u"int"_s << QByteArray("1.5") << Kind::dataCorrupted;
        QTest::newRow("int beyond 32 bits")
            << u"int"_s << QByteArray("2147483648") << Kind::dataCorrupted;
        QTest::newRow("qint64 beyond 64 bits")
            << u"qint64"_s << QByteArray("9223372036854775808") << Kind::dataCorrupted;
        QTest::newRow("huge exponent into qint64")
            << u"qint64"_s << QByteArray("1e300") << Kind::dataCorrupted;
        QTest::newRow("string into int")
            << u"int"_s << QByteArray("\"2019\"") << Kind::typeMismatch;
        QTest::newRow("bool into int") << u"int"_s << QByteArray("true") << Kind::typeMismatch;
        QTest::newRow("number into bool") << u"bool"_s << QByteArray("1") << Kind::typeMismatch;
        QTest::newRow("string into bool")
            << u"bool"_s << QByteArray("\"true\"") << Kind::typeMismatch;
        QTest::newRow("string into double")
            << u"double"_s << QByteArray("\"1.5\"") << Kind::typeMismatch;
        QTest::newRow("number into string")
            << u"QString"_s << QByteArray("5") << Kind::typeMismatch;
        QTest::newRow("null into string")
            << u"QString"_s << QByteArray("null") << Kind::valueNotFound;
        QTest::newRow("object into string list")
            << u"QStringList"_s << QByteArray("{}") << Kind::typeMismatch;
        QTest::newRow("number inside string list")
            << u"QStringList"_s << QByteArray("[\"a\",1]") << Kind::typeMismatch;
        QTest::newRow("wrong type behind an optional")
            << u"optional<int>"_s << QByteArray("\"1\"") << Kind::typeMismatch;
        QTest::newRow("uuid with braces")
            << u"QUuid"_s << QByteArray("\"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}\"")
            << Kind::dataCorrupted;
        QTest::newRow("uuid without dashes")
            << u"QUuid"_s << QByteArray("\"E621E1F8C36C495A93FC0C247A3E6E5F\"")
            << Kind::dataCorrupted;
        QTest::newRow("uuid not hex")
            << u"QUuid"_s << QByteArray("\"G621E1F8-C36C-495A-93FC-0C247A3E6E5F\"")
            << Kind::dataCorrupted;
        QTest::newRow("uuid as number") << u"QUuid"_s << QByteArray("7") << Kind::typeMismatch;
        QTest::newRow("url with a space")
            << u"QUrl"_s << QByteArray("\"http://a b/\"") << Kind::dataCorrupted;
        QTest::newRow("empty url") << u"QUrl"_s << QByteArray("\"\"") << Kind::dataCorrupted;
        QTest::newRow("base64 with a bad character")
            << u"QByteArray"_s << QByteArray("\"aGV*bG8=\"") << Kind::dataCorrupted;
        QTest::newRow("base64 without padding")
            << u"QByteArray"_s << QByteArray("\"aGVsbG8\"") << Kind::dataCorrupted;
        QTest::newRow("string raw value in other case")
            << u"MediaKind"_s << QByteArray("\"Series\"") << Kind::dataCorrupted;
        QTest::newRow("integer raw value unknown")
            << u"Priority"_s << QByteArray("30") << Kind::dataCorrupted;
        QTest::newRow("integer raw value given as string")
            << u"Priority"_s << QByteArray("\"10\"") << Kind::typeMismatch;
    }

    void strictTypes()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, fragment);
        QFETCH(Kind, kind);
        try {
            decodeFieldAs(type, fragment);
            QFAIL("decoding succeeded");
        } catch (const json::DecodingError &error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.codingPath().first(), json::CodingKey::key(u"v"_s));
        }
    }

    void exactValues()
    {
        const json::Value value = json::parse(R"({
            "max": 9223372036854775807, "min": -9223372036854775808, "big": 9007199254740993,
            "whole": 2.0, "exponent": 1e3, "negative": -7, "wholeDouble": 3,
            "lower": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "relative": "images/a.jpg"})");
        QCOMPARE(value.get<qint64>(u"max"), std::numeric_limits<qint64>::max());
        QCOMPARE(value.get<qint64>(u"min"), std::numeric_limits<qint64>::min());
        QCOMPARE(value.get<qint64>(u"big"), Q_INT64_C(9007199254740993));
        QCOMPARE(value.get<int>(u"whole"), 2);
        QCOMPARE(value.get<int>(u"exponent"), 1000);
        QCOMPARE(value.get<int>(u"negative"), -7);
        QCOMPARE(value.get<double>(u"wholeDouble"), 3.0);
        QCOMPARE(value.get<QUuid>(u"lower"),
                 QUuid::fromString(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
        QCOMPARE(value.get<QUrl>(u"relative"), QUrl(u"images/a.jpg"_s));

        // Optional access: absent and null are no value, a present value is read.
        const json::Value optional = json::parse(R"({"a": null, "b": 4})");
        QCOMPARE(optional.getIfPresent<int>(u"a"), std::nullopt);
        QCOMPARE(optional.getIfPresent<int>(u"missing"), std::nullopt);
        QCOMPARE(optional.getIfPresent<int>(u"b"), std::optional<int>(4));
        QVERIFY(optional.contains(u"a"));

        // The tolerant form swallows every failure.
        const json::Value tolerant = json::parse(R"({"year": "2019", "count": 3})");
        QCOMPARE(tolerant.tryGet<int>(u"year"), std::nullopt);
        QCOMPARE(tolerant.tryGet<int>(u"count"), std::optional<int>(3));
        QCOMPARE(tolerant.tryGet<int>(u"missing"), std::nullopt);
        QVERIFY(tolerant.find(u"year")->raw().isString());
    }

    void roundTripKeepsEveryValue()
    {
        sample::Everything original;
        original.id = QUuid::fromString(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
        original.season = -3;
        original.rating = 7.25;
        original.watched = true;
        original.homepage = QUrl(u"https://example.org/a%20b?x=1#top"_s);
        original.addedAt = QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1700000000123), Qt::UTC);
        original.thumbnail = QByteArray("\x00\xff binary", 9);
        original.genres = {u"Drama"_s, u"Comedy"_s};
        original.counts = {{u"snake_key"_s, 1}, {u"camelKey"_s, 2}};
        original.priorities = {{u"a"_s, sample::Priority::High}};
        original.gaps = {1, std::nullopt, 3};
        original.pinned = sample::Row {5, u"Alien"_s, std::nullopt, sample::MediaKind::Series};
        original.priority = sample::Priority::High;

        for (const auto strategy :
             {json::DateStrategy::secondsSince2001, json::DateStrategy::secondsSince1970,
              json::DateStrategy::iso8601WithFractionalSeconds}) {
            const QByteArray bytes = json::encode(original, {.dates = strategy});
            const auto decoded = json::decode<sample::Everything>(bytes, {.dates = strategy});
            QCOMPARE(decoded.addedAt, original.addedAt);
            QVERIFY(decoded == original);
        }

        const QJsonObject written = objectOf(json::encode(original));
        // Absent optionals are left out, never written as null; empty lists are still written.
        QVERIFY(!written.contains(u"parentId"));
        QVERIFY(!written.contains(u"grabbedAt"));
        QVERIFY(!written.value(u"pinned").toObject().contains(u"releaseDate"));
        QCOMPARE(written.value(u"id").toString(), u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s);
        QCOMPARE(written.value(u"priority").toInteger(), 20);
        QCOMPARE(written.value(u"pinned").toObject().value(u"kind").toString(), u"series"_s);
        QCOMPARE(written.value(u"thumbnail").toString(),
                 QString::fromLatin1(original.thumbnail.toBase64()));
        QCOMPARE(written.value(u"gaps").toArray().at(1), QJsonValue(QJsonValue::Null));

        sample::Everything empty = original;
        empty.genres.clear();
        QCOMPARE(objectOf(json::encode(empty)).value(u"genres"), QJsonValue(QJsonArray()));
    }

    void nonFiniteNumbersAreNotWritten()
    {
        QVERIFY_THROWS_EXCEPTION(json::EncodingError,
                                 json::encode(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(json::EncodingError, json::encode(QDateTime()));
        QVERIFY_THROWS_EXCEPTION(json::EncodingError,
                                 json::encode(static_cast<sample::MediaKind>(9)));
    }

    void loneValuesAtTopLevel()
    {
        QCOMPARE(json::decode<int>(" 42 "), 42);
        QCOMPARE(json::decode<QString>("\"text\""), u"text"_s);
        QCOMPARE(json::encode(u"text"_s), QByteArray("\"text\""));
        QCOMPARE(json::encode(QList<int> {1, 2}), QByteArray("[1,2]"));
        QVERIFY_THROWS_EXCEPTION(json::DecodingError, json::decode<int>("1,2"));
        QVERIFY_THROWS_EXCEPTION(json::DecodingError, json::decode<int>("1 2"));
    }

    void rawValueTables()
    {
        QCOMPARE(json::rawValue(sample::MediaKind::Series), u"series"_s);
        QCOMPARE(json::rawValue(sample::Priority::High), 20);
        QCOMPARE(json::fromRawValue<sample::MediaKind>(u"movie"), sample::MediaKind::Movie);
        QCOMPARE(json::fromRawValue<sample::MediaKind>(u"Movie"), std::nullopt);
        QCOMPARE(json::fromRawValue<sample::Priority>(10), sample::Priority::Low);
    }

    void fromSnakeCase_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << u"job_id"_s << u"jobId"_s;
        QTest::newRow("digits") << u"iso_3166_1"_s << u"iso31661"_s;
        QTest::newRow("capitals are lowered") << u"IMAGE_URL"_s << u"imageUrl"_s;
        QTest::newRow("mixed case pieces") << u"poster_PATH_Small"_s << u"posterPathSmall"_s;
        QTest::newRow("single piece kept as is") << u"URL"_s << u"URL"_s;
        QTest::newRow("camelCase kept as is") << u"jobId"_s << u"jobId"_s;
        QTest::newRow("leading underscore") << u"_private_key"_s << u"_privateKey"_s;
        QTest::newRow("trailing underscores") << u"last_key__"_s << u"lastKey__"_s;
        QTest::newRow("both ends") << u"__both_ends_"_s << u"__bothEnds_"_s;
        QTest::newRow("single piece with underscores around") << u"_Id_"_s << u"_Id_"_s;
        QTest::newRow("empty pieces dropped") << u"a__b"_s << u"aB"_s;
        QTest::newRow("only underscores") << u"___"_s << u"___"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void fromSnakeCase()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(json::convertFromSnakeCase(key), expected);
    }

    void toSnakeCase_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << u"jobId"_s << u"job_id"_s;
        QTest::newRow("capital run in the middle") << u"myURLProperty"_s << u"my_url_property"_s;
        QTest::newRow("capital run at the end") << u"imdbID"_s << u"imdb_id"_s;
        QTest::newRow("three words") << u"tmdbEpisodeTag"_s << u"tmdb_episode_tag"_s;
        QTest::newRow("digits stay in their word") << u"iso31661"_s << u"iso31661"_s;
        QTest::newRow("one word") << u"id"_s << u"id"_s;
        QTest::newRow("already snake") << u"job_id"_s << u"job_id"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void toSnakeCase()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(json::convertToSnakeCase(key), expected);
    }

    void snakeCaseDecoding()
    {
        const json::DecodeOptions snake {.keys = json::KeyDecoding::convertFromSnakeCase};
        // Keys are converted before matching: both forms fill the field.
        QCOMPARE(json::parse(R"({"total_pages": 3})", snake).get<qint64>(u"totalPages"), 3);
        QCOMPARE(json::parse(R"({"totalPages": 4})", snake).get<qint64>(u"totalPages"), 4);
        // Two keys that convert alike: the choice is fixed, the key that sorts first wins.
        QCOMPARE(
            json::parse(R"({"total_pages": 3, "totalPages": 4})", snake).get<qint64>(u"totalPages"),
            4);
        // Without the conversion the snake form is not found.
        QCOMPARE(json::parse(R"({"total_pages": 3})").getIfPresent<qint64>(u"totalPages"),
                 std::nullopt);

        // Nested records are converted too; map keys are data and stay as written.
        const auto page = json::decode<sample::Page>(
            R"({"results":[{"id":1,"title":"A","kind":"movie","release_date":"2019-05-01"}],"total_pages":2})",
            snake);
        QCOMPARE(page.results.first().releaseDate, u"2019-05-01"_s);
        QCOMPARE(page.totalPages, 2);
        const auto map =
            json::parse(R"({"counts":{"snake_key":1}})", snake).get<QMap<QString, int>>(u"counts");
        QCOMPARE(map.keys(), QStringList {u"snake_key"_s});

        // A missing key is reported under the field name, with the wire form it was looked for in.
        try {
            json::decode<sample::Page>(R"({"results":[{"id":1,"kind":"movie"}]})", snake);
            QFAIL("decoding succeeded");
        } catch (const json::DecodingError &error) {
            QCOMPARE(error.kind(), Kind::keyNotFound);
            QCOMPARE(error.path(), u"results[0].title"_s);
        }
        try {
            json::parse(R"({})", snake).get<qint64>(u"totalPages");
            QFAIL("decoding succeeded");
        } catch (const json::DecodingError &error) {
            QVERIFY2(error.debugDescription().contains(u"total_pages"_s), error.what());
        }
    }

    void snakeCaseEncoding()
    {
        const sample::Page page {{sample::Row {1, u"A"_s, u"2019"_s, sample::MediaKind::Movie}}, 7};
        const QJsonObject snake =
            objectOf(json::encode(page, {.keys = json::KeyEncoding::convertToSnakeCase}));
        QCOMPARE(snake.value(u"total_pages").toInteger(), 7);
        QCOMPARE(
            snake.value(u"results").toArray().first().toObject().value(u"release_date").toString(),
            u"2019"_s);
        QVERIFY(!snake.contains(u"totalPages"));
        // The default writes the field names unchanged.
        QVERIFY(objectOf(json::encode(page)).contains(u"totalPages"));

        // Map keys are data: never converted.
        const QMap<QString, int> counts {{u"camelKey"_s, 1}};
        QCOMPARE(json::encode(counts, {.keys = json::KeyEncoding::convertToSnakeCase}),
                 QByteArray(R"({"camelKey":1})"));
    }

    void readingDates_data()
    {
        QTest::addColumn<json::DateStrategy>("strategy");
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<QDateTime>("expected");
        using S = json::DateStrategy;
        QTest::newRow("2001 reference itself")
            << S::secondsSince2001 << QByteArray("0") << utc("2001-01-01T00:00:00Z");
        QTest::newRow("2001 with fraction")
            << S::secondsSince2001 << QByteArray("757382400.5") << utc("2025-01-01T00:00:00.500Z");
        QTest::newRow("2001 before the reference")
            << S::secondsSince2001 << QByteArray("-978307200") << utc("1970-01-01T00:00:00Z");
        QTest::newRow("1970 with fraction") << S::secondsSince1970 << QByteArray("1735689600.25")
                                            << utc("2025-01-01T00:00:00.250Z");
        QTest::newRow("iso whole seconds")
            << S::iso8601 << QByteArray("\"2024-03-01T09:30:00Z\"") << utc("2024-03-01T09:30:00Z");
        QTest::newRow("iso with offset")
            << S::iso8601 << QByteArray("\"2024-03-01T10:30:00+01:00\"")
            << utc("2024-03-01T09:30:00Z");
        QTest::newRow("iso fraction of seven digits")
            << S::iso8601WithFractionalSeconds << QByteArray("\"2024-03-01T09:30:00.1234567Z\"")
            << utc("2024-03-01T09:30:00.123Z");
        QTest::newRow("iso fraction of one digit")
            << S::iso8601WithFractionalSeconds << QByteArray("\"2024-03-01T09:30:00.5-02:00\"")
            << utc("2024-03-01T11:30:00.500Z");
    }

    void readingDates()
    {
        QFETCH(json::DateStrategy, strategy);
        QFETCH(QByteArray, fragment);
        QFETCH(QDateTime, expected);
        QCOMPARE(json::decode<QDateTime>(fragment, {.dates = strategy}), expected);
    }

    void writingDates_data()
    {
        QTest::addColumn<json::DateStrategy>("strategy");
        QTest::addColumn<QByteArray>("expected");
        using S = json::DateStrategy;
        QTest::newRow("2001") << S::secondsSince2001 << QByteArray("757382400.5");
        QTest::newRow("1970") << S::secondsSince1970 << QByteArray("1735689600.5");
        QTest::newRow("iso") << S::iso8601 << QByteArray("\"2025-01-01T00:00:00Z\"");
        QTest::newRow("iso with fraction")
            << S::iso8601WithFractionalSeconds << QByteArray("\"2025-01-01T00:00:00.500Z\"");
    }

    void writingDates()
    {
        QFETCH(json::DateStrategy, strategy);
        QFETCH(QByteArray, expected);
        // A local time is written as the same instant.
        const QDateTime date = utc("2025-01-01T00:00:00.500Z").toOffsetFromUtc(3600);
        QCOMPARE(json::encode(date, {.dates = strategy}), expected);
    }

    void rejectedDates_data()
    {
        QTest::addColumn<json::DateStrategy>("strategy");
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<Kind>("kind");
        using S = json::DateStrategy;
        QTest::newRow("text under 2001")
            << S::secondsSince2001 << QByteArray("\"0\"") << Kind::typeMismatch;
        QTest::newRow("far beyond any calendar")
            << S::secondsSince2001 << QByteArray("1e300") << Kind::dataCorrupted;
        QTest::newRow("number under iso") << S::iso8601 << QByteArray("0") << Kind::typeMismatch;
        QTest::newRow("iso fraction not expected")
            << S::iso8601 << QByteArray("\"2024-03-01T09:30:00.5Z\"") << Kind::dataCorrupted;
        QTest::newRow("iso fraction missing")
            << S::iso8601WithFractionalSeconds << QByteArray("\"2024-03-01T09:30:00Z\"")
            << Kind::dataCorrupted;
        QTest::newRow("iso without zone")
            << S::iso8601 << QByteArray("\"2024-03-01T09:30:00\"") << Kind::dataCorrupted;
        QTest::newRow("iso date only")
            << S::iso8601 << QByteArray("\"2024-03-01\"") << Kind::dataCorrupted;
        QTest::newRow("iso day that does not exist")
            << S::iso8601 << QByteArray("\"2023-02-29T09:30:00Z\"") << Kind::dataCorrupted;
        QTest::newRow("iso trailing text")
            << S::iso8601 << QByteArray("\"2024-03-01T09:30:00Zx\"") << Kind::dataCorrupted;
    }

    void rejectedDates()
    {
        QFETCH(json::DateStrategy, strategy);
        QFETCH(QByteArray, fragment);
        QFETCH(Kind, kind);
        try {
            decodeFieldAs(u"QDateTime"_s, fragment, {.dates = strategy});
            QFAIL("decoding succeeded");
        } catch (const json::DecodingError &error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.path(), u"v"_s);
        }
    }

    void uuidCase()
    {
        const QUuid id = QUuid::fromString(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
        QCOMPARE(json::encode(id), QByteArray("\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\""));
        QCOMPARE(json::decode<QUuid>("\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\""), id);
        QCOMPARE(json::decode<QUuid>("\"E621e1f8-C36C-495a-93FC-0c247a3e6e5f\""), id);
        QCOMPARE(json::decode<QUuid>("\"00000000-0000-0000-0000-000000000000\""), QUuid());
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
