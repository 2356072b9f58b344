#include "arr/SonarrTestFixture.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"
#include "support/LogWatch.h"
#include "support/TaskProbe.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Fixture = test::SonarrFixture;
using Guard = SonarrService::SharedDownloadGuard;

// A row of series 7 that has received half its data.
QJsonObject queueRow(qint64 id, std::optional<QString> downloadId = std::nullopt, qint64 season = 1,
                     qint64 episode = 1)
{
    QJsonObject row {
        {u"id"_s, id},
        {u"seriesId"_s, 7},
        {u"title"_s, u"Night.Harbor.S%1E%2"_s.arg(season).arg(episode)},
        {u"status"_s, u"downloading"_s},
        {u"trackedDownloadState"_s, u"downloading"_s},
        {u"size"_s, 1000},
        {u"sizeleft"_s, 500},
        {u"downloadClientHasPostImportCategory"_s, true},
        {u"episode"_s, QJsonObject {{u"seasonNumber"_s, season}, {u"episodeNumber"_s, episode}}}};
    if (downloadId)
        row.insert(u"downloadId"_s, *downloadId);
    return row;
}

SonarrQueueItem item(const QJsonObject &row)
{
    return json::decode<SonarrQueueItem>(QJsonDocument(row).toJson());
}

QJsonArray manyRows(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject {{u"id"_s, i + 1}});
    return rows;
}

// Sonarr's queue answering `total` rows but sending only `rows`, on page 1.
void answerQueue(test::FakeArr &sonarr, const QJsonArray &rows, int total)
{
    sonarr.server()
        .on("GET", u"/api/v3/queue"_s)
        .handle([rows, total](const test::RecordedRequest &request) {
            const bool first = request.query.queryItemValue(u"page"_s) == u"1"_s;
            return test::FakeAnswer::json(200,
                                          QJsonObject {{u"records"_s, first ? rows : QJsonArray()},
                                                       {u"totalRecords"_s, total}});
        });
}

QString truncationLine(int read, int total)
{
    return u"[WARNING] Sonarr queue: read %1 of %2 rows. Removals that could untrack a shared "
           "download will be refused until the whole queue can be read."_s.arg(read)
               .arg(total);
}

QJsonObject historyRecord(std::optional<qint64> id, const QString &eventType, const QString &date,
                          qint64 episode = 2)
{
    QJsonObject record {
        {u"seriesId"_s, 7},
        {u"eventType"_s, eventType},
        {u"date"_s, date},
        {u"episode"_s, QJsonObject {{u"seasonNumber"_s, 1}, {u"episodeNumber"_s, episode}}}};
    if (id)
        record.insert(u"id"_s, *id);
    return record;
}

} // namespace

class SonarrQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void queueReadsInPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("complete");

        QTest::newRow("empty queue") << 0 << 1 << 0 << true;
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
        f.sonarr.queue = manyRows(rows);
        const test::LogWatch watch;

        const SonarrService::Queue queue = test::runTask(f.service.fetchQueue(f.connection));

        const auto sent = f.sonarr.server().requests("GET", u"/api/v3/queue"_s);
        QCOMPARE(sent.size(), requests);
        QCOMPARE(sent.last().query.toString(),
                 u"page=%1&pageSize=200&includeSeries=true&includeEpisode=true"_s.arg(requests));
        QCOMPARE(queue.rows.size(), read);
        QCOMPARE(queue.complete, complete);
        const QStringList truncated =
            complete ? QStringList() : QStringList {truncationLine(read, rows)};
        QCOMPARE(watch.lines(), truncated);

        // The same shortfall is reported once; another one again.
        test::runTask(f.service.fetchQueue(f.connection));
        QCOMPARE(watch.lines(), truncated);
        if (complete)
            return;
        f.sonarr.queue.append(QJsonObject {{u"id"_s, rows + 1}});
        test::runTask(f.service.fetchQueue(f.connection));
        QCOMPARE(watch.lines(), truncated + QStringList {truncationLine(read, rows + 1)});
    }

    void queueReadFailsWhenAPageIsRefused()
    {
        Fixture f;
        f.sonarr.queue = manyRows(300);
        f.sonarr.server()
            .on("GET", u"/api/v3/queue"_s)
            .replySequence({{200,
                             QJsonDocument(QJsonObject {{u"records"_s, manyRows(200)},
                                                        {u"totalRecords"_s, 300}})
                                 .toJson()},
                            503});
        QCOMPARE(test::failureOf<IntegrationError>(f.service.fetchQueue(f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void importingRowIsRefusedWithoutARequest()
    {
        Fixture f;
        QJsonObject row = queueRow(12, u"abc"_s);
        row.insert(u"trackedDownloadState"_s, u"importing"_s);
        row.remove(u"title"_s);
        f.sonarr.queue = {row};
        const test::LogWatch watch;

        QVERIFY(!test::runTask(
            f.service.removeQueueItem(item(row), true, Guard::unchecked, false, f.connection)));
        QVERIFY(f.sonarr.server().requests().isEmpty());
        QCOMPARE(watch.lines(),
                 QStringList {u"[WARNING] Sonarr queue: refusing to remove '#12' — Sonarr is "
                              "importing it (state: importing, status: downloading). "
                              "Interrupting an import loses the file."_s});
    }

    void partlyReadQueueRefusesRowsWithADownloadId_data()
    {
        QTest::addColumn<Guard>("guard");
        QTest::addColumn<std::optional<QString>>("downloadId");
        QTest::addColumn<QString>("refusal");

        const std::optional<QString> id(u"abc"_s);
        QTest::newRow("refuseShared")
            << Guard::refuseShared << id
            << u"its download carries other episodes, and untracking it aborts theirs."_s;
        QTest::newRow("allowIfNoData")
            << Guard::allowIfNoData << id
            << u"its download carries other episodes and at least one holds data or is "
               "importing."_s;
        QTest::newRow("allowIfUnimportable")
            << Guard::allowIfUnimportable << id
            << u"its download carries other episodes and at least one is still importable."_s;
        QTest::newRow("unchecked") << Guard::unchecked << id << QString();
        QTest::newRow("no download id")
            << Guard::refuseShared << std::optional<QString>() << QString();
        QTest::newRow("empty download id")
            << Guard::allowIfNoData << std::optional<QString>(QString()) << QString();
    }

    void partlyReadQueueRefusesRowsWithADownloadId()
    {
        QFETCH(Guard, guard);
        QFETCH(std::optional<QString>, downloadId);
        QFETCH(QString, refusal);
        Fixture f;
        const QJsonObject row = queueRow(12, downloadId);
        f.sonarr.queue = {row};
        // The queue shrank while it was read: the second page comes back empty.
        answerQueue(f.sonarr, {row}, 2);
        const test::LogWatch watch;

        QCOMPARE(
            test::runTask(f.service.removeQueueItem(item(row), true, guard, false, f.connection)),
            refusal.isEmpty());
        QCOMPARE(f.sonarr.server().requests("GET", u"/api/v3/queue"_s).size(),
                 guard == Guard::unchecked ? 0 : 2);
        QCOMPARE(f.sonarr.server().requests("DELETE", u"/api/v3/queue/12"_s).size(),
                 refusal.isEmpty() ? 1 : 0);
        if (!refusal.isEmpty())
            QCOMPARE(watch.lines().last(),
                     u"[WARNING] Sonarr queue: refusing to remove 'Night.Harbor.S1E1' — "_s
                         + refusal);
    }

    void sharedDownloadWithoutDataMayGo()
    {
        Fixture f;
        QJsonObject first = queueRow(1, u"pack"_s);
        QJsonObject second = queueRow(2, u"pack"_s, 1, 2);
        first.insert(u"sizeleft"_s, 1000);
        second.insert(u"sizeleft"_s, 1000);
        f.sonarr.queue = {first, second};

        QVERIFY(!test::runTask(f.service.removeQueueItem(item(first), true, Guard::refuseShared,
                                                         false, f.connection)));
        QVERIFY(test::runTask(f.service.removeQueueItem(item(first), true, Guard::allowIfNoData,
                                                        false, f.connection)));
        QCOMPARE(f.sonarr.server().requests("DELETE", u"/api/v3/queue/1"_s).size(), 1);
    }

    void removalAddressAndAnswers()
    {
        Fixture f;
        QJsonObject empty = queueRow(5);
        empty.insert(u"sizeleft"_s, 1000);
        QJsonObject uncategorised = queueRow(6);
        uncategorised.remove(u"downloadClientHasPostImportCategory"_s);
        f.sonarr.queue = {empty, uncategorised};
        const test::LogWatch watch;

        QVERIFY(test::runTask(
            f.service.removeQueueItem(item(empty), false, Guard::unchecked, true, f.connection)));
        QVERIFY(test::runTask(f.service.removeQueueItem(item(uncategorised), true, Guard::unchecked,
                                                        false, f.connection)));
        // Gone already: removed as far as the caller is concerned.
        QVERIFY(test::runTask(f.service.removeQueueItem(item(uncategorised), true, Guard::unchecked,
                                                        false, f.connection)));

        QStringList queries;
        for (const auto &sent : f.sonarr.server().requests("DELETE", u"/api/v3/queue/*"_s))
            queries.append(sent.path.section(u'/', -1) + u'?' + sent.query.toString());
        QCOMPARE(queries,
                 (QStringList {
                     u"5?removeFromClient=true&blocklist=false&skipRedownload=true"
                     "&changeCategory=true"_s,
                     u"6?removeFromClient=false&blocklist=true"_s,
                     u"6?removeFromClient=false&blocklist=true"_s,
                 }));
        const QString noCategory =
            u"[INFO] Sonarr queue: download client reports no post-import category, so untracked "
            "torrents stay in Sonarr's category and may be rediscovered. Set one in Sonarr → "
            "Download Clients to make removals stick."_s;
        QCOMPARE(watch.lines(),
                 (QStringList {u"[INFO] Sonarr queue: removing 'Night.Harbor.S1E1' from the "
                               "download client as well — it never received any data"_s,
                               noCategory}));

        f.sonarr.server().on("DELETE", u"/api/v3/queue/5"_s).reply(500);
        QCOMPARE(test::failureOf<IntegrationError>(f.service.removeQueueItem(
                     item(empty), true, Guard::unchecked, false, f.connection)),
                 IntegrationError(IntegrationError::Case::connectionFailed));
    }

    void markHistoryFailedMarksTheNewestGrab_data()
    {
        QTest::addColumn<QJsonArray>("history");
        QTest::addColumn<std::optional<qint64>>("marked");

        const QString older = u"2024-03-01T10:00:00Z"_s;
        const QString newer = u"2024-03-01T11:00:00Z"_s;
        QTest::newRow("newest of two grabs") << QJsonArray {historyRecord(1, u"grabbed"_s, older),
                                                            historyRecord(2, u"grabbed"_s, newer)}
                                             << std::optional<qint64>(2);
        QTest::newRow("import newer than the grab")
            << QJsonArray {historyRecord(1, u"grabbed"_s, older),
                           historyRecord(3, u"downloadFolderImported"_s, newer)}
            << std::optional<qint64>(3);
        QTest::newRow("other events, other case and other episode pass") << QJsonArray {
            historyRecord(1, u"grabbed"_s, older), historyRecord(4, u"episodeFileDeleted"_s, newer),
            historyRecord(5, u"Grabbed"_s, newer),
            historyRecord(6, u"grabbed"_s, newer, 3)} << std::optional<qint64>(1);
        QTest::newRow("newest match without an id")
            << QJsonArray {historyRecord(1, u"grabbed"_s, older),
                           historyRecord(std::nullopt, u"grabbed"_s, newer)}
            << std::optional<qint64>();
        QTest::newRow("empty history") << QJsonArray() << std::optional<qint64>();
    }

    void markHistoryFailedMarksTheNewestGrab()
    {
        QFETCH(QJsonArray, history);
        QFETCH(std::optional<qint64>, marked);
        Fixture f;
        f.sonarr.history = history;
        const test::LogWatch watch;

        QCOMPARE(test::runTask(f.service.markHistoryFailed(7, 1, 2, f.connection)),
                 marked.has_value());
        const auto reads = f.sonarr.server().requests("GET", u"/api/v3/history/series"_s);
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().query.toString(),
                 u"seriesId=7&seasonNumber=1&includeSeries=false&includeEpisode=true"_s);
        const auto marks = f.sonarr.server().requests("POST", u"/api/v3/history/failed/*"_s);
        QCOMPARE(marks.size(), marked ? 1 : 0);
        if (marked) {
            QCOMPARE(marks.first().path, u"/api/v3/history/failed/%1"_s.arg(*marked));
            QCOMPARE(watch.lines(),
                     QStringList {u"[INFO] Sonarr: blocklisted the imported "
                                  "release for S01E02 via history/failed"_s});
        }
    }

    void markHistoryFailedNeverThrows()
    {
        Fixture f;
        f.sonarr.history = {historyRecord(1, u"grabbed"_s, u"2024-03-01T10:00:00Z"_s)};
        const test::LogWatch watch;

        f.sonarr.server().on("POST", u"/api/v3/history/failed/1"_s).reply(404);
        QVERIFY(!test::runTask(f.service.markHistoryFailed(7, 1, 2, f.connection)));
        f.sonarr.server().on("GET", u"/api/v3/history/series"_s).reply(500);
        QVERIFY(!test::runTask(f.service.markHistoryFailed(7, 1, 2, f.connection)));
        QVERIFY(watch.lines().isEmpty());

        SonarrConnection keyless = f.connection;
        keyless.id = QUuid::createUuid();
        const qsizetype sent = f.sonarr.server().requests().size();
        QVERIFY(!test::runTask(f.service.markHistoryFailed(7, 1, 2, keyless)));
        QCOMPARE(f.sonarr.server().requests().size(), sent);
    }

    void blocklistAndReplace_data()
    {
        QTest::addColumn<QJsonArray>("queue");
        QTest::addColumn<int>("queueTotal");
        QTest::addColumn<bool>("grabInHistory");
        QTest::addColumn<bool>("queueRemoved");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("line");

        const QJsonObject own = queueRow(30, u"dl30"_s, 1, 2);
        const QString removed =
            u"[INFO] Sonarr: removed queue item and blocklisted release for S01E02 (series 7)"_s;
        const QString shared = u"[INFO] Sonarr: S01E02 is part of a multi-episode download — "
                               "leaving the shared queue item alone and blocklisting via history "
                               "instead"_s;
        const QString viaHistory =
            u"[INFO] Sonarr: blocklisted the imported release for S01E02 via history/failed"_s;
        QJsonObject otherSeries = queueRow(31, u"dl31"_s, 1, 2);
        otherSeries.insert(u"seriesId"_s, 8);
        QJsonObject noEpisode = queueRow(32, u"dl32"_s);
        noEpisode.remove(u"episode"_s);
        QJsonObject noDownloadId = own;
        noDownloadId.remove(u"downloadId"_s);

        QTest::newRow("own row is removed")
            << QJsonArray {own} << 1 << true << true << true << removed;
        QTest::newRow("row without download id in a partly read queue")
            << QJsonArray {noDownloadId} << 2 << true << true << true << removed;
        QTest::newRow("download shared with another episode")
            << QJsonArray {own, queueRow(33, u"dl30"_s, 1, 3)} << 2 << true << false << true
            << shared;
        QTest::newRow("partly read queue")
            << QJsonArray {own} << 2 << true << false << true << shared;
        QTest::newRow("rows of another series or without episode")
            << QJsonArray {otherSeries, noEpisode} << 2 << true << false << true << viaHistory;
        QTest::newRow("nothing to blocklist")
            << QJsonArray() << 0 << false << false << false
            << u"[WARNING] Sonarr blocklist: could not blocklist the release of S01E02; keeping "
               "its file record and not searching again"_s;
    }

    void blocklistAndReplace()
    {
        QFETCH(QJsonArray, queue);
        QFETCH(int, queueTotal);
        QFETCH(bool, grabInHistory);
        QFETCH(bool, queueRemoved);
        QFETCH(bool, result);
        QFETCH(QString, line);
        Fixture f;
        f.sonarr.queue = queue;
        answerQueue(f.sonarr, queue, queueTotal);
        if (grabInHistory)
            f.sonarr.history = {historyRecord(1, u"grabbed"_s, u"2024-03-01T10:00:00Z"_s)};
        QJsonObject episode = test::sonarrEpisode(102, 1, 2, 2);
        episode.insert(u"episodeFileId"_s, 55);
        f.sonarr.episodes = {episode};
        const test::LogWatch watch;

        QCOMPARE(test::runTask(f.service.blocklistAndReplace(7, 1, 2, f.connection)), result);
        QVERIFY2(watch.lines().contains(line), qPrintable(watch.lines().join(u'\n')));
        const auto removals = f.sonarr.server().requests("DELETE", u"/api/v3/queue/*"_s);
        QCOMPARE(removals.size(), queueRemoved ? 1 : 0);
        if (queueRemoved)
            QCOMPARE(removals.first().query.toString(),
                     u"removeFromClient=false&blocklist=true&changeCategory=true"_s);
        // Blocklisted once: through the queue or through the history.
        QCOMPARE(f.sonarr.server().requests("POST", u"/api/v3/history/failed/1"_s).size(),
                 result && !queueRemoved ? 1 : 0);
        // Only a blocklisted release may have its file cleared and be searched for again.
        QCOMPARE(f.sonarr.server().requests("DELETE", u"/api/v3/episodefile/55"_s).size(),
                 result ? 1 : 0);
        QCOMPARE(f.sonarr.server().requests("POST", u"/api/v3/command"_s).size(), result ? 1 : 0);
        if (result)
            QCOMPARE(watch.lines().last(),
                     u"[INFO] Sonarr: searching for a replacement release for S01E02"_s);
    }

    void blocklistAndReplaceStopsWhenItsServiceIsGone()
    {
        Fixture f;
        auto *service = new SonarrService(f.secrets, f.cache, f.clock);
        f.sonarr.queue = {queueRow(30, u"dl30"_s, 1, 2)};
        f.sonarr.history = {historyRecord(1, u"grabbed"_s, u"2024-03-01T10:00:00Z"_s)};
        f.sonarr.server()
            .on("GET", u"/api/v3/queue"_s)
            .reply(
                200,
                QJsonDocument(QJsonObject {{u"records"_s, f.sonarr.queue}, {u"totalRecords"_s, 1}})
                    .toJson())
            .delay(std::chrono::milliseconds(100));
        const auto probe = test::start(service->blocklistAndReplace(7, 1, 2, f.connection));
        QTRY_COMPARE(f.sonarr.server().requests().size(), 1);
        delete service;
        QTRY_VERIFY(probe->done);
        QCOMPARE(probe->value, std::optional<bool>(false));
        QCOMPARE(f.sonarr.server().requests().size(), 1);
    }

    void blocklistAndReplaceAbsorbsFailures()
    {
        Fixture f;
        f.sonarr.history = {historyRecord(1, u"grabbed"_s, u"2024-03-01T10:00:00Z"_s)};
        QJsonObject episode = test::sonarrEpisode(102, 1, 2, 2);
        episode.insert(u"episodeFileId"_s, 55);
        f.sonarr.episodes = {episode};
        f.sonarr.server().on("GET", u"/api/v3/queue"_s).reply(503);
        f.sonarr.server().on("DELETE", u"/api/v3/episodefile/55"_s).reply(500);
        f.sonarr.server().on("POST", u"/api/v3/command"_s).reply(500);
        const test::LogWatch watch;

        QVERIFY(test::runTask(f.service.blocklistAndReplace(7, 1, 2, f.connection)));
        QCOMPARE(watch.lines(),
                 (QStringList {
                     u"[INFO] Sonarr: blocklisted the imported release for S01E02 via "
                     "history/failed"_s,
                     u"[WARNING] Sonarr: clearing the file record for S01E02 failed (Connection "
                     "failed); Sonarr may still think the episode is in hand"_s,
                     u"[ERROR] Sonarr: failed to trigger re-search for S01E02: Connection failed"_s,
                 }));
    }
};

} // namespace kivora

Q_DECLARE_METATYPE(kivora::SonarrService::SharedDownloadGuard)

QTEST_GUILESS_MAIN(kivora::SonarrQueueTest)
#include "tst_sonarrqueue.moc"
