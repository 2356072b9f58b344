// The frame every backend data client stands on, shown on the request-list client: how requests
// are built and authorised, how answers are checked, and the item calls of the request list.

#include "backend/BackendDataClient.h"
#include "backend/NetworkMonitor.h"
#include "backend/RequestLimitRefusal.h"
#include "backend/ServerRetry.h"
#include "backend/WatchlistServerClient.h"
#include "core/models/PlexModels.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeBackend.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kItems = u"/v1/watchlist"_s;
const QUuid kId = QUuid::fromString(u"0b7e56a4-3c1d-4f7e-9a51-2f9c3d1e8b20"_s);

WatchlistItem plainItem()
{
    WatchlistItem item;
    item.id = kId;
    item.tmdbId = 550;
    item.title = u"Fight Club"_s;
    item.mediaType = MediaType::movie;
    item.status = WatchlistStatus::requested;
    item.genres = {u"Drama"_s, u"Crime"_s};
    item.dateAdded = QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC);
    item.dateStatusChanged = QDateTime::fromMSecsSinceEpoch(1700000100000, Qt::UTC);
    item.isDownloadedInPlex = true;
    return item;
}

QByteArray refusalBody(const QJsonValue &detail)
{
    return QJsonDocument(QJsonObject {{u"detail"_s, detail}}).toJson(QJsonDocument::Compact);
}

QJsonObject limitDetail(int limit)
{
    return {{u"code"_s, u"request_limit_reached"_s},
            {u"limit"_s, limit},
            {u"resets_at"_s, 1700064000.0}};
}

} // namespace

class TestBackendDataClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ServerRetry> retry;
    std::unique_ptr<BackendDataClient> frame;
    std::unique_ptr<WatchlistServerClient> client;

    // Runs `task` to its end, letting every back-off wait of the runner run out.
    template<class T>
    std::shared_ptr<Probe<T>> finish(QCoro::Task<T> task)
    {
        auto probe = start(std::move(task));
        while (QTest::qWaitFor([&] { return probe->done || clock->pendingSleepers() > 0; })
               && !probe->done)
            clock->advance(5s);
        return probe;
    }

private slots:
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void init()
    {
        backend = std::make_unique<FakeBackend>();
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<ScriptedTokenSource>();
        tokens->token = backend->issueToken();
        clock = std::make_unique<platform::ManualClock>();
        retry = std::make_unique<ServerRetry>(*tokens, *network, backend->baseUrl(), *clock);
        const QUrl base = backend->baseUrl();
        frame = std::make_unique<BackendDataClient>([base] { return base; }, *tokens, *retry);
        client = std::make_unique<WatchlistServerClient>(
            *frame, [] { return u"member-1"_s; }, *clock);
    }

    void cleanup()
    {
        client.reset();
        frame.reset();
        retry.reset();
    }

    void requestsAreBuiltAndAuthorised()
    {
        // A GET built for a path still says it carries JSON; the token goes as "Bearer <token>".
        const platform::HttpRequest get =
            runTask(frame->makeRequest(u"v1/watchlist/delete-batch"_s, "GET"));
        QCOMPARE(get.url.path(), u"/v1/watchlist/delete-batch"_s);
        QCOMPARE(get.headers.value("Content-Type"), "application/json");
        QCOMPARE(get.headers.value("Authorization"), "Bearer " + tokens->token->toUtf8());

        // A query read carries its items in order, user ids as one value, and no Content-Type.
        const std::optional<QUrl> url =
            frame->makeURL(u"v1/watchlist"_s,
                           {{u"user_ids"_s, BackendDataClient::joinedUserIds({u"u1"_s, u"u2"_s})},
                            {u"limit"_s, u"50"_s}});
        QVERIFY(url);
        QCOMPARE(url->query(QUrl::FullyDecoded), u"user_ids=u1,u2&limit=50"_s);
        const platform::HttpRequest read = runTask(frame->makeQueryRequest(*url));
        QCOMPARE(read.method, "GET");
        QVERIFY(!read.headers.contains("Content-Type"));
        QVERIFY(read.headers.contains("Authorization"));

        // Without a token the header is left out, not sent empty.
        tokens->token.reset();
        const platform::HttpRequest anonymous =
            runTask(frame->makeRequest(u"v1/watchlist"_s, "POST"));
        QVERIFY(!anonymous.headers.contains("Authorization"));
    }

    void addressThatCannotBeBuiltIsNone()
    {
        const BackendDataClient unconfigured([] { return QUrl(); }, *tokens, *retry);
        QVERIFY(!unconfigured.makeURL(u"v1/watchlist"_s));
        QCOMPARE(WatchlistServerError::invalidURL(u"v1/watchlist"_s).errorDescription(),
                 u"Watchlist: failed to construct URL for v1/watchlist"_s);
    }

    void answersAreChecked_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // 0: passes; a status: serverError with it; -1: the request-limit refusal.
        QTest::addColumn<int>("failure");

        const QByteArray limit = refusalBody(limitDetail(5));
        for (const int status : {200, 201, 204})
            QTest::addRow("delete %d passes", status) << "DELETE"_ba << status << ""_ba << 0;
        for (const int status : {300, 304, 403, 404, 409})
            QTest::addRow("delete %d fails", status) << "DELETE"_ba << status << ""_ba << status;
        QTest::newRow("save 429 with a limit body is the refusal")
            << "POST"_ba << 429 << limit << -1;
        QTest::newRow("delete 429 with a limit body is a server error")
            << "DELETE"_ba << 429 << limit << 429;
        QTest::newRow("save 403 with a limit body is a server error")
            << "POST"_ba << 403 << limit << 403;
        QTest::newRow("save 429 whose detail is text")
            << "POST"_ba << 429 << refusalBody(u"request_limit_reached"_s) << 429;
        QJsonObject otherCode = limitDetail(5);
        otherCode.insert(u"code"_s, u"Request_Limit_Reached"_s);
        QTest::newRow("save 429 with another code")
            << "POST"_ba << 429 << refusalBody(otherCode) << 429;
        QJsonObject textLimit = limitDetail(5);
        textLimit.insert(u"limit"_s, u"5"_s);
        QTest::newRow("save 429 whose limit is text")
            << "POST"_ba << 429 << refusalBody(textLimit) << 429;
        QJsonObject noReset = limitDetail(5);
        noReset.remove(u"resets_at"_s);
        QTest::newRow("save 429 without a reset time")
            << "POST"_ba << 429 << refusalBody(noReset) << 429;
        QTest::newRow("save 429 that is not JSON") << "POST"_ba << 429 << "slow down"_ba << 429;
    }
    void answersAreChecked()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failure);
        backend->onData(method, method == "POST" ? kItems : kItems + u"/*"_s,
                        {FakeAnswer(status, body)});

        const auto probe =
            finish(method == "POST" ? client->save(plainItem()) : client->deleteItem(kId));

        QVERIFY(probe->done);
        if (failure == 0) {
            QVERIFY(!probe->error);
        } else if (failure < 0) {
            const auto refusal = errorOf<RequestLimitRefusal>(*probe);
            QVERIFY(refusal);
            QCOMPARE(refusal->limit(), 5);
            QCOMPARE(refusal->resetsAt().toSecsSinceEpoch(), 1700064000);
        } else {
            const auto error = errorOf<WatchlistServerError>(*probe);
            QVERIFY(error);
            QCOMPARE(error->kind(), BackendDataError::Kind::serverError);
            QCOMPARE(error->statusCode(), failure);
            QCOMPARE(error->errorDescription(), u"Watchlist server error (HTTP %1)"_s.arg(failure));
        }
    }

    void refusalSaysWhenRequestingIsPossibleAgain()
    {
        const QDateTime sixPm(QDate(2026, 3, 2), QTime(18, 0));
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QString time = english.toString(QTime(18, 0), QLocale::ShortFormat);
        QCOMPARE(
            RequestLimitRefusal(5, sixPm).errorDescription(english),
            u"You have used all 5 requests for today. You can request again after %1."_s.arg(time));
        QCOMPARE(
            RequestLimitRefusal(1, sixPm).errorDescription(english),
            u"You have used all 1 request for today. You can request again after %1."_s.arg(time));
        QVERIFY(time.startsWith(u"6:00"_s));
    }

    void saveSendsTheWireRecord()
    {
        backend->onData("POST", kItems);
        clock->setNow(QDateTime::fromMSecsSinceEpoch(1700000200500, Qt::UTC));

        runTask(client->save(plainItem()));

        const auto sent = backend->requests("POST", kItems);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].headers.value("Content-Type"), "application/json");
        const QJsonObject record = sent[0].json().object();
        // Only the keys always sent: an item without optional fields adds none.
        const QJsonObject expected {
            {u"id"_s, u"0B7E56A4-3C1D-4F7E-9A51-2F9C3D1E8B20"_s},
            {u"tmdb_id"_s, 550},
            {u"title"_s, u"Fight Club"_s},
            {u"media_type"_s, u"movie"_s},
            {u"status"_s, u"requested"_s},
            {u"date_added"_s, 1700000000.25},
            {u"date_status_changed"_s, 1700000100.0},
            {u"is_downloaded_in_plex"_s, 1},
            {u"is_arr_unmonitored"_s, 0},
            {u"genres"_s, u"[\"Drama\",\"Crime\"]"_s},
            {u"alternate_titles"_s, u"[]"_s},
            {u"last_modified"_s, 1700000200.5},
            {u"added_by_user_id"_s, u""_s},
        };
        QCOMPARE(record, expected);
    }

    void optionalFieldsAreSentWhenSet()
    {
        WatchlistItem item = plainItem();
        item.tvdbId = 81189;
        item.year = 1999;
        item.episodeTag = u"S02E05"_s;
        item.addedByUserId = u"member-1"_s;
        item.reGrabRequestedAt = QDateTime::fromMSecsSinceEpoch(1700000300000, Qt::UTC);
        item.overview = u"not part of the record"_s;
        const QJsonObject record = client->wireRecord(item);
        QCOMPARE(record.size(), 13 + 4);
        QCOMPARE(record.value(u"tvdb_id"_s), QJsonValue(81189));
        QCOMPARE(record.value(u"year"_s), QJsonValue(1999));
        QCOMPARE(record.value(u"episode_tag"_s), QJsonValue(u"S02E05"_s));
        QCOMPARE(record.value(u"added_by_user_id"_s), QJsonValue(u"member-1"_s));
        QCOMPARE(record.value(u"regrab_requested_at"_s), QJsonValue(1700000300.0));
    }

    // A save may be repeated after a server error (the backend stores by id); a delete goes
    // to the path of its id, without a body.
    void saveIsRetriedAndDeleteNamesItsId()
    {
        backend->onData("POST", kItems, {FakeAnswer(503), FakeAnswer(201)});
        QVERIFY(!finish(client->save(plainItem()))->error);
        QCOMPARE(backend->requests("POST", kItems).size(), 2);

        backend->onData("DELETE", kItems + u"/*"_s, {FakeAnswer(204)});
        QVERIFY(!finish(client->deleteItem(kId))->error);
        const auto deleted = backend->requests("DELETE", kItems + u"/*"_s);
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted[0].path, u"/v1/watchlist/0B7E56A4-3C1D-4F7E-9A51-2F9C3D1E8B20"_s);
        QVERIFY(deleted[0].body.isEmpty());
    }

    void demoFixtureNeverReachesTheBackend()
    {
        backend->onData("POST", kItems);
        WatchlistItem sample = plainItem();
        sample.id = QUuid::fromString(u"d0000001-de00-de00-de00-000000000001"_s);
        const LogWatch log;

        const auto refusal = failureOf<DemoFixtureRefusal>(client->save(sample));

        QVERIFY(refusal == DemoFixtureRefusal(u"watchlist/save"_s, u"demo fixture 'Fight Club'"_s));
        QVERIFY(backend->requests().isEmpty());
        QCOMPARE(log.lines(),
                 QStringList {u"[WARNING] watchlist/save: refused demo fixture 'Fight Club' "
                              u"(D0000001-DE00-DE00-DE00-000000000001) — demo data must never "
                              u"reach the server"_s});
    }
};

QTEST_GUILESS_MAIN(TestBackendDataClient)
#include "tst_backenddataclient.moc"
