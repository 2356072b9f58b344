// The backend's copy of the rename history: uploads in chunks, and the read of the member's rows.

#include "backend/BackendDataClient.h"
#include "backend/CurrentHouseholdMember.h"
#include "backend/NetworkMonitor.h"
#include "backend/RenameHistoryServerClient.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeBackend.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/TempFolder.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kBatch = u"/v1/rename-history/batch"_s;
const QString kRead = u"/v1/rename-history"_s;

class Member final : public CurrentHouseholdMember
{
public:
    QString id = u"member-1"_s;
    QString currentUserId() const override { return id; }
};

QJsonObject row(const QJsonObject &changes = {})
{
    QJsonObject object {{u"id"_s, u"0b7e56a4-3c1d-4f7e-9a51-2f9c3d1e8b20"_s},
                        {u"original_file_name"_s, u"a.mkv"_s},
                        {u"renamed_file_name"_s, u"A (2020).mkv"_s},
                        {u"media_type"_s, u"movie"_s},
                        {u"date_processed"_s, 1700000000.5},
                        {u"added_by_user_id"_s, u"member-1"_s}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QByteArray answer(const QJsonArray &entries)
{
    return QJsonDocument(QJsonObject {{u"entries"_s, entries}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestRenameHistoryServerClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ServerRetry> retry;
    Member member;
    std::unique_ptr<RenameHistoryServerClient> client;

    QList<RenameHistoryServerClient::Move> moves(int count, const QString &folder)
    {
        QList<RenameHistoryServerClient::Move> list;
        for (int i = 0; i < count; ++i) {
            list.append({QUrl::fromLocalFile(u"/downloads/%1.mkv"_s.arg(i)),
                         QUrl::fromLocalFile(u"%1/E%2.mkv"_s.arg(folder).arg(i)),
                         QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC), std::nullopt});
        }
        return list;
    }

    QList<QJsonArray> uploadedChunks() const
    {
        QList<QJsonArray> chunks;
        for (const RecordedRequest &sent : backend->requests("POST", kBatch))
            chunks << sent.json().array();
        return chunks;
    }

private slots:
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void init()
    {
        backend = std::make_unique<FakeBackend>();
        backend->onData("POST", kBatch);
        network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        tokens = std::make_unique<ScriptedTokenSource>();
        tokens->token = backend->issueToken();
        clock = std::make_unique<platform::ManualClock>(
            QDateTime::fromSecsSinceEpoch(1700000100, Qt::UTC));
        retry = std::make_unique<ServerRetry>(*tokens, *network, backend->baseUrl(), *clock);
        const QUrl base = backend->baseUrl();
        member.id = u"member-1"_s;
        client = std::make_unique<RenameHistoryServerClient>(
            BackendDataClient([base] { return base; }, *tokens, *retry), member, *clock);
    }

    void cleanup()
    {
        client.reset();
        retry.reset();
    }

    void anUploadObjectCarriesTheMoveButNoFolders()
    {
        TempFolder folder;
        const QString present = folder.write(u"Library/Present.mkv"_s, "12345");
        RenameHistoryServerClient::Move withId {
            QUrl::fromLocalFile(u"/downloads/present.mkv"_s), QUrl::fromLocalFile(present),
            QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC), 603};
        RenameHistoryServerClient::Move gone = withId;
        gone.newURL = QUrl::fromLocalFile(folder.filePath(u"Library/Gone.mkv"_s));
        gone.tmdbId.reset();

        runTask(client->saveRenames({withId, gone}, std::nullopt, std::nullopt, u"unknown"_s));
        const QList<QJsonArray> chunks = uploadedChunks();
        QCOMPARE(chunks.size(), 1);
        const QJsonObject first = chunks.first().at(0).toObject();
        const QJsonObject second = chunks.first().at(1).toObject();
        QCOMPARE(first.value(u"original_file_name"_s).toString(), u"present.mkv"_s);
        QCOMPARE(first.value(u"renamed_file_name"_s).toString(), u"Present.mkv"_s);
        QCOMPARE(first.value(u"media_type"_s).toString(), u"unknown"_s);
        QCOMPARE(first.value(u"date_processed"_s).toDouble(), 1700000000.25);
        QCOMPARE(first.value(u"last_modified"_s).toDouble(), 1700000100.0);
        QCOMPARE(first.value(u"success"_s), QJsonValue(true));
        QCOMPARE(first.value(u"added_by_user_id"_s).toString(), u"member-1"_s);
        QCOMPARE(first.value(u"tmdb_id"_s).toInt(), 603);
        QCOMPARE(first.value(u"file_size"_s).toInteger(), 5);
        const QString id = first.value(u"id"_s).toString();
        QCOMPARE(id, id.toUpper());
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(first.keys(),
                 (QStringList {u"added_by_user_id"_s, u"date_processed"_s, u"file_size"_s, u"id"_s,
                               u"last_modified"_s, u"media_type"_s, u"original_file_name"_s,
                               u"renamed_file_name"_s, u"success"_s, u"tmdb_id"_s}));
        // The file is gone and neither the move nor the call has a TMDB id.
        QVERIFY(!second.contains(u"file_size"_s));
        QVERIFY(!second.contains(u"tmdb_id"_s));

        // The call's own id and request item fill in what the move leaves open.
        const QUuid item = QUuid::createUuid();
        const RenameHistoryEntry entry =
            RenameHistoryServerClient::makeEntry(gone, std::nullopt, u"movie"_s, 7, item);
        QCOMPARE(entry.tmdbId, 7);
        QCOMPARE(entry.watchlistItemId, item);
        QCOMPARE(entry.sourcePath, u"/downloads"_s);
        QCOMPARE(
            RenameHistoryServerClient::makeEntry(withId, std::nullopt, u"movie"_s, 7, item).tmdbId,
            603);
    }

    void largeBatchesGoInChunksOf500()
    {
        runTask(client->saveRenames(moves(1001, u"/Library"_s), std::nullopt, std::nullopt,
                                    u"unknown"_s));
        const QList<QJsonArray> chunks = uploadedChunks();
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks.at(0).size(), 500);
        QCOMPARE(chunks.at(1).size(), 500);
        QCOMPARE(chunks.at(2).size(), 1);
        QCOMPARE(chunks.at(2).at(0).toObject().value(u"renamed_file_name"_s).toString(),
                 u"E1000.mkv"_s);
    }

    void aFailingChunkStopsTheUploadAndIsLoggedOnce()
    {
        backend->queueAnswers(kBatch, {FakeAnswer {200}, FakeAnswer {400}});
        LogWatch log;
        runTask(client->saveRenames(moves(1001, u"/Library"_s), std::nullopt, std::nullopt,
                                    u"unknown"_s));
        QCOMPARE(backend->requests("POST", kBatch).size(), 2);
        QCOMPARE(log.lines().filter(u"Failed to save"_s),
                 QStringList {u"[WARNING] Failed to save 1001 rename history entr(ies): Rename "
                              u"history server error (HTTP 400)"_s});
    }

    void nothingIsSentWithoutMovesOrMember()
    {
        LogWatch log;
        runTask(client->saveRenames({}, std::nullopt, std::nullopt, u"unknown"_s));
        member.id.clear();
        runTask(
            client->saveRenames(moves(2, u"/Library"_s), std::nullopt, std::nullopt, u"unknown"_s));
        QVERIFY(runTask(client->fetch(QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 100)).isEmpty());
        QVERIFY(backend->requests().isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void fetchAsksForTheMembersRowsSince_data()
    {
        QTest::addColumn<qint64>("sinceMs");
        QTest::addColumn<QString>("sinceText");
        QTest::newRow("the epoch") << qint64(0) << u"0.0"_s;
        QTest::newRow("a fraction") << qint64(90500) << u"90.5"_s;
    }

    void fetchAsksForTheMembersRowsSince()
    {
        QFETCH(qint64, sinceMs);
        QFETCH(QString, sinceText);

        backend->onData("GET", kRead,
                        {FakeAnswer::json(200,
                                          QJsonObject {
                                              {u"entries"_s, QJsonArray {row()}},
                                          })});
        const QList<RenameHistoryEntry> entries =
            runTask(client->fetch(QDateTime::fromMSecsSinceEpoch(sinceMs, Qt::UTC), 1000));
        const QList<RecordedRequest> sent = backend->requests("GET", kRead);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.toString(QUrl::FullyDecoded),
                 u"user_ids=member-1&since=%1&limit=1000"_s.arg(sinceText));
        QCOMPARE(sent.first().headers.value("Content-Type"), "application/json");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().renamedFileName, u"A (2020).mkv"_s);
        QCOMPARE(entries.first().dateProcessed,
                 QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC));
        QVERIFY(entries.first().sourcePath.isEmpty());
    }

    void aRefusedReadThrowsServerError()
    {
        backend->onData("GET", kRead, {FakeAnswer {404}});
        try {
            runTask(client->fetch(QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 100));
            QFAIL("the read did not fail");
        } catch (const RenameHistoryServerError &error) {
            QCOMPARE(error.kind(), BackendDataError::Kind::serverError);
            QCOMPARE(error.statusCode(), 404);
            QCOMPARE(error.errorDescription(), u"Rename history server error (HTTP 404)"_s);
        }
    }

    void answerRowsAreReadLeniently_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("success");
        QTest::addColumn<std::optional<qint64>>("fileSize");
        const std::optional<qint64> none;
        QTest::newRow("success missing") << QJsonObject {} << true << true << none;
        QTest::newRow("success 0") << QJsonObject {{u"success"_s, 0}} << true << false << none;
        QTest::newRow("success 2") << QJsonObject {{u"success"_s, 2}} << true << false << none;
        QTest::newRow("success 1") << QJsonObject {{u"success"_s, 1}} << true << true << none;
        QTest::newRow("success false")
            << QJsonObject {{u"success"_s, false}} << true << false << none;
        QTest::newRow("success as text")
            << QJsonObject {{u"success"_s, u"no"_s}} << true << true << none;
        QTest::newRow("fractional size")
            << QJsonObject {{u"file_size"_s, 1.5}} << true << true << none;
        QTest::newRow("size over 32 bits") << QJsonObject {{u"file_size"_s, qint64(4294967296)}}
                                           << true << true << std::optional<qint64>(4294967296);
        QTest::newRow("id not a UUID")
            << QJsonObject {{u"id"_s, u"row-1"_s}} << false << true << none;
        QTest::newRow("date missing")
            << QJsonObject {{u"date_processed"_s, QJsonValue()}} << false << true << none;
        QTest::newRow("name not text")
            << QJsonObject {{u"renamed_file_name"_s, 5}} << false << true << none;
    }

    void answerRowsAreReadLeniently()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, kept);
        QFETCH(bool, success);
        QFETCH(std::optional<qint64>, fileSize);

        const QJsonObject other = row({{u"id"_s, u"1D2E3F40-0000-4000-8000-000000000001"_s}});
        const QList<RenameHistoryEntry> entries =
            RenameHistoryServerClient::decodeEntries(answer({row(changes), other}));
        QCOMPARE(entries.size(), kept ? 2 : 1);
        QCOMPARE(entries.last().id, QUuid::fromString(other.value(u"id"_s).toString()));
        if (!kept)
            return;
        QCOMPARE(entries.first().success, success);
        QCOMPARE(entries.first().fileSize, fileSize);
    }

    void answersOfAnotherShapeReadAsNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("no entries") << QByteArray(R"({"rows":[]})");
        QTest::newRow("a row that is no object") << answer({row(), 5});
    }

    void answersOfAnotherShapeReadAsNothing()
    {
        QFETCH(QByteArray, body);
        QVERIFY(RenameHistoryServerClient::decodeEntries(body).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRenameHistoryServerClient)
#include "tst_renamehistoryserverclient.moc"
