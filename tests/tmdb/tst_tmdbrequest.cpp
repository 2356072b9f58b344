#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "core/models/TMDBSearchModels.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeHttpServer.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/TaskProbe.h"
#include "tmdb/TMDBClient.h"

#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

using platform::HttpError;

namespace {

const QString kSeries = u"/v1/renamer/tmdb/tv/1399"_s;
const QString kSearch = u"/v1/renamer/tmdb/search/tv"_s;
const QByteArray kGenres = R"({"genres":[{"id":18,"name":"Drama"}]})";
const QByteArray kBan = R"({"detail":"Forbidden"})";

FakeAnswer withRetryAfter(int status, const QByteArray &value)
{
    return FakeAnswer(status, R"({"detail":"busy"})", {{"Retry-After", value}});
}

// An answer cut off before its announced length: a transfer failure, not an answer.
FakeAnswer cutShort()
{
    FakeAnswer answer(200, "{", {{"Content-Length", "100"}});
    answer.dropConnection = true;
    return answer;
}

QStringList errorAndWarningLines(const LogWatch &log)
{
    QStringList lines;
    for (const QString &line : log.lines())
        if (line.startsWith(u"[ERROR]"_s) || line.startsWith(u"[WARNING]"_s))
            lines.append(line);
    return lines;
}

} // namespace

class TestTMDBRequest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::Random> random;
    std::unique_ptr<ServerRetry> retry;
    std::unique_ptr<TMDBClient> client;

    QUrl url(const QString &path, const TMDBClient::QueryItems &query = {}) const
    {
        return client->makeURL(path, query);
    }

    auto startRequest(const QUrl &target, platform::CancellationToken cancellation = {})
    {
        return start(client->request<TMDBGenreList>(target, cancellation));
    }

    // The TMDBError the call ended with; when it ended otherwise, one that matches nothing a test
    // expects, so the comparison fails cleanly.
    static TMDBError tmdbError(const Probe<TMDBGenreList> &probe)
    {
        return errorOf<TMDBError>(probe).value_or(
            TMDBError::requestFailed(0, u"the call did not end with a TMDBError"_s));
    }

    // Lets the pending back-off end only once `atLeast` has passed and by `atMost`.
    void expectWait(const std::shared_ptr<Probe<TMDBGenreList>> &probe, qsizetype sendsBefore,
                    std::chrono::milliseconds atLeast, std::chrono::milliseconds atMost)
    {
        QTRY_COMPARE(clock->pendingSleepers(), 1);
        clock->advance(atLeast - 1ms);
        QCOMPARE(clock->pendingSleepers(), 1);
        QCOMPARE(server->requests().size(), sendsBefore);
        clock->advance(atMost - atLeast + 1ms);
        QCOMPARE(clock->pendingSleepers(), 0);
        QTRY_VERIFY(probe->done || server->requests().size() > sendsBefore);
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeHttpServer>();
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<ScriptedTokenSource>();
        tokens->token = u"old"_s;
        clock = std::make_unique<platform::ManualClock>();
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

    // A detail answer is served from memory for just under five minutes; searches always go out.
    void cacheServesFreshBodies()
    {
        server->on("GET", kSeries).reply(200, kGenres);
        server->on("GET", kSearch).reply(200, kGenres);
        const QUrl series = url(kSeries, {{u"language"_s, u"en-US"_s}});
        QCOMPARE(runTask(client->request<TMDBGenreList>(series)).genres.size(), 1);
        clock->advance(299s);
        QCOMPARE(runTask(client->request<TMDBGenreList>(series)).genres.size(), 1);
        QCOMPARE(server->requests().size(), 1);
        clock->advance(1s);
        runTask(client->request<TMDBGenreList>(series));
        QCOMPARE(server->requests().size(), 2);

        runTask(client->request<TMDBGenreList>(url(kSearch, {{u"query"_s, u"x"_s}})));
        runTask(client->request<TMDBGenreList>(url(kSearch, {{u"query"_s, u"x"_s}})));
        QCOMPARE(server->requests().size(), 4);
    }

    // A cached body that is not the asked type is passed over without a word, and the answer
    // fetched instead replaces it.
    void undecodableCachedBodyIsReplaced()
    {
        server->on("GET", kSeries).reply(200, kGenres);
        const QUrl series = url(kSeries);
        client->storeBody(R"({"genres":"none"})", series);
        const LogWatch log;
        QCOMPARE(runTask(client->request<TMDBGenreList>(series)).genres.size(), 1);
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(client->cachedBody(series), std::optional(kGenres));
        QVERIFY(errorAndWarningLines(log).isEmpty());
    }

    // The ban answer bars every call of this client for five minutes, cached bodies included,
    // without a single send; the first call after it goes through.
    void banStopsEveryCall()
    {
        server->on("GET", kSeries).reply(200, kGenres);
        server->on("GET", kSearch).reply(403, kBan);
        const QUrl series = url(kSeries);
        runTask(client->request<TMDBGenreList>(series));

        const LogWatch log;
        auto banned = startRequest(url(kSearch));
        QTRY_VERIFY(banned->done);
        QCOMPARE(tmdbError(*banned).statusCode(), 403);
        QCOMPARE(tmdbError(*banned).detail(), std::nullopt);
        QCOMPARE(errorAndWarningLines(log),
                 QStringList {u"[ERROR] [TM.2] TMDB server access restricted"_s});
        QCOMPARE(server->requests().size(), 2);

        clock->advance(299s);
        auto cached = startRequest(series);
        QTRY_VERIFY(cached->done);
        QCOMPARE(tmdbError(*cached).statusCode(), 403);
        QCOMPARE(tokens->validTokenCalls, 2);
        QCOMPARE(server->requests().size(), 2);

        // The body is still fresh when the ban ends, so the cache answers.
        clock->advance(1s);
        client->storeBody(kGenres, series);
        QCOMPARE(runTask(client->request<TMDBGenreList>(series)).genres.size(), 1);
        QCOMPARE(server->requests().size(), 2);
    }

    // Another call's answer of success lifts a ban set while it was in flight.
    void successLiftsABan()
    {
        server->on("GET", kSearch).reply(403, kBan);
        server->on("GET", kSeries).reply(FakeAnswer(200, kGenres)).delay(100ms);
        auto slow = startRequest(url(kSeries));
        auto banning = startRequest(url(kSearch));
        QTRY_VERIFY(banning->done);
        QVERIFY(!slow->done);
        QTRY_VERIFY(slow->done);
        QVERIFY(slow->value);
        server->on("GET", kSearch).reply(200, kGenres);
        QCOMPARE(runTask(client->request<TMDBGenreList>(url(kSearch))).genres.size(), 1);
    }

    void retryAfter_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("fromMs"); // -1: the call fails at once
        QTest::addColumn<int>("toMs");
        QTest::newRow("10 waits") << "10"_ba << 503 << 10000 << 13000;
        QTest::newRow("1.5") << "1.5"_ba << 429 << 1500 << 1950;
        QTest::newRow("hex 0x1p1") << "0x1p1"_ba << 502 << 2000 << 2600;
        QTest::newRow("0 goes at once") << "0"_ba << 503 << 0 << 0;
        QTest::newRow("negative goes at once") << "-5"_ba << 503 << 0 << 0;
        QTest::newRow("10.5 fails") << "10.5"_ba << 503 << -1 << -1;
        QTest::newRow("60 fails") << "60"_ba << 429 << -1 << -1;
        QTest::newRow("inf fails") << "inf"_ba << 502 << -1 << -1;
        QTest::newRow("nan backs off") << "nan"_ba << 503 << 1000 << 1300;
        QTest::newRow("date backs off")
            << "Wed, 21 Oct 2015 07:28:00 GMT"_ba << 503 << 1000 << 1300;
        QTest::newRow("unit backs off") << "3s"_ba << 503 << 1000 << 1300;
        QTest::newRow("empty backs off") << ""_ba << 503 << 1000 << 1300;
    }

    void retryAfter()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, status);
        QFETCH(int, fromMs);
        QFETCH(int, toMs);
        server->on("GET", kSearch).replySequence({withRetryAfter(status, value), {200, kGenres}});
        const LogWatch log;
        auto probe = startRequest(url(kSearch));
        if (fromMs < 0) {
            QTRY_VERIFY(probe->done);
            const TMDBError error = tmdbError(*probe);
            QCOMPARE(error.statusCode(), status);
            QCOMPARE(error.detail(), std::nullopt);
            QCOMPARE(server->requests().size(), 1);
            QVERIFY(errorAndWarningLines(log).isEmpty());
            return;
        }
        if (fromMs > 0)
            expectWait(probe, 1, std::chrono::milliseconds(fromMs),
                       std::chrono::milliseconds(toMs));
        QTRY_VERIFY(probe->done);
        QVERIFY(probe->value);
        QCOMPARE(server->requests().size(), 2);
    }

    // Three busy answers: waits of 1 and 2 seconds with jitter, exactly three sends, then the
    // failure carries the proxy's explanation. 500 and 504 are not retried at all.
    void busyAnswersUseUpThreeSends()
    {
        const QByteArray body = R"({"detail":"busy"})";
        server->on("GET", kSearch).reply(503, body);
        const LogWatch log;
        auto probe = startRequest(url(kSearch, {{u"query"_s, u"x"_s}}));
        expectWait(probe, 1, 1000ms, 1300ms);
        expectWait(probe, 2, 2000ms, 2600ms);
        QTRY_VERIFY(probe->done);
        QCOMPARE(server->requests().size(), 3);
        QCOMPARE(tmdbError(*probe).statusCode(), 503);
        QCOMPARE(tmdbError(*probe).errorDescription(), u"busy"_s);
        QCOMPARE(errorAndWarningLines(log),
                 QStringList {u"[ERROR] TMDB Request Failed. Status: 503. Path: "
                              "/v1/renamer/tmdb/search/tv?query=x. Body: {\"detail\":\"busy\"}"_s});

        server->clearRequests();
        server->on("GET", kSearch).reply(504);
        auto gateway = startRequest(url(kSearch));
        QTRY_VERIFY(gateway->done);
        QCOMPARE(tmdbError(*gateway).statusCode(), 504);
        QCOMPARE(server->requests().size(), 1);
    }

    // A refused token is renewed once and the request sent again with the new token and the
    // same trace id; its answer is the call's.
    void refusedTokenIsRenewedOnce()
    {
        server->on("GET", kSeries).handle([](const RecordedRequest &request) {
            return request.headers.value("Authorization") == "Bearer new" ? FakeAnswer(200, kGenres)
                                                                          : FakeAnswer(401);
        });
        tokens->renewed = u"new"_s;
        const LogWatch log;
        QCOMPARE(runTask(client->request<TMDBGenreList>(url(kSeries))).genres.size(), 1);
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(tokens->refusedAuthorizations, QList<std::optional<QString>> {u"Bearer old"_s});
        QCOMPARE(server->requests().at(1).headers.value("Authorization"), "Bearer new");
        QCOMPARE(server->requests().at(0).headers.value("X-Trace-Id"),
                 server->requests().at(1).headers.value("X-Trace-Id"));
        const QStringList lines = errorAndWarningLines(log);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).startsWith(u"[WARNING] "_s)
                     && lines.at(0).contains(u"[/v1/renamer/tmdb/tv/1399] HTTP 401"_s),
                 qPrintable(lines.at(0)));
        QVERIFY(client->cachedBody(url(kSeries)));
    }

    // A busy answer to the renewed send is waited out like any other; the next send is the
    // call's own request again (original token, same trace id), so it is renewed again.
    void renewedSendThatIsBusy()
    {
        int newTokenSends = 0;
        server->on("GET", kSeries).handle([&newTokenSends](const RecordedRequest &request) {
            if (request.headers.value("Authorization") != "Bearer new")
                return FakeAnswer(401);
            return ++newTokenSends == 1 ? FakeAnswer(429) : FakeAnswer(200, kGenres);
        });
        tokens->renewed = u"new"_s;
        auto probe = startRequest(url(kSeries));
        expectWait(probe, 2, 1000ms, 1300ms);
        QTRY_VERIFY(probe->done);
        QVERIFY(probe->value);
        QList<QByteArray> authorizations;
        QSet<QByteArray> traceIds;
        for (const RecordedRequest &request : server->requests()) {
            authorizations.append(request.headers.value("Authorization"));
            traceIds.insert(request.headers.value("X-Trace-Id"));
        }
        QCOMPARE(authorizations,
                 (QList<QByteArray> {"Bearer old", "Bearer new", "Bearer old", "Bearer new"}));
        QCOMPARE(traceIds.size(), 1);
        QCOMPARE(tokens->refusedAuthorizations.size(), 2);
    }

    // Without a new token the refusal is the call's failure; a second refusal is not renewed.
    void refusalWithoutRenewal()
    {
        server->on("GET", kSearch).reply(401);
        auto probe = startRequest(url(kSearch));
        QTRY_VERIFY(probe->done);
        QCOMPARE(tmdbError(*probe).statusCode(), 401);
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(tokens->refusedAuthorizations.size(), 1);

        tokens->renewed = u"new"_s;
        auto again = startRequest(url(kSearch));
        QTRY_VERIFY(again->done);
        QCOMPARE(tmdbError(*again).statusCode(), 401);
        QCOMPARE(server->requests().size(), 3);
        QCOMPARE(tokens->refusedAuthorizations.size(), 2);
    }

    void decodeFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kindLine");
        QTest::addColumn<json::DecodingError::Kind>("kind");
        QTest::newRow("missing key")
            << "{}"_ba << u"Decode key not found"_s << json::DecodingError::Kind::keyNotFound;
        QTest::newRow("null") << R"({"genres":null})"_ba << u"Decode value not found"_s
                              << json::DecodingError::Kind::valueNotFound;
        QTest::newRow("wrong type") << R"({"genres":"x"})"_ba << u"Decode type mismatch"_s
                                    << json::DecodingError::Kind::typeMismatch;
        QTest::newRow("html") << "<html></html>"_ba << u"Decode data corrupted"_s
                              << json::DecodingError::Kind::dataCorrupted;
    }

    // A 2xx that is not the asked type: two fixed lines, no retry, nothing cached.
    void decodeFailure()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kindLine);
        QFETCH(json::DecodingError::Kind, kind);
        server->on("GET", kSeries).reply(200, body);
        const LogWatch log;
        auto probe = startRequest(url(kSeries));
        QTRY_VERIFY(probe->done);
        const TMDBError error = tmdbError(*probe);
        QCOMPARE(error.errorCase(), TMDBError::Case::decodingFailed);
        QCOMPARE(error.decodingError()->kind(), kind);
        QCOMPARE(errorAndWarningLines(log),
                 (QStringList {u"[ERROR] [TM.3] TMDB response decode failed"_s,
                               u"[ERROR] [TM.3] "_s + kindLine}));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(client->cachedBodyCount(), 0);
    }

    void failureLines_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line"); // empty: none at warning level or above
        QTest::newRow("season 404 is quiet")
            << 404 << u"/v1/renamer/tmdb/tv/1/season/9"_s << QByteArray() << QString();
        QTest::newRow("other 404")
            << 404 << kSearch << QByteArray() << u"[WARNING] TMDB lookup: 404. Path: %1."_s;
        QTest::newRow("not UTF-8") << 500 << kSearch << "\xff\xfe"_ba
                                   << u"[ERROR] TMDB Request Failed. Status: 500. Path: "
                                      "%1. Body: No response body"_s;
        QTest::newRow("empty body") << 400 << kSearch << QByteArray()
                                    << u"[ERROR] TMDB Request Failed. Status: 400. Path: "
                                       "%1. Body: "_s;
        QTest::newRow("300") << 300 << kSearch << "moved"_ba
                             << u"[ERROR] TMDB Request Failed. Status: 300. Path: %1. "
                                "Body: moved"_s;
    }

    void failureLines()
    {
        QFETCH(int, status);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        server->on("GET", path).reply(status, body);
        const LogWatch log;
        auto probe = startRequest(url(path));
        QTRY_VERIFY(probe->done);
        QCOMPARE(tmdbError(*probe).statusCode(), status);
        QCOMPARE(errorAndWarningLines(log),
                 line.isEmpty() ? QStringList() : QStringList {line.arg(path)});
        QCOMPARE(server->requests().size(), 1);
    }

    // An empty explanation from the proxy still leaves people a sentence to read.
    void emptyDetailShowsTheGenericText()
    {
        server->on("GET", kSearch).reply(400, R"({"detail":""})");
        auto probe = startRequest(url(kSearch));
        QTRY_VERIFY(probe->done);
        QCOMPARE(tmdbError(*probe).detail(), QString());
        QCOMPARE(tmdbError(*probe).errorDescription(),
                 u"Search is temporarily unavailable. Please try again in a moment."_s);
    }

    // A failed transfer is sent again at once, with no wait and no line; the third one ends the
    // call with the transfer's own error.
    void transportFailuresAreResentAtOnce()
    {
        server->on("GET", kSearch).replySequence({cutShort(), {200, kGenres}});
        const LogWatch log;
        QCOMPARE(runTask(client->request<TMDBGenreList>(url(kSearch))).genres.size(), 1);
        QCOMPARE(server->requests().size(), 2);
        QVERIFY(errorAndWarningLines(log).isEmpty());

        server->clearRequests();
        server->on("GET", kSearch).reply(cutShort());
        auto probe = startRequest(url(kSearch));
        QTRY_VERIFY(probe->done);
        QCOMPARE(clock->pendingSleepers(), 0);
        QVERIFY(errorOf<HttpError>(*probe));
        QCOMPARE(server->requests().size(), 3);
        QVERIFY(errorAndWarningLines(log).isEmpty());
    }

    // A transfer failure after a busy answer counts as a send: the wait after it starts at 2 s.
    void transportFailureCountsAgainstTheBudget()
    {
        server->on("GET", kSearch).replySequence({cutShort(), 503, 503});
        auto probe = startRequest(url(kSearch));
        expectWait(probe, 2, 2000ms, 2600ms);
        QTRY_VERIFY(probe->done);
        QCOMPARE(tmdbError(*probe).statusCode(), 503);
        QCOMPARE(server->requests().size(), 3);
    }

    // A call cancelled while it waits sends nothing more.
    void cancelledDuringAWait()
    {
        server->on("GET", kSearch).reply(503);
        platform::CancellationSource source;
        auto probe = startRequest(url(kSearch), source.token());
        QTRY_COMPARE(clock->pendingSleepers(), 1);
        source.cancel();
        QTRY_VERIFY(probe->done);
        QVERIFY(errorOf<HttpError>(*probe));
        QCOMPARE(errorOf<HttpError>(*probe)->kind(), HttpError::Kind::cancelled);
        clock->advance(10s);
        QTest::qWait(50);
        QCOMPARE(server->requests().size(), 1);
    }

    // Cancelled while the answer is on its way: the transfer's cancellation, and no re-send.
    void cancelledDuringASend()
    {
        server->on("GET", kSearch).reply(FakeAnswer(200, kGenres)).delay(200ms);
        platform::CancellationSource source;
        auto probe = startRequest(url(kSearch), source.token());
        QTRY_COMPARE(server->requests().size(), 1);
        source.cancel();
        QTRY_VERIFY(probe->done);
        QVERIFY(errorOf<HttpError>(*probe));
        QCOMPARE(errorOf<HttpError>(*probe)->kind(), HttpError::Kind::cancelled);
        QTest::qWait(300);
        QCOMPARE(server->requests().size(), 1);
    }

    // The kind travels as one path segment: one that would leave its place is refused unsent.
    void namedEntityPath()
    {
        server->on("GET", u"/v1/renamer/tmdb/keyword/9715"_s)
            .reply(200, R"({"id":9715,"name":"superhero"})");
        QCOMPARE(runTask(client->namedEntity(u"keyword"_s, 9715)),
                 (TMDBNamedEntity {9715, u"superhero"_s}));
        QCOMPARE(server->requests().last().path, u"/v1/renamer/tmdb/keyword/9715"_s);
        QVERIFY(server->requests().last().query.isEmpty());

        const qsizetype sent = server->requests().size();
        auto probe = start(client->namedEntity(u".."_s, 7));
        QTRY_VERIFY(probe->done);
        QCOMPARE(errorOf<TMDBError>(*probe)->errorCase(), TMDBError::Case::urlConstructionFailed);
        QCOMPARE(server->requests().size(), sent);
    }
};

QTEST_GUILESS_MAIN(TestTMDBRequest)
#include "tst_tmdbrequest.moc"
