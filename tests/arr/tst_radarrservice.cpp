#include "arr/ApiKeyCache.h"
#include "arr/RadarrService.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "support/FakeArr.h"
#include "support/LogWatch.h"
#include "support/RefusingPort.h"
#include "support/RunTask.h"
#include "support/TaskProbe.h"
#include "support/TempFolder.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

struct Fixture
{
    Fixture()
    {
        connection.id = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s);
        connection.serverURL = radarr.baseUrl();
        test::runTask(service.saveAPIKey(u"key"_s, connection.id));
    }

    platform::MemorySecretStore secrets;
    ApiKeyCache cache {ApiKeyCache::secretStoreReader(secrets)};
    platform::ManualClock clock;
    RadarrService service {secrets, cache, clock};
    test::FakeArr radarr {test::FakeArr::Kind::radarr, u"key"_s};
    RadarrConnection connection;
};

template<typename T>
std::optional<IntegrationError> failureOf(QCoro::Task<T> task)
{
    return test::failureOf<IntegrationError>(std::move(task));
}

// `count` history records, newest first, one minute apart, the newest at 12:00 on 1 March 2024.
QJsonArray historyRecords(int count)
{
    const QDateTime newest(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(QJsonObject {
            {u"id"_s, i + 1},
            {u"movieId"_s, 7},
            {u"eventType"_s, u"grabbed"_s},
            {u"date"_s, newest.addSecs(-60 * i).toString(Qt::ISODate)},
        });
    return records;
}

QDateTime minutesBeforeNewest(int minutes)
{
    return QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC).addSecs(-60 * minutes);
}

QStringList pagesRequested(test::FakeArr &radarr, const QString &path)
{
    QStringList pages;
    for (const auto &request : radarr.server().requests("GET", path))
        pages.append(request.query.queryItemValue(u"page"_s));
    return pages;
}

QJsonArray queueRows(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject {{u"id"_s, i + 1}, {u"title"_s, u"Film %1"_s.arg(i + 1)}});
    return rows;
}

// A row that has received half its data.
RadarrQueueItem downloadingRow(qint64 id, std::optional<QString> downloadId = std::nullopt)
{
    RadarrQueueItem row;
    row.id = id;
    row.title = u"Film %1"_s.arg(id);
    row.status = u"downloading"_s;
    row.trackedDownloadState = u"downloading"_s;
    row.size = 1000;
    row.sizeleft = 500;
    row.downloadId = downloadId;
    return row;
}

QJsonObject rowJson(const RadarrQueueItem &row)
{
    return QJsonDocument::fromJson(json::encode(row)).object();
}

using Check = RadarrService::SharedDownloadCheck;

} // namespace

class RadarrServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void identity()
    {
        Fixture f;
        QCOMPARE(f.service.serviceName(), u"Radarr"_s);
        QCOMPARE(f.service.keyService(), u"com.kivo.radarr"_s);
    }

    void historyPagesBackToTheDate_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<std::optional<QDateTime>>("since");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<int>("returned");

        QTest::newRow("no date reads one page")
            << 250 << std::optional<QDateTime>() << QStringList {u"1"_s} << 100;
        QTest::newRow("distant past reads one page")
            << 250 << std::optional<QDateTime>(RadarrService::distantPast()) << QStringList {u"1"_s}
            << 100;
        QTest::newRow("older date stops when all records are held")
            << 250 << std::optional<QDateTime>(minutesBeforeNewest(10000))
            << QStringList {u"1"_s, u"2"_s, u"3"_s} << 250;
        QTest::newRow("ten pages at most")
            << 5000 << std::optional<QDateTime>(minutesBeforeNewest(10000))
            << QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s,
                            u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s}
            << 1000;
        // The last record of page 1 is 99 minutes old: dated exactly at the cut-off, the read ends
        // and keeps it; a minute earlier it goes on and keeps the older records of page 2 too.
        QTest::newRow("oldest exactly at the date stops")
            << 250 << std::optional<QDateTime>(minutesBeforeNewest(99)) << QStringList {u"1"_s}
            << 100;
        QTest::newRow("older records of the last page are kept")
            << 250 << std::optional<QDateTime>(minutesBeforeNewest(100))
            << QStringList {u"1"_s, u"2"_s} << 200;
        QTest::newRow("empty history")
            << 0 << std::optional<QDateTime>(minutesBeforeNewest(100)) << QStringList {u"1"_s} << 0;
    }

    void historyPagesBackToTheDate()
    {
        QFETCH(int, records);
        QFETCH(std::optional<QDateTime>, since);
        QFETCH(QStringList, pages);
        QFETCH(int, returned);
        Fixture f;
        f.radarr.history = historyRecords(records);

        const QList<RadarrHistoryRecord> history =
            test::runTask(f.service.fetchHistory(since, f.connection));

        QCOMPARE(pagesRequested(f.radarr, u"/api/v3/history"_s), pages);
        QCOMPARE(history.size(), returned);
        for (int i = 0; i < history.size(); ++i)
            QCOMPARE(history.at(i).id, i + 1);
        const auto first = f.radarr.server().requests("GET", u"/api/v3/history"_s).first();
        QCOMPARE(first.query.toString(),
                 u"page=1&pageSize=100&sortKey=date&sortDirection=descending&includeMovie=true"_s);
        QCOMPARE(first.headers.value("X-Api-Key"), QByteArray("key"));
    }

    void historyEndsAtAnUnreadableDate()
    {
        Fixture f;
        QJsonArray records = historyRecords(250);
        QJsonObject last = records.at(99).toObject();
        last.insert(u"date"_s, u"yesterday"_s);
        records.replace(99, last);
        f.radarr.history = records;
        const auto history =
            test::runTask(f.service.fetchHistory(minutesBeforeNewest(10000), f.connection));
        QCOMPARE(history.size(), 100);
    }

    void failedHistoryPageDropsEverything()
    {
        Fixture f;
        f.radarr.history = historyRecords(250);
        f.radarr.server()
            .on("GET", u"/api/v3/history"_s)
            .replySequence(
                {test::FakeAnswer::json(200,
                                        QJsonObject {{u"page"_s, 1},
                                                     {u"pageSize"_s, 100},
                                                     {u"totalRecords"_s, 250},
                                                     {u"records"_s, historyRecords(100)}}),
                 500});
        QCOMPARE(failureOf(f.service.fetchHistory(minutesBeforeNewest(10000), f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void deletedServiceStopsPaging()
    {
        Fixture f;
        auto *service = new RadarrService(f.secrets, f.cache, f.clock);
        f.radarr.server()
            .on("GET", u"/api/v3/history"_s)
            .reply(200,
                   QJsonObject {{u"page"_s, 1},
                                {u"pageSize"_s, 100},
                                {u"totalRecords"_s, 250},
                                {u"records"_s, historyRecords(100)}})
            .delay(std::chrono::milliseconds(100));
        const auto probe =
            test::start(service->fetchHistory(minutesBeforeNewest(10000), f.connection));
        QTRY_COMPARE(f.radarr.server().requests().size(), 1);
        delete service;
        QTRY_VERIFY(probe->done);
        QVERIFY_THROWS_EXCEPTION(platform::HttpError, std::rethrow_exception(probe->error));
        QCOMPARE(f.radarr.server().requests().size(), 1);
    }

    void missingKeySendsNothing()
    {
        Fixture f;
        test::runTask(f.service.deleteAPIKey(f.connection.id));
        QCOMPARE(failureOf(f.service.fetchHistory(std::nullopt, f.connection)),
                 IntegrationError(IntegrationError::Case::missingAPIKey));
        QCOMPARE(failureOf(f.service.parse(u"Film.2020"_s, f.connection)),
                 IntegrationError(IntegrationError::Case::missingAPIKey));
        QVERIFY(f.radarr.server().requests().isEmpty());
    }

    void parseSendsTheTitleIntact()
    {
        Fixture f;
        const QString title = u"Show+Name & Co #1 100%"_s;
        f.radarr.parses.insert(
            title,
            QJsonObject {{u"parsedMovieInfo"_s, QJsonObject {{u"movieTitle"_s, u"Show"_s}}}});
        const auto result = test::runTask(f.service.parse(title, f.connection));
        QCOMPARE(f.radarr.parsedTitles, QStringList {title});
        QCOMPARE(result, (RadarrParseResult {std::nullopt, std::nullopt, u"Show"_s, std::nullopt}));
    }

    void parseAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<RadarrParseResult>>("expected");

        const auto none = std::optional<RadarrParseResult>();
        QTest::newRow("not found")
            << 404 << QByteArray(R"({"parsedMovieInfo":{"movieTitle":"A"}})") << none;
        QTest::newRow("array") << 200 << QByteArray(R"([{"parsedMovieInfo":{}}])") << none;
        QTest::newRow("no parsed info") << 200 << QByteArray(R"({"movie":{"id":3}})") << none;
        QTest::newRow("parsed info of another kind")
            << 200 << QByteArray(R"({"parsedMovieInfo":"x","movie":{"id":3}})") << none;
        QTest::newRow("empty parsed info, no movie")
            << 200 << QByteArray(R"({"parsedMovieInfo":{}})") << none;
        QTest::newRow("matched movie wins over the parsed title")
            << 200
            << QByteArray(R"({"parsedMovieInfo":{"movieTitle":"Alien 1979","year":1979},)"
                          R"("movie":{"id":4,"tmdbId":348,"title":"Alien","year":1980}})")
            << std::optional(RadarrParseResult {4, 348, u"Alien"_s, 1979});
        QTest::newRow("only a movie id")
            << 200 << QByteArray(R"({"parsedMovieInfo":{"year":"1979"},"movie":{"id":4}})")
            << std::optional(RadarrParseResult {4, std::nullopt, std::nullopt, std::nullopt});
        QTest::newRow("only the list of titles, year 0")
            << 200 << QByteArray(R"({"parsedMovieInfo":{"movieTitles":["Dune","Dune Part One"],)"
                                 R"("year":0}})")
            << std::optional(RadarrParseResult {std::nullopt, std::nullopt, u"Dune"_s, std::nullopt});
    }

    void parseAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<RadarrParseResult>, expected);
        Fixture f;
        f.radarr.server().on("GET", u"/api/v3/parse"_s).reply(status, body);
        QCOMPARE(test::runTask(f.service.parse(u"Alien.1979"_s, f.connection)), expected);
    }

    void parseThrowsOnABodyThatIsNoJson()
    {
        Fixture f;
        f.radarr.server().on("GET", u"/api/v3/parse"_s).reply(200, "<html>");
        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 test::runTask(f.service.parse(u"A"_s, f.connection)));
    }

    void queueReadsInPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("complete");

        QTest::newRow("empty") << 0 << 1 << 0 << true;
        QTest::newRow("one full page") << 200 << 1 << 200 << true;
        QTest::newRow("one row past a page") << 201 << 2 << 201 << true;
        QTest::newRow("longer than 25 pages") << 6000 << 25 << 5000 << false;
    }

    void queueReadsInPages()
    {
        QFETCH(int, rows);
        QFETCH(int, requests);
        QFETCH(int, read);
        QFETCH(bool, complete);
        Fixture f;
        f.radarr.queue = queueRows(rows);
        const test::LogWatch watch;

        const RadarrService::Queue queue = test::runTask(f.service.fetchQueue(f.connection));

        const auto sent = f.radarr.server().requests("GET", u"/api/v3/queue"_s);
        QCOMPARE(sent.size(), requests);
        QCOMPARE(sent.last().query.toString(),
                 u"page=%1&pageSize=200&includeMovie=true"_s.arg(requests));
        QCOMPARE(queue.rows.size(), read);
        if (read > 0)
            QCOMPARE(queue.rows.last().id, read);
        QCOMPARE(queue.queueComplete, complete);
        const QString truncated = u"[WARNING] Radarr queue: read 5000 of 6000 rows. Removals that "
                                  "could untrack a shared download will be refused until the "
                                  "whole queue can be read."_s;
        QCOMPARE(watch.lines(), complete ? QStringList() : QStringList {truncated});

        // The same shortfall is not reported twice.
        test::runTask(f.service.fetchQueue(f.connection));
        QCOMPARE(watch.lines(), complete ? QStringList() : QStringList {truncated});
    }

    void importingRowIsNeverRemoved_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<qint64>("id");

        QTest::newRow("refuseShared") << Check::refuseShared << qint64(101);
        QTest::newRow("unchecked") << Check::unchecked << qint64(102);
        QTest::newRow("refuseUnlessAllEmpty") << Check::refuseUnlessAllEmpty << qint64(103);
        QTest::newRow("refuseUnlessAllUnimportable")
            << Check::refuseUnlessAllUnimportable << qint64(104);
    }

    void importingRowIsNeverRemoved()
    {
        QFETCH(Check, check);
        QFETCH(qint64, id);
        Fixture f;
        RadarrQueueItem row = downloadingRow(id, u"abc"_s);
        row.title.reset();
        row.trackedDownloadState = u"importing"_s;
        f.radarr.queue = QJsonArray {rowJson(row)};
        const test::LogWatch watch;

        QVERIFY(!test::runTask(f.service.removeQueueItem(row, true, check, false, f.connection)));

        QVERIFY(f.radarr.server().requests().isEmpty());
        QCOMPARE(watch.lines(),
                 QStringList {u"[WARNING] Radarr queue: refusing to remove '#%1' — Radarr is "
                              "importing it (state: importing, status: downloading). "
                              "Interrupting an import loses the file."_s.arg(id)});
    }

    void importingExecutableIsRemovedFromTheClient()
    {
        Fixture f;
        test::TempFolder download;
        download.write(u"setup.exe"_s, "MZ");
        RadarrQueueItem row = downloadingRow(7);
        row.trackedDownloadState = u"importing"_s;
        row.outputPath = download.path();
        row.downloadClientHasPostImportCategory = true;
        f.radarr.queue = QJsonArray {rowJson(row)};
        const test::LogWatch watch;

        QVERIFY(test::runTask(
            f.service.removeQueueItem(row, true, Check::unchecked, false, f.connection)));

        const auto sent = f.radarr.server().requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.toString(),
                 u"removeFromClient=true&blocklist=true&changeCategory=true"_s);
        QCOMPARE(watch.lines(),
                 QStringList {u"[WARNING] Radarr queue: removing 'Film 7' from the download "
                              "client as well — it is not a video but an executable "
                              "('setup.exe')"_s});
    }

    void sharedDownloadGuard_data()
    {
        QTest::addColumn<bool>("partialRead");
        QTest::addColumn<Check>("check");
        QTest::addColumn<bool>("removed");

        QTest::newRow("shared, refuseShared") << false << Check::refuseShared << false;
        QTest::newRow("shared, unchecked") << false << Check::unchecked << true;
        QTest::newRow("partial, refuseShared") << true << Check::refuseShared << false;
        QTest::newRow("partial, refuseUnlessAllEmpty")
            << true << Check::refuseUnlessAllEmpty << false;
        QTest::newRow("partial, refuseUnlessAllUnimportable")
            << true << Check::refuseUnlessAllUnimportable << false;
        QTest::newRow("partial, unchecked") << true << Check::unchecked << true;
    }

    void sharedDownloadGuard()
    {
        QFETCH(bool, partialRead);
        QFETCH(Check, check);
        QFETCH(bool, removed);
        Fixture f;
        const RadarrQueueItem row = downloadingRow(1, u"shared-id"_s);
        f.radarr.queue = QJsonArray {rowJson(row), rowJson(downloadingRow(2, u"shared-id"_s))};
        if (partialRead)
            f.radarr.server()
                .on("GET", u"/api/v3/queue"_s)
                .reply(200, QJsonObject {{u"records"_s, QJsonArray()}, {u"totalRecords"_s, 5}});

        QCOMPARE(test::runTask(f.service.removeQueueItem(row, true, check, false, f.connection)),
                 removed);
        QCOMPARE(f.radarr.server().requests("DELETE", u"/api/v3/queue/1"_s).size(),
                 removed ? 1 : 0);
    }

    void unsharedRowIsRemoved()
    {
        Fixture f;
        RadarrQueueItem lone = downloadingRow(3);
        f.radarr.queue = QJsonArray {rowJson(lone), rowJson(downloadingRow(4, u"other"_s))};
        QVERIFY(test::runTask(
            f.service.removeQueueItem(lone, false, Check::refuseShared, false, f.connection)));
        QCOMPARE(f.radarr.server().requests("DELETE", u"/api/v3/queue/3"_s).size(), 1);
    }

    void removalQuery_data()
    {
        QTest::addColumn<RadarrQueueItem>("row");
        QTest::addColumn<bool>("blocklist");
        QTest::addColumn<bool>("skipRedownload");
        QTest::addColumn<QString>("query");

        RadarrQueueItem withCategory = downloadingRow(5);
        withCategory.downloadClientHasPostImportCategory = true;
        RadarrQueueItem empty = downloadingRow(6);
        empty.sizeleft = 1000;
        QTest::newRow("all four items")
            << withCategory << true << true
            << u"removeFromClient=false&blocklist=true&skipRedownload=true&changeCategory=true"_s;
        QTest::newRow("no data, no category")
            << empty << false << false << u"removeFromClient=true&blocklist=false"_s;
    }

    void removalQuery()
    {
        QFETCH(RadarrQueueItem, row);
        QFETCH(bool, blocklist);
        QFETCH(bool, skipRedownload);
        QFETCH(QString, query);
        Fixture f;
        f.radarr.queue = QJsonArray {rowJson(row)};
        QVERIFY(test::runTask(f.service.removeQueueItem(row, blocklist, Check::unchecked,
                                                        skipRedownload, f.connection)));
        const auto sent = f.radarr.server().requests("DELETE", u"/api/v3/queue/*"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.toString(), query);
    }

    void removalAnswers()
    {
        Fixture f;
        const RadarrQueueItem gone = downloadingRow(9);
        QVERIFY(test::runTask(
            f.service.removeQueueItem(gone, true, Check::unchecked, false, f.connection)));
        f.radarr.server().on("DELETE", u"/api/v3/queue/*"_s).reply(500);
        QCOMPARE(
            failureOf(f.service.removeQueueItem(gone, true, Check::unchecked, false, f.connection)),
            IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void movieByTmdbId_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<qint64>>("radarrId");

        QTest::newRow("filtered") << QByteArray() << std::optional<qint64>(2);
        QTest::newRow("filter ignored") << QByteArray(
            R"([{"id":1,"tmdbId":500,"title":"A","hasFile":false,"isAvailable":false,"monitored":true,"status":"x"},)"
            R"({"id":2,"tmdbId":603,"title":"B","hasFile":false,"isAvailable":false,"monitored":true,"status":"x"}])")
                                        << std::optional<qint64>(2);
        QTest::newRow("only other films") << QByteArray(
            R"([{"id":1,"tmdbId":500,"title":"A","hasFile":false,"isAvailable":false,"monitored":true,"status":"x"}])")
                                          << std::optional<qint64>();
        QTest::newRow("empty") << QByteArray("[]") << std::optional<qint64>();
    }

    void movieByTmdbId()
    {
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<qint64>, radarrId);
        Fixture f;
        f.radarr.movies = {QJsonObject {{u"id"_s, 1},
                                        {u"tmdbId"_s, 500},
                                        {u"title"_s, u"Alien"_s},
                                        {u"hasFile"_s, false},
                                        {u"isAvailable"_s, false},
                                        {u"monitored"_s, false},
                                        {u"status"_s, u"released"_s}},
                           QJsonObject {{u"id"_s, 2},
                                        {u"isAvailable"_s, false},
                                        {u"tmdbId"_s, 603},
                                        {u"title"_s, u"The Matrix"_s},
                                        {u"hasFile"_s, true},
                                        {u"monitored"_s, true},
                                        {u"status"_s, u"released"_s},
                                        {u"year"_s, 1999}}};
        if (!answer.isEmpty())
            f.radarr.server().on("GET", u"/api/v3/movie"_s).reply(200, answer);

        const auto status = test::runTask(f.service.movies(603, f.connection));

        QCOMPARE(f.radarr.server().requests("GET", u"/api/v3/movie"_s).first().query.toString(),
                 u"tmdbId=603"_s);
        QCOMPARE(status.has_value(), radarrId.has_value());
        if (status)
            QCOMPARE(status->radarrId, *radarrId);
        if (answer.isEmpty())
            QCOMPARE(*status,
                     (RadarrMovieStatus {2, 603, u"The Matrix"_s, true, false, true, u"released"_s,
                                         std::nullopt, std::nullopt}));
    }

    void monitoring()
    {
        Fixture f;
        f.radarr.movies = {QJsonObject {{u"id"_s, 5}, {u"monitored"_s, true}, {u"extra"_s, 7}}};
        const test::LogWatch watch;

        test::runTask(f.service.setMonitored(5, true, f.connection));
        QVERIFY(f.radarr.server().requests("PUT", u"/api/v3/movie/5"_s).isEmpty());

        test::runTask(f.service.setMonitored(5, false, f.connection));
        test::runTask(f.service.setMonitored(5, false, f.connection));
        QCOMPARE(f.radarr.server().requests("PUT", u"/api/v3/movie/5"_s).size(), 2);
        QCOMPARE(f.radarr.movies.first().toObject(),
                 (QJsonObject {{u"id"_s, 5}, {u"monitored"_s, false}, {u"extra"_s, 7}}));
        QCOMPARE(watch.lines(),
                 (QStringList {
                     u"[INFO] Radarr movie 5 already monitored — skipping re-monitor"_s,
                     u"[INFO] Unmonitored 'Unknown' in Radarr (ID: 5) after successful rename"_s,
                     u"[INFO] Unmonitored 'Unknown' in Radarr (ID: 5) after successful rename"_s}));
    }

    void deletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<std::optional<int>>("failure");

        QTest::newRow("deleted") << 200 << QByteArray() << QString() << std::optional<int>();
        QTest::newRow("already gone")
            << 404 << QByteArray() << u"[INFO] Radarr movie 9 already removed (404)"_s
            << std::optional<int>();
        QTest::newRow("row not found")
            << 500 << QByteArray("Expected query to return 1 rows but returned 0")
            << u"[INFO] Radarr movie 9 already removed (server returned 500 — row not found)"_s
            << std::optional<int>();
        QTest::newRow("server error")
            << 500 << QByteArray("boom") << u"[ERROR] Radarr DELETE failed (HTTP 500): boom"_s
            << std::optional<int>(500);
        QTest::newRow("forbidden, empty body")
            << 403 << QByteArray() << u"[ERROR] Radarr DELETE failed (HTTP 403): "_s
            << std::optional<int>(403);
        QTest::newRow("forbidden, not UTF-8")
            << 403 << QByteArray("\xff") << u"[ERROR] Radarr DELETE failed (HTTP 403): no body"_s
            << std::optional<int>(403);
    }

    void deletion()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        QFETCH(std::optional<int>, failure);
        Fixture f;
        f.radarr.server().on("DELETE", u"/api/v3/movie/9"_s).reply(status, body);
        const test::LogWatch watch;
        const auto error = failureOf(f.service.deleteMovie(9, false, f.connection));
        QCOMPARE(error.has_value(), failure.has_value());
        if (failure)
            QCOMPARE(*error, IntegrationError::deleteFailed(*failure));
        QCOMPARE(watch.lines(), logged.isEmpty() ? QStringList() : QStringList {logged});
        QCOMPARE(
            f.radarr.server().requests("DELETE", u"/api/v3/movie/9"_s).first().query.toString(),
            u"deleteFiles=false&addImportExclusion=false"_s);
    }

    void clearingFileRecords()
    {
        Fixture f;
        f.radarr.movies = {
            QJsonObject {{u"id"_s, 5}, {u"title"_s, u"Heat"_s}, {u"monitored"_s, false}}};
        f.radarr.movieFiles = {QJsonObject {{u"id"_s, 12}, {u"movieId"_s, 5}}};
        f.radarr.server()
            .on("GET", u"/api/v3/moviefile"_s)
            .reply(200, QByteArray(R"([{"id":12},{"id":0},{"id":"x"},{}])"));
        const test::LogWatch watch;

        test::runTask(f.service.clearMovieFiles(5, f.connection));

        QCOMPARE(f.radarr.server().requests("DELETE", u"/api/v3/moviefile/*"_s).size(), 1);
        QCOMPARE(f.radarr.server().requests("DELETE", u"/api/v3/moviefile/*"_s).first().path,
                 u"/api/v3/moviefile/12"_s);
        QCOMPARE(f.radarr.movies.first().toObject().value(u"monitored"_s), QJsonValue(true));
        QCOMPARE(
            watch.lines(),
            (QStringList {
                u"[INFO] Re-monitored 'Heat' in Radarr (ID: 5)"_s,
                u"[INFO] Cleared 1 Radarr file record(s) for movie 5 after removing the rejected file"_s}));
    }

    void failedFileDeletionStopsBeforeRemonitoring()
    {
        Fixture f;
        f.radarr.movies = {QJsonObject {{u"id"_s, 5}, {u"monitored"_s, false}}};
        f.radarr.movieFiles = {QJsonObject {{u"id"_s, 1}, {u"movieId"_s, 5}},
                               QJsonObject {{u"id"_s, 2}, {u"movieId"_s, 5}}};
        f.radarr.server().on("DELETE", u"/api/v3/moviefile/2"_s).reply(500);
        QCOMPARE(failureOf(f.service.clearMovieFiles(5, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
        QCOMPARE(f.radarr.movieFiles.size(), 1);
        QVERIFY(f.radarr.server().requests("PUT", u"/api/v3/movie/5"_s).isEmpty());
    }

    void failedRemonitoringIsOnlyLogged()
    {
        Fixture f;
        const test::LogWatch watch;
        test::runTask(f.service.clearMovieFiles(5, f.connection));
        const QStringList lines = watch.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(
            u"[WARNING] Radarr: could not re-monitor movie 5 after clearing its file record ("_s));
    }

    void grabMatch()
    {
        Fixture f;
        const QJsonObject film {
            {u"id"_s, 5}, {u"tmdbId"_s, 949}, {u"title"_s, u"Heat"_s}, {u"year"_s, 1995}};
        auto record = [&](qint64 id, qint64 movieId, const QString &event, const QString &source) {
            return QJsonObject {{u"id"_s, id},
                                {u"movieId"_s, movieId},
                                {u"eventType"_s, event},
                                {u"date"_s, u"2024-01-01T00:00:00Z"_s},
                                {u"sourceTitle"_s, source},
                                {u"movie"_s, film},
                                {u"downloadId"_s, u"d%1"_s.arg(id)}};
        };
        QJsonObject noMovie = record(4, 5, u"grabbed"_s, u"Heat.1995.1080p.BluRay"_s);
        noMovie.remove(u"movie"_s);
        f.radarr.history = {record(1, 6, u"grabbed"_s, u"Heat.1995.1080p.BluRay"_s),
                            record(2, 5, u"Grabbed"_s, u"Heat.1995.1080p.BluRay"_s),
                            record(3, 5, u"grabbed"_s, u"Other.2001.1080p"_s),
                            noMovie,
                            record(5, 5, u"grabbed"_s, u"Heat.1995.1080p.BluRay"_s),
                            record(6, 5, u"grabbed"_s, u"Heat.1995.1080p.BluRay"_s)};
        // The fake filters by film; this answer does not, as a server may not.
        f.radarr.server().on("GET", u"/api/v3/history/movie"_s).reply(200, f.radarr.history);

        const auto match = test::runTask(
            f.service.grabbedHistory(u"Heat.1995.1080p.BluRay.mkv"_s, 5, f.connection));

        QCOMPARE(match, (RadarrService::GrabMatch {949, u"Heat"_s, 1995, u"d5"_s}));
        QCOMPARE(
            f.radarr.server().requests("GET", u"/api/v3/history/movie"_s).first().query.toString(),
            u"movieId=5&includeMovie=true"_s);
        QCOMPARE(test::runTask(f.service.grabbedHistory(u"Unrelated.mkv"_s, 5, f.connection)),
                 std::nullopt);
    }

    void addingAFilm_data()
    {
        QTest::addColumn<std::optional<QString>>("moviesFolder");
        QTest::addColumn<QJsonArray>("roots");
        QTest::addColumn<bool>("monitored");
        QTest::addColumn<QString>("rootFolderPath");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("warned");

        const QJsonArray roots {QJsonObject {{u"id"_s, 1}, {u"path"_s, u"/data/other"_s}},
                                QJsonObject {{u"id"_s, 2}, {u"path"_s, u"/data/movies/"_s}}};
        QTest::newRow("movie folder is a root folder")
            << std::optional<QString>(u"/data/movies"_s) << roots << true << u"/data/movies/"_s
            << u"/data/movies/Heat Director's Cut (1995)"_s << false;
        QTest::newRow("letter case differs")
            << std::optional<QString>(u"/data/Movies"_s) << roots << false << u"/default/"_s
            << u"/default/Heat Director's Cut (1995)"_s << true;
        QTest::newRow("no movie folder")
            << std::optional<QString>() << roots << true << u"/default/"_s
            << u"/default/Heat Director's Cut (1995)"_s << true;
    }

    void addingAFilm()
    {
        QFETCH(std::optional<QString>, moviesFolder);
        QFETCH(QJsonArray, roots);
        QFETCH(bool, monitored);
        QFETCH(QString, rootFolderPath);
        QFETCH(QString, path);
        QFETCH(bool, warned);
        Fixture f;
        f.service.setMoviesFolderSource([moviesFolder] { return moviesFolder; });
        f.connection.defaultQualityProfileId = 4;
        f.connection.defaultRootPath = u"/default/"_s;
        f.radarr.rootFolders = roots;
        f.radarr.lookups.insert(949,
                                QJsonObject {{u"tmdbId"_s, 949},
                                             {u"title"_s, u"Heat: Director's Cut"_s},
                                             {u"year"_s, 1995},
                                             {u"overview"_s, u"dropped"_s}});
        const test::LogWatch watch;

        QCOMPARE(test::runTask(f.service.addMovie(949, monitored, f.connection)),
                 std::optional<qint64>(1));

        const QJsonObject sent =
            f.radarr.server().requests("POST", u"/api/v3/movie"_s).first().json().object();
        QCOMPARE(sent,
                 (QJsonObject {{u"tmdbId"_s, 949},
                               {u"title"_s, u"Heat: Director's Cut"_s},
                               {u"year"_s, 1995},
                               {u"rootFolderPath"_s, rootFolderPath},
                               {u"path"_s, path},
                               {u"qualityProfileId"_s, 4},
                               {u"minimumAvailability"_s, u"released"_s},
                               {u"monitored"_s, monitored},
                               {u"addOptions"_s, QJsonObject {{u"searchForMovie"_s, monitored}}}}));
        QStringList expected;
        if (warned)
            expected.append(u"[WARNING] Radarr: adding 'Heat: Director's Cut' at %1; the app's "
                            "movie folder is not one of Radarr's root folders, so the library "
                            "guard counts it under another root"_s.arg(path));
        expected.append(
            u"[INFO] Successfully added movie (TMDb ID: 949, Radarr ID: 1) to Radarr"_s);
        QCOMPARE(watch.lines(), expected);
    }

    void addRefusals()
    {
        Fixture f;
        f.service.setMoviesFolderSource([] { return std::optional<QString>(); });
        f.radarr.lookups.insert(949, QJsonObject {{u"tmdbId"_s, 949}, {u"title"_s, u"Heat"_s}});
        QCOMPARE(failureOf(f.service.addMovie(949, true, f.connection)),
                 IntegrationError(IntegrationError::Case::missingConfiguration));
        QVERIFY(f.radarr.server().requests().isEmpty());

        f.connection.defaultQualityProfileId = 4;
        f.connection.defaultRootPath = u"/default"_s;
        f.radarr.movies = {QJsonObject {{u"id"_s, 3}, {u"tmdbId"_s, 949}}};
        QCOMPARE(failureOf(f.service.addMovie(949, true, f.connection)),
                 IntegrationError(IntegrationError::Case::itemAlreadyExists));
    }

    void searchCommand()
    {
        Fixture f;
        test::runTask(f.service.searchMovie(12, f.connection));
        QCOMPARE(f.radarr.server().requests("POST", u"/api/v3/command"_s).first().json().object(),
                 (QJsonObject {{u"name"_s, u"MoviesSearch"_s}, {u"movieIds"_s, QJsonArray {12}}}));

        f.radarr.server().on("POST", u"/api/v3/command"_s).reply(409);
        const test::LogWatch watch;
        QCOMPARE(failureOf(f.service.searchMovie(12, f.connection)),
                 IntegrationError::grabFailed(409, QString()));
        QCOMPARE(watch.lines(), QStringList {u"[ERROR] Radarr grab release failed (HTTP 409): "_s});
    }

    void markingHistoryFailed_data()
    {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<std::optional<int>>("marked");

        QTest::newRow("newer folder import wins over the grab") << QByteArray(
            R"([{"id":1,"eventType":"grabbed","date":"2024-01-01T10:00:00Z"},)"
            R"({"id":2,"eventType":"downloadFolderImported","date":"2024-01-02T10:00:00Z"}])")
                                                                << std::optional<int>(2);
        QTest::newRow("later of two grabs") << QByteArray(
            R"([{"id":1,"eventType":"grabbed","date":"2024-01-01T10:00:00Z"},)"
            R"({"id":3,"eventType":"grabbed","date":"2024-02-01T10:00:00Z"},)"
            R"({"id":4,"eventType":"movieFileDeleted","date":"2024-03-01T10:00:00Z"}])")
                                            << std::optional<int>(3);
        QTest::newRow("undated grab loses")
            << QByteArray(R"([{"id":1,"eventType":"grabbed"},)"
                          R"({"id":5,"eventType":"grabbed","date":"2001-01-01T10:00:00Z"}])")
            << std::optional<int>(5);
        QTest::newRow("newest id as text")
            << QByteArray(R"([{"id":"7","eventType":"grabbed","date":"2024-02-01T10:00:00Z"},)"
                          R"({"id":6,"eventType":"grabbed","date":"2024-01-01T10:00:00Z"}])")
            << std::optional<int>();
        QTest::newRow("empty") << QByteArray("[]") << std::optional<int>();
        QTest::newRow("object") << QByteArray(R"({"id":1,"eventType":"grabbed"})")
                                << std::optional<int>();
        QTest::newRow("number among objects")
            << QByteArray(R"([{"id":1,"eventType":"grabbed"},3])") << std::optional<int>();
    }

    void markingHistoryFailed()
    {
        QFETCH(QByteArray, history);
        QFETCH(std::optional<int>, marked);
        Fixture f;
        f.radarr.server().on("GET", u"/api/v3/history/movie"_s).reply(200, history);
        f.radarr.server().on("POST", u"/api/v3/history/failed/*"_s).reply(204);
        const test::LogWatch watch;

        QCOMPARE(test::runTask(f.service.markHistoryFailed(8, u"Heat"_s, f.connection)),
                 marked.has_value());

        QCOMPARE(
            f.radarr.server().requests("GET", u"/api/v3/history/movie"_s).first().query.toString(),
            u"movieId=8&includeMovie=false"_s);
        const auto marks = f.radarr.server().requests("POST", u"/api/v3/history/failed/*"_s);
        QCOMPARE(marks.size(), marked ? 1 : 0);
        if (marked) {
            QCOMPARE(marks.first().path, u"/api/v3/history/failed/%1"_s.arg(*marked));
            QCOMPARE(
                watch.lines(),
                QStringList {
                    u"[INFO] Radarr: marked history as failed for 'Heat' (history %1) — release blocklisted"_s
                        .arg(*marked)});
        }
    }

    void markingHistoryFailedNeverThrows()
    {
        Fixture f;
        f.radarr.server()
            .on("GET", u"/api/v3/history/movie"_s)
            .reply(200, QByteArray(R"([{"id":1,"eventType":"grabbed"}])"));
        f.radarr.server().on("POST", u"/api/v3/history/failed/*"_s).reply(409);
        QVERIFY(!test::runTask(f.service.markHistoryFailed(8, u"Heat"_s, f.connection)));

        f.radarr.server().on("GET", u"/api/v3/history/movie"_s).reply(404);
        QVERIFY(!test::runTask(f.service.markHistoryFailed(8, u"Heat"_s, f.connection)));
        QCOMPARE(f.radarr.server().requests("POST", u"/api/v3/history/failed/*"_s).size(), 1);

        test::runTask(f.service.deleteAPIKey(f.connection.id));
        const qsizetype sent = f.radarr.server().requests().size();
        QVERIFY(!test::runTask(f.service.markHistoryFailed(8, u"Heat"_s, f.connection)));
        QCOMPARE(f.radarr.server().requests().size(), sent);
    }

    void blocklistAndReplace_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("historyHasGrab");
        QTest::addColumn<bool>("blocklisted");
        QTest::addColumn<QString>("queueDeleted");
        QTest::addColumn<bool>("historyMarked");

        QTest::newRow("queue row removed")
            << u"own"_s << true << true << u"/api/v3/queue/30"_s << false;
        QTest::newRow("shared download, history marked")
            << u"shared"_s << true << true << QString() << true;
        QTest::newRow("no queue row, history marked")
            << u"other"_s << true << true << QString() << true;
        QTest::newRow("neither way") << u"other"_s << false << false << QString() << false;
    }

    void blocklistAndReplace()
    {
        QFETCH(QString, queue);
        QFETCH(bool, historyHasGrab);
        QFETCH(bool, blocklisted);
        QFETCH(QString, queueDeleted);
        QFETCH(bool, historyMarked);
        Fixture f;
        f.radarr.movies = {QJsonObject {{u"id"_s, 5},
                                        {u"tmdbId"_s, 949},
                                        {u"title"_s, u"Heat"_s},
                                        {u"hasFile"_s, true},
                                        {u"isAvailable"_s, true},
                                        {u"monitored"_s, false},
                                        {u"status"_s, u"released"_s}}};
        f.radarr.movieFiles = {QJsonObject {{u"id"_s, 12}, {u"movieId"_s, 5}}};
        RadarrQueueItem own = downloadingRow(30, u"dl-a"_s);
        own.movieId = 5;
        RadarrQueueItem other = downloadingRow(31, u"dl-a"_s);
        other.movieId = 6;
        if (queue == u"shared"_s)
            f.radarr.queue = {rowJson(own), rowJson(other)};
        RadarrQueueItem lone = downloadingRow(30, u"dl-b"_s);
        lone.movieId = 5;
        if (queue == u"own"_s)
            f.radarr.queue = {rowJson(other), rowJson(lone)};
        if (queue == u"other"_s)
            f.radarr.queue = {rowJson(other)};
        if (historyHasGrab)
            f.radarr.history = {QJsonObject {{u"id"_s, 77},
                                             {u"movieId"_s, 5},
                                             {u"eventType"_s, u"grabbed"_s},
                                             {u"date"_s, u"2024-01-01T00:00:00Z"_s}}};
        f.radarr.server().on("POST", u"/api/v3/history/failed/*"_s).reply(200);

        QCOMPARE(test::runTask(f.service.blocklistAndReplace(949, f.connection)), blocklisted);

        const auto deletes = f.radarr.server().requests("DELETE", u"/api/v3/queue/*"_s);
        QCOMPARE(deletes.size(), queueDeleted.isEmpty() ? 0 : 1);
        if (!queueDeleted.isEmpty())
            QCOMPARE(deletes.first().path, queueDeleted);
        QCOMPARE(f.radarr.server().requests("POST", u"/api/v3/history/failed/77"_s).size(),
                 historyMarked ? 1 : 0);
        // The file record goes and a new search starts only once the release is blocklisted.
        QCOMPARE(f.radarr.movieFiles.isEmpty(), blocklisted);
        QCOMPARE(f.radarr.server().requests("POST", u"/api/v3/command"_s).size(),
                 blocklisted ? 1 : 0);
    }

    void blocklistAndReplaceEdges()
    {
        Fixture f;
        const test::LogWatch watch;
        QVERIFY(!test::runTask(f.service.blocklistAndReplace(949, f.connection)));
        QCOMPARE(watch.lines(),
                 QStringList {
                     u"[WARNING] Radarr blocklist: movie not found in Radarr (TMDB ID: 949)"_s});
        QCOMPARE(f.radarr.server().requests().size(), 1);

        // A failed search leaves the release blocklisted.
        f.radarr.movies = {QJsonObject {{u"id"_s, 5},
                                        {u"tmdbId"_s, 949},
                                        {u"title"_s, u"Heat"_s},
                                        {u"hasFile"_s, true},
                                        {u"isAvailable"_s, true},
                                        {u"monitored"_s, true},
                                        {u"status"_s, u"released"_s}}};
        f.radarr.history = {
            QJsonObject {{u"id"_s, 77}, {u"movieId"_s, 5}, {u"eventType"_s, u"grabbed"_s}}};
        f.radarr.server().on("POST", u"/api/v3/history/failed/*"_s).reply(200);
        f.radarr.server().on("POST", u"/api/v3/command"_s).reply(500, "down");
        QVERIFY(test::runTask(f.service.blocklistAndReplace(949, f.connection)));
        QVERIFY(watch.lines().contains(
            u"[ERROR] Radarr: failed to trigger re-search for 'Heat': Grab failed (HTTP 500): down"_s));

        test::runTask(f.service.deleteAPIKey(f.connection.id));
        QCOMPARE(failureOf(f.service.blocklistAndReplace(949, f.connection)),
                 IntegrationError(IntegrationError::Case::missingAPIKey));
    }

    void releaseList()
    {
        Fixture f;
        f.radarr.server()
            .on("GET", u"/api/v3/release"_s)
            .reply(200,
                   QByteArray(R"([{"guid":"a","title":"One","indexerId":2},{"seeders":"x"}])"));
        const test::LogWatch watch;
        const QList<RadarrRelease> found = test::runTask(f.service.releases(42, f.connection));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).guid, u"a"_s);
        QCOMPARE(found.at(0).indexerId, 2);
        QCOMPARE(found.at(1).guid, std::nullopt);
        QCOMPARE(f.radarr.server().requests("GET", u"/api/v3/release"_s).first().query.toString(),
                 u"movieId=42"_s);
        QVERIFY(watch.lines().isEmpty());
    }

    void releaseListFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("log");

        const QStringList logged {u"[ERROR] RadarrRelease: response is not a JSON array"_s};
        QTest::newRow("server error") << 500 << QByteArray("[]") << QStringList();
        QTest::newRow("object") << 200 << QByteArray(R"({"guid":"a"})") << logged;
        QTest::newRow("array with a null") << 200 << QByteArray(R"([{},{},{},null])") << logged;
    }

    void releaseListFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, log);
        Fixture f;
        f.radarr.server().on("GET", u"/api/v3/release"_s).reply(status, body);
        const test::LogWatch watch;
        QCOMPARE(failureOf(f.service.releases(42, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
        QCOMPARE(watch.lines(), log);
    }

    void grabSendsTheRelease()
    {
        Fixture f;
        f.radarr.server().on("POST", u"/api/v3/release"_s).reply(201);
        test::runTask(f.service.grabRelease(u"guid-1"_s, 3, 42, f.connection));
        const auto sent = f.radarr.server().requests("POST", u"/api/v3/release"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().object(),
                 (QJsonObject {{u"guid"_s, u"guid-1"_s}, {u"indexerId"_s, 3}, {u"movieId"_s, 42}}));
        QCOMPARE(sent.first().headers.value("Content-Type"), QByteArray("application/json"));
    }

    void refusedGrabIsSentOnce_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<std::optional<QString>>("detail");

        const QByteArray long301(301, 'x');
        QTest::newRow("rejection named")
            << 400 << QByteArray("Release rejected") << u"Release rejected"_s
            << std::optional<QString>(u"Release rejected"_s);
        QTest::newRow("empty body")
            << 500 << QByteArray() << QString() << std::optional<QString>(QString());
        QTest::newRow("not UTF-8")
            << 400 << QByteArray("\xff\xfe") << u"no body"_s << std::optional<QString>();
        QTest::newRow("301 characters")
            << 400 << long301 << QString(300, u'x') + u" [truncated, 301 chars total]"_s
            << std::optional<QString>(QString::fromLatin1(long301));
    }

    void refusedGrabIsSentOnce()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        QFETCH(std::optional<QString>, detail);
        Fixture f;
        f.radarr.server().on("POST", u"/api/v3/release"_s).reply(status, body);
        const test::LogWatch watch;
        const auto failure = failureOf(f.service.grabRelease(u"g"_s, 3, 42, f.connection));
        QCOMPARE(failure, IntegrationError::grabFailed(status, detail));
        QCOMPARE(f.radarr.server().requests("POST", u"/api/v3/release"_s).size(), 1);
        QCOMPARE(
            watch.lines(),
            QStringList {u"[ERROR] Radarr grab release failed (HTTP %1, movieId: 42): %2"_s.arg(
                QString::number(status), logged)});
    }

    void unreachableGrabIsTriedTwice()
    {
        Fixture f;
        const test::RefusingPort refusing;
        f.connection.serverURL = refusing.url().toString();
        const auto probe = test::start(f.service.grabRelease(u"g"_s, 3, 42, f.connection));
        QTRY_COMPARE(f.clock.pendingSleepers(), 1);
        QVERIFY(!probe->done);
        f.clock.advance(std::chrono::milliseconds(499));
        QVERIFY(!probe->done);
        f.clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(probe->done);
        QVERIFY(probe->error);
        QVERIFY_THROWS_EXCEPTION(platform::HttpError, std::rethrow_exception(probe->error));
        QCOMPARE(f.clock.pendingSleepers(), 0);
    }

    void logTruncation_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("logged");

        const QString lines300 =
            QString(99, u'a') + u'\n' + QString(100, u'b') + u'\r' + QString(99, u'c');
        const QString firstLine20 = QString(20, u'a') + u'\n' + QString(379, u'b');
        // "e" and a combining acute accent are one character to a reader.
        QString accented;
        for (int i = 0; i < 301; ++i)
            accented += u"e\u0301"_s;
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("300 characters on several lines")
            << std::optional(lines300) << std::optional(lines300);
        QTest::newRow("long text, short first line")
            << std::optional(firstLine20)
            << std::optional(QString(20, u'a') + u" [truncated, 400 chars total]"_s);
        QTest::newRow("counted as a reader counts")
            << std::optional(accented)
            << std::optional(accented.left(600) + u" [truncated, 301 chars total]"_s);
    }

    void logTruncation()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QString>, logged);
        QCOMPARE(RadarrService::truncatedForLog(text), logged);
    }
};

} // namespace kivora

Q_DECLARE_METATYPE(kivora::RadarrService::SharedDownloadCheck)
Q_DECLARE_METATYPE(kivora::RadarrQueueItem)

QTEST_GUILESS_MAIN(kivora::RadarrServiceTest)
#include "tst_radarrservice.moc"
