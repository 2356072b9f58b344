#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "tmdb/TMDBClient.h"

#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

class TestTMDBClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ServerRetry> retry;
    std::unique_ptr<TMDBClient> client;

    void makeClient(const QUrl &base)
    {
        client = std::make_unique<TMDBClient>(base, u"2.4"_s, *tokens, *retry, *clock);
    }

    QUrl detailUrl(int id) const { return client->makeURL(u"/v1/renamer/tmdb/movie/%1"_s.arg(id)); }

private slots:
    void init()
    {
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<ScriptedTokenSource>();
        clock = std::make_unique<platform::ManualClock>();
        const QUrl base(u"https://api.example.test"_s);
        retry = std::make_unique<ServerRetry>(*tokens, *network, base, *clock);
        makeClient(base);
    }

    void cleanup()
    {
        client.reset();
        retry.reset();
    }

    // The endpoint path replaces whatever path the base address has; the query appears only with
    // items, in their order, each name and value encoded in full.
    void makeURLReplacesThePath()
    {
        makeClient(QUrl(u"https://api.example.test:8443/base/path?x=1"_s));
        QCOMPARE(client->makeURL(u"/v1/renamer/tmdb/search/movie"_s).toString(),
                 u"https://api.example.test:8443/v1/renamer/tmdb/search/movie"_s);
        const QUrl withQuery =
            client->makeURL(u"/v1/renamer/tmdb/search/movie"_s,
                            {{u"query"_s, u"Fast & Furious+ 7=x"_s}, {u"language"_s, u"en-US"_s}});
        QCOMPARE(withQuery.query(QUrl::FullyEncoded),
                 u"query=Fast%20%26%20Furious%2B%207%3Dx&language=en-US"_s);
        QVERIFY_THROWS_EXCEPTION(TMDBError, client->makeURL(u"no-leading-slash"_s));
    }

    void pathSegment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // null: refused
        QTest::newRow("id") << u"1399"_s << u"1399"_s;
        QTest::newRow("slash stays inside") << u"tv/1"_s << u"tv%2F1"_s;
        QTest::newRow("query mark") << u"a?b"_s << u"a%3Fb"_s;
        QTest::newRow("empty") << u""_s << QString();
        QTest::newRow("dot") << u"."_s << QString();
        QTest::newRow("dot dot") << u".."_s << QString();
    }

    void pathSegment()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        if (expected.isNull()) {
            try {
                TMDBClient::pathSegment(value);
                QFAIL("should be refused");
            } catch (const TMDBError &error) {
                QCOMPARE(error.errorCase(), TMDBError::Case::urlConstructionFailed);
            }
            return;
        }
        const QString segment = TMDBClient::pathSegment(value);
        QCOMPARE(segment, expected);
        const QUrl url = client->makeURL(u"/v1/renamer/tmdb/tv/"_s + segment);
        QCOMPARE(url.path(QUrl::FullyEncoded), u"/v1/renamer/tmdb/tv/"_s + expected);
    }

    void authorizedRequestHeaders()
    {
        const QUrl url = detailUrl(27205);
        tokens->token = u"tok"_s;
        const platform::HttpRequest first = runTask(client->authorizedRequest(url));
        QCOMPARE(first.method, "GET");
        QCOMPARE(first.headers.value("Authorization"), "Bearer tok");
        QCOMPARE(first.headers.value("Accept"), "application/json");
        QCOMPARE(first.headers.value("User-Agent"), "KivoAI/2.4");
        const QByteArray trace = first.headers.value("X-Trace-Id");
        QCOMPARE(trace, trace.toUpper());
        QVERIFY(!QUuid::fromString(QLatin1String(trace)).isNull());

        tokens->token.reset();
        const platform::HttpRequest second = runTask(client->authorizedRequest(url));
        QVERIFY(!second.headers.contains("Authorization"));
        QCOMPARE(second.headers.value("User-Agent"), "KivoAI/2.4");
        QVERIFY(second.headers.value("X-Trace-Id") != trace);
    }

    void errorBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ban");
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::newRow("ban") << R"({"detail":"Forbidden"})"_ba << true
                             << std::optional(u"Forbidden"_s);
        QTest::newRow("lower case")
            << R"({"detail":"forbidden"})"_ba << false << std::optional(u"forbidden"_s);
        QTest::newRow("second key")
            << R"({"detail":"Forbidden","x":1})"_ba << false << std::optional(u"Forbidden"_s);
        QTest::newRow("array") << R"(["Forbidden"])"_ba << false << std::optional<QString>();
        QTest::newRow("plain text") << "Forbidden"_ba << false << std::optional<QString>();
        QTest::newRow("number detail") << R"({"detail":5})"_ba << false << std::optional<QString>();
        QTest::newRow("null detail")
            << R"({"detail":null})"_ba << false << std::optional<QString>();
        QTest::newRow("empty detail") << R"({"detail":""})"_ba << false << std::optional(QString());
    }

    void errorBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ban);
        QFETCH(std::optional<QString>, detail);
        QCOMPARE(TMDBClient::isServerBan(body), ban);
        QCOMPARE(TMDBClient::errorDetail(body), detail);
    }

    void cacheablePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cacheable");
        QTest::newRow("series") << u"/v1/renamer/tmdb/tv/1399"_s << true;
        QTest::newRow("film") << u"/v1/renamer/tmdb/movie/27205"_s << true;
        QTest::newRow("season") << u"/v1/renamer/tmdb/tv/1399/season/2"_s << true;
        QTest::newRow("external ids") << u"/v1/renamer/tmdb/tv/1399/external_ids"_s << true;
        QTest::newRow("alternative titles")
            << u"/v1/renamer/tmdb/tv/1399/alternative_titles"_s << true;
        QTest::newRow("episode") << u"/v1/renamer/tmdb/tv/1399/season/2/episode/3"_s << false;
        QTest::newRow("now playing") << u"/v1/renamer/tmdb/movie/now_playing"_s << false;
        QTest::newRow("search") << u"/v1/renamer/tmdb/search/movie"_s << false;
        QTest::newRow("episode groups") << u"/v1/renamer/tmdb/tv/1399/episode_groups"_s << false;
    }

    void cacheablePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, cacheable);
        QCOMPARE(TMDBClient::isCacheablePath(path), cacheable);
        const QUrl url = client->makeURL(path, {{u"language"_s, u"en-US"_s}});
        client->storeBody("{}", url);
        QCOMPARE(client->cachedBody(url).has_value(), cacheable);
    }

    // Fresh for just under five minutes on the monotonic clock; the stale entry is dropped when
    // read. Another query is another entry.
    void cacheLifetime()
    {
        const QUrl url = detailUrl(1);
        client->storeBody("one", url);
        clock->advance(299s);
        QCOMPARE(client->cachedBody(url), std::optional("one"_ba));
        QCOMPARE(client->cachedBody(client->makeURL(url.path(), {{u"kivo_ratings"_s, u"1"_s}})),
                 std::nullopt);
        // A wall clock set back changes nothing.
        clock->setNow(clock->now().addYears(-1));
        clock->advance(1s);
        QCOMPARE(client->cachedBody(url), std::nullopt);
        QCOMPARE(client->cachedBodyCount(), 0);
    }

    // The 301st entry sends the oldest quarter of the 301 away; the newest stays.
    void cacheEvictsTheOldestQuarter()
    {
        for (int id = 1; id <= 300; ++id) {
            client->storeBody(QByteArray::number(id), detailUrl(id));
            if (id == 150)
                clock->advance(1s); // the first 150 are older, and among them storage order counts
        }
        QCOMPARE(client->cachedBodyCount(), 300);
        client->storeBody("301", detailUrl(301));
        QCOMPARE(client->cachedBodyCount(), 226);
        QCOMPARE(client->cachedBody(detailUrl(75)), std::nullopt);
        QCOMPARE(client->cachedBody(detailUrl(76)), std::optional("76"_ba));
        QCOMPARE(client->cachedBody(detailUrl(301)), std::optional("301"_ba));
    }

    void preferredLogo_data()
    {
        QTest::addColumn<QList<Image>>("logos");
        QTest::addColumn<QString>("expected"); // file path; empty for none

        const auto logo = [](const QString &path, std::optional<QString> language,
                             std::optional<double> votes) {
            return Image {path, std::move(language), votes};
        };
        QTest::newRow("no logos") << QList<Image> {} << QString();
        QTest::newRow("only vector logos")
            << QList {logo(u"/a.svg"_s, u"en"_s, 9), logo(u"/b.SVG"_s, u"en"_s, 9)} << QString();
        QTest::newRow("vector logo skipped whatever its rating")
            << QList {logo(u"/a.svg"_s, u"en"_s, 9), logo(u"/b.png"_s, u"en"_s, 1)} << u"/b.png"_s;
        QTest::newRow("English preferred over a higher rating")
            << QList {logo(u"/fr.png"_s, u"fr"_s, 9), logo(u"/en.png"_s, u"en"_s, 2)}
            << u"/en.png"_s;
        QTest::newRow("any language when no English one")
            << QList {logo(u"/fr.png"_s, u"fr"_s, 2), logo(u"/de.png"_s, std::nullopt, 5)}
            << u"/de.png"_s;
        QTest::newRow("missing rating counts zero")
            << QList {logo(u"/a.png"_s, u"en"_s, std::nullopt), logo(u"/b.png"_s, u"en"_s, 0.5)}
            << u"/b.png"_s;
        QTest::newRow("tie keeps the earlier logo")
            << QList {logo(u"/a.png"_s, u"en"_s, 3), logo(u"/b.png"_s, u"en"_s, 3)} << u"/a.png"_s;
    }

    void preferredLogo()
    {
        QFETCH(QList<Image>, logos);
        QFETCH(QString, expected);
        const std::optional<Image> chosen = TMDBClient::preferredLogo(logos);
        QCOMPARE(chosen ? chosen->filePath : QString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestTMDBClient)
#include "tst_tmdbclient.moc"
