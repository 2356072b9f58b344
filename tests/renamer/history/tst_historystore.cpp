#include "backend/BackendDataClient.h"
#include "backend/CurrentHouseholdMember.h"
#include "backend/NetworkMonitor.h"
#include "backend/RenameHistoryServerClient.h"
#include "backend/ServerRetry.h"
#include "platform/AppPaths.h"
#include "platform/NetworkPathSource.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/history/HistoryStore.h"
#include "support/FakeBackend.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/SettingsStoreFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesOf(const QList<RenameRecord> &records)
{
    QStringList names;
    for (const RenameRecord &record : records)
        names << QFileInfo(record.newURL.toLocalFile()).fileName();
    return names;
}

QList<QStringList> namesOf(const QList<QList<RenameRecord>> &batches)
{
    QList<QStringList> names;
    for (const QList<RenameRecord> &batch : batches)
        names << namesOf(batch);
    return names;
}

// Moves files for real, but each move waits on the pool thread until the test lets it go.
class GatedMoves final : public FileOperations
{
public:
    bool move(const QString &from, const QString &to) override
    {
        started.release();
        gate.acquire();
        return FileOperations::move(from, to);
    }

    QSemaphore started;
    QSemaphore gate;
};

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::SettingsStoreFixture> m_settings;
    std::unique_ptr<test::TempFolder> m_files;
    FileOperations m_moves;
    GatedMoves m_gatedMoves;
    QList<QList<RenameRecord>> m_uploaded;
    std::unique_ptr<HistoryStore> m_store;
    QDateTime m_now = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);

    // A file that a rename moved from downloads/<name> to Library/Show/Season 01/<name>: it sits
    // at its new place and the record says so.
    RenameRecord placed(const QString &name, const QString &season = u"Season 01"_s)
    {
        RenameRecord record;
        record.originalURL = QUrl::fromLocalFile(m_files->filePath(u"downloads/"_s + name));
        record.newURL = QUrl::fromLocalFile(
            m_files->write(u"Library/Show/%1/%2"_s.arg(season, name), name.toUtf8()));
        record.date = m_now;
        return record;
    }

    QString downloads(const QString &name) const
    {
        return m_files->filePath(u"downloads/"_s + name);
    }

private slots:
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void init()
    {
        m_settings = std::make_unique<test::SettingsStoreFixture>();
        m_settings->start();
        m_files = std::make_unique<test::TempFolder>();
        m_uploaded.clear();
        m_store = std::make_unique<HistoryStore>(
            *m_settings->store, m_moves,
            [this](const QList<RenameRecord> &batch) { m_uploaded.append(batch); });
    }

    void cleanup()
    {
        // A failed check may leave a move waiting at the gate.
        m_gatedMoves.gate.release(1000);
        QThreadPool::globalInstance()->waitForDone();
        m_gatedMoves.started.acquire(m_gatedMoves.started.available());
        m_gatedMoves.gate.acquire(m_gatedMoves.gate.available());
        m_store.reset();
        m_files.reset();
        m_settings.reset();
    }

    void aRecordedBatchReachesTheBackend()
    {
        class Member final : public CurrentHouseholdMember
        {
        public:
            QString currentUserId() const override { return u"member-1"_s; }
        } member;
        test::FakeBackend backend;
        const QString batchPath = u"/v1/rename-history/batch"_s;
        backend.onData("POST", batchPath);
        NetworkMonitor network(std::make_unique<platform::ManualNetworkPathSource>());
        test::ScriptedTokenSource tokens;
        tokens.token = backend.issueToken();
        ServerRetry retry(tokens, network, backend.baseUrl(), m_settings->clock);
        const QUrl base = backend.baseUrl();
        RenameHistoryServerClient client(BackendDataClient([base] { return base; }, tokens, retry),
                                         member, m_settings->clock);
        HistoryStore store(*m_settings->store, m_moves, HistoryStore::uploadTo(client));

        RenameRecord record = placed(u"a.mkv"_s);
        record.tmdbId = 603;
        store.addRecords({record});
        QTRY_COMPARE(backend.requests("POST", batchPath).size(), 1);
        const QJsonArray sent = backend.requests("POST", batchPath).first().json().array();
        QCOMPARE(sent.size(), 1);
        const QJsonObject entry = sent.first().toObject();
        QCOMPARE(entry.value(u"original_file_name"_s).toString(), u"a.mkv"_s);
        QCOMPARE(entry.value(u"media_type"_s).toString(), u"unknown"_s);
        QCOMPARE(entry.value(u"tmdb_id"_s).toInt(), 603);
        QCOMPARE(entry.value(u"file_size"_s).toInteger(), 5);
        QCOMPARE(entry.value(u"added_by_user_id"_s).toString(), u"member-1"_s);
    }

    void recordJsonLeavesOutAnAbsentTmdbId()
    {
        RenameRecord record;
        record.originalURL = QUrl::fromLocalFile(u"/downloads/a.mkv"_s);
        record.newURL = QUrl::fromLocalFile(u"/Library/A (2020).mkv"_s);
        record.date = m_now;
        const QJsonObject object = QJsonDocument::fromJson(json::encode(record)).object();
        QCOMPARE(object.keys(), (QStringList {u"date"_s, u"id"_s, u"newURL"_s, u"originalURL"_s}));
        QCOMPARE(json::decode<RenameRecord>(json::encode(record)), record);

        record.tmdbId = 603;
        QCOMPARE(json::decode<RenameRecord>(json::encode(record)), record);
    }

    void aMoveRecordedAgainSoonIsKeptOnce_data()
    {
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<int>("batches");
        QTest::newRow("29 s later: dropped") << 29 << 1;
        QTest::newRow("29 s earlier: dropped") << -29 << 1;
        QTest::newRow("30 s later: recorded again") << 30 << 2;
    }

    void aMoveRecordedAgainSoonIsKeptOnce()
    {
        QFETCH(int, secondsLater);
        QFETCH(int, batches);

        const RenameRecord first = placed(u"a.mkv"_s);
        m_store->addRecords({first});
        RenameRecord again = first;
        again.id = QUuid::createUuid();
        again.date = first.date.addSecs(secondsLater);
        m_store->addRecords({again});
        QCOMPARE(m_store->records().size(), batches);
        QCOMPARE(m_uploaded.size(), batches);
    }

    void aBatchWithNothingNewChangesNothing()
    {
        const RenameRecord a = placed(u"a.mkv"_s);
        const RenameRecord b = placed(u"b.mkv"_s);
        m_store->addRecords({a});
        m_store->addRecords({b});
        QVERIFY(test::runTask(m_store->undoLast()));
        QCOMPARE(m_store->undoneRecords().size(), 1);

        const qsizetype uploads = m_uploaded.size();
        m_store->addRecords({a});
        m_store->addRecords({});
        QCOMPARE(m_store->records().size(), 1);
        QCOMPARE(m_store->undoneRecords().size(), 1);
        QCOMPARE(m_uploaded.size(), uploads);

        // The undo forgot b's move; the same move twice in one call is kept twice.
        m_store->addRecords({b, b});
        QCOMPARE(m_store->records().last(), (QList<RenameRecord> {b, b}));
        QVERIFY(m_store->undoneRecords().isEmpty());
    }

    void undoAndRedoMoveTheLastBatch()
    {
        const RenameRecord a = placed(u"a.mkv"_s);
        const RenameRecord b = placed(u"b.mkv"_s);
        m_store->addRecords({a, b});
        QCOMPARE(m_uploaded, (QList<QList<RenameRecord>> {{a, b}}));
        QCOMPARE(m_settings->store->knownLibraryFolders().first(),
                 m_files->filePath(u"Library/Show/Season 01"_s));

        const auto undone = test::runTask(m_store->undoLast());
        QVERIFY(undone);
        QCOMPARE(namesOf(undone->first), (QStringList {u"b.mkv"_s, u"a.mkv"_s}));
        QVERIFY(undone->second.isEmpty());
        // The downloads folder was gone: it is made again for the files.
        QCOMPARE(contentsOf(downloads(u"a.mkv"_s)), "a.mkv");
        QCOMPARE(contentsOf(downloads(u"b.mkv"_s)), "b.mkv");
        // The emptied season folder goes; the show folder above it stays.
        QVERIFY(!QFileInfo::exists(m_files->filePath(u"Library/Show/Season 01"_s)));
        QVERIFY(QFileInfo::exists(m_files->filePath(u"Library/Show"_s)));
        QVERIFY(m_store->records().isEmpty());
        QCOMPARE(m_store->undoneRecords(), (QList<QList<RenameRecord>> {{a, b}}));
        QCOMPARE(UndoSettlement::summary(HistoryAction::undo, undone->first, undone->second),
                 (UndoSettlement::Summary {u"Undo Complete"_s,
                                           u"Successfully reverted 2 file(s)."_s, false}));

        const auto redone = test::runTask(m_store->redo());
        QVERIFY(redone);
        QCOMPARE(namesOf(redone->first), (QStringList {u"a.mkv"_s, u"b.mkv"_s}));
        QCOMPARE(contentsOf(a.newURL.toLocalFile()), "a.mkv");
        QCOMPARE(m_store->records(), (QList<QList<RenameRecord>> {{a, b}}));
        QVERIFY(m_store->undoneRecords().isEmpty());

        // A new batch after an undo empties the redo stack.
        QVERIFY(test::runTask(m_store->undoLast()));
        m_store->addRecords({placed(u"c.mkv"_s)});
        QVERIFY(m_store->undoneRecords().isEmpty());
    }

    void undoOfTwoOfThreeKeepsTheFailedRecordAsTheLastBatch()
    {
        const RenameRecord a = placed(u"a.mkv"_s);
        const RenameRecord b = placed(u"b.mkv"_s);
        const RenameRecord c = placed(u"c.mkv"_s);
        m_store->addRecords({a, b, c});
        // Something new has taken b's old place meanwhile.
        m_files->write(u"downloads/b.mkv"_s, "someone else's file");
        test::LogWatch log;

        const auto outcome = test::runTask(m_store->undoLast());
        QVERIFY(outcome);
        QCOMPARE(namesOf(outcome->first), (QStringList {u"c.mkv"_s, u"a.mkv"_s}));
        QCOMPARE(outcome->second.size(), 1);
        QCOMPARE(outcome->second.first().kind, UndoError::Kind::moveFailed);
        QCOMPARE(contentsOf(downloads(u"b.mkv"_s)), "someone else's file");
        QCOMPARE(contentsOf(b.newURL.toLocalFile()), "b.mkv");
        QCOMPARE(m_store->records(), (QList<QList<RenameRecord>> {{b}}));
        QCOMPARE(m_store->undoneRecords(), (QList<QList<RenameRecord>> {{a, c}}));
        QCOMPARE(log.lines().filter(u"Undo for item b.mkv failed: "_s).size(), 1);

        const UndoSettlement::Summary summary =
            UndoSettlement::summary(HistoryAction::undo, outcome->first, outcome->second);
        QCOMPARE(summary.title, u"Undo Incomplete"_s);
        QCOMPARE(summary.message,
                 u"Reverted 2 of 3 file(s). 1 could not be moved and are unchanged, so you can "
                 u"try again. First reason: "_s
                     + outcome->second.first().description);
        QVERIFY(summary.hasFailures);
    }

    void undoOfFilesMovedAwayFails()
    {
        const RenameRecord a = placed(u"a.mkv"_s);
        const RenameRecord b = placed(u"b.mkv"_s);
        m_store->addRecords({a, b});
        QFile::remove(a.newURL.toLocalFile());
        QFile::remove(b.newURL.toLocalFile());

        const auto outcome = test::runTask(m_store->undoLast());
        QVERIFY(outcome);
        QVERIFY(outcome->first.isEmpty());
        QCOMPARE(outcome->second,
                 (QList<UndoError> {UndoError::fileNotFound(b.newURL),
                                    UndoError::fileNotFound(a.newURL)}));
        QCOMPARE(m_store->records(), (QList<QList<RenameRecord>> {{a, b}}));
        QVERIFY(m_store->undoneRecords().isEmpty());
        QCOMPARE(UndoSettlement::summary(HistoryAction::undo, outcome->first, outcome->second),
                 (UndoSettlement::Summary {
                     u"Undo Failed"_s,
                     u"Could not perform undo because the file at %1 no longer exists."_s.arg(
                         b.newURL.toLocalFile()),
                     true}));
    }

    void theEmptiedFolderGoesOnlyWhenNothingOfTheUsersIsLeft_data()
    {
        QTest::addColumn<QStringList>("leftFiles");
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<bool>("isLibraryFolder");
        QTest::addColumn<bool>("removed");
        QTest::newRow("nothing left") << QStringList() << QString() << false << true;
        QTest::newRow("only metadata files")
            << QStringList {u".DS_Store"_s, u"._a.mkv"_s} << QString() << false << true;
        QTest::newRow("a .plexignore")
            << QStringList {u".plexignore"_s, u".DS_Store"_s} << QString() << false << false;
        QTest::newRow("a visible file") << QStringList {u"b.srt"_s} << QString() << false << false;
        QTest::newRow("a subfolder") << QStringList() << u"Extras"_s << false << false;
        QTest::newRow("a hidden subfolder") << QStringList() << u".thumbs"_s << false << false;
        QTest::newRow("the library folder itself") << QStringList() << QString() << true << false;
    }

    void theEmptiedFolderGoesOnlyWhenNothingOfTheUsersIsLeft()
    {
        QFETCH(QStringList, leftFiles);
        QFETCH(QString, subfolder);
        QFETCH(bool, isLibraryFolder);
        QFETCH(bool, removed);

        const RenameRecord record = placed(u"a.mkv"_s);
        const QString folder = m_files->filePath(u"Library/Show/Season 01"_s);
        for (const QString &name : std::as_const(leftFiles))
            m_files->write(u"Library/Show/Season 01/"_s + name, "x");
        if (!subfolder.isEmpty())
            m_files->mkdir(u"Library/Show/Season 01/"_s + subfolder);
        if (isLibraryFolder)
            m_settings->store->setSeriesTargetURL(QUrl::fromLocalFile(folder));
        m_store->addRecords({record});

        const auto outcome = test::runTask(m_store->undoLast());
        QVERIFY(outcome && outcome->second.isEmpty());
        QCOMPARE(!QFileInfo::exists(folder), removed);
        for (const QString &name : std::as_const(leftFiles)) {
            if (!name.startsWith(u"._"_s) && name != u".DS_Store"_s)
                QCOMPARE(contentsOf(folder + u'/' + name), "x");
        }
        QVERIFY(QFileInfo::exists(m_files->filePath(u"Library/Show"_s)));
    }

    void undoAllKeepsAFailedRecordAndRedoStartsWithTheOldest()
    {
        const RenameRecord a = placed(u"a.mkv"_s, u"Season 01"_s);
        const RenameRecord b1 = placed(u"b1.mkv"_s, u"Season 02"_s);
        const RenameRecord b2 = placed(u"b2.mkv"_s, u"Season 02"_s);
        const RenameRecord c = placed(u"c.mkv"_s, u"Season 03"_s);
        m_store->addRecords({a});
        m_store->addRecords({b1, b2});
        m_store->addRecords({c});
        QFile::remove(b1.newURL.toLocalFile());

        const auto outcome = test::runTask(m_store->undoAll());
        QVERIFY(outcome);
        QCOMPARE(namesOf(outcome->first), (QStringList {u"c.mkv"_s, u"b2.mkv"_s, u"a.mkv"_s}));
        QCOMPARE(outcome->second, QList<UndoError> {UndoError::fileNotFound(b1.newURL)});
        QCOMPARE(m_store->records(), (QList<QList<RenameRecord>> {{b1}}));
        QCOMPARE(namesOf(m_store->undoneRecords()),
                 (QList<QStringList> {{u"c.mkv"_s}, {u"b2.mkv"_s}, {u"a.mkv"_s}}));

        // The oldest batch is redone first; a file gone from its original place fails.
        QFile::remove(downloads(u"a.mkv"_s));
        const auto redone = test::runTask(m_store->redo());
        QVERIFY(redone);
        QVERIFY(redone->first.isEmpty());
        QCOMPARE(redone->second, QList<UndoError> {UndoError::fileNotFound(a.originalURL)});
        QCOMPARE(redone->second.first().description,
                 u"Could not perform undo because the file at %1 no longer exists."_s.arg(
                     downloads(u"a.mkv"_s)));
        QCOMPARE(namesOf(m_store->undoneRecords()).last(), QStringList {u"a.mkv"_s});
    }

    void theEventLoopRunsWhileAFileMoves()
    {
        HistoryStore store(*m_settings->store, m_gatedMoves, {});
        const RenameRecord a = placed(u"a.mkv"_s);
        store.addRecords({a});
        QSignalSpy busy(&store, &HistoryStore::busyChanged);

        const auto probe = test::start(store.undoLast());
        QTRY_COMPARE(m_gatedMoves.started.available(), 1);
        bool ticked = false;
        QTimer::singleShot(0, &store, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(!probe->done);
        QVERIFY(store.isBusy());
        QCOMPARE(busy.size(), 1);

        m_gatedMoves.gate.release();
        QTRY_VERIFY(probe->done);
        QVERIFY(!probe->error);
        QCOMPARE(probe->value->value().first, QList<RenameRecord> {a});
        QCOMPARE(contentsOf(downloads(u"a.mkv"_s)), "a.mkv");
        QCOMPARE(store.undoneRecords(), (QList<QList<RenameRecord>> {{a}}));
        QVERIFY(!store.isBusy());
        QCOMPARE(busy.size(), 2);
    }

    void aCommandWhileAnotherRunsIsRefused()
    {
        HistoryStore store(*m_settings->store, m_gatedMoves, {});
        const RenameRecord a = placed(u"a.mkv"_s, u"Season 01"_s);
        const RenameRecord b = placed(u"b.mkv"_s, u"Season 02"_s);
        const RenameRecord c = placed(u"c.mkv"_s, u"Season 03"_s);
        store.addRecords({a});
        store.addRecords({b});
        store.addRecords({c});
        m_gatedMoves.gate.release();
        QVERIFY(test::runTask(store.undoLast()));
        m_gatedMoves.started.acquire();

        // Undo, undo all and redo would each have work now, but b's undo is still moving.
        const auto probe = test::start(store.undoLast());
        QTRY_COMPARE(m_gatedMoves.started.available(), 1);
        QVERIFY(!test::runTask(store.undoLast()));
        QVERIFY(!test::runTask(store.undoAll()));
        QVERIFY(!test::runTask(store.redo()));

        m_gatedMoves.gate.release();
        QTRY_VERIFY(probe->done);
        QCOMPARE(m_gatedMoves.started.available(), 1);
        QCOMPARE(store.records(), (QList<QList<RenameRecord>> {{a}}));
        QCOMPARE(store.undoneRecords(), (QList<QList<RenameRecord>> {{c}, {b}}));
        QCOMPARE(contentsOf(a.newURL.toLocalFile()), "a.mkv");
        QCOMPARE(contentsOf(downloads(u"b.mkv"_s)), "b.mkv");
        QCOMPARE(contentsOf(c.newURL.toLocalFile()), "");
        QCOMPARE(contentsOf(downloads(u"c.mkv"_s)), "c.mkv");

        // Once it ended, the next command runs.
        m_gatedMoves.gate.release();
        QVERIFY(test::runTask(store.redo()));
        QCOMPARE(contentsOf(b.newURL.toLocalFile()), "b.mkv");
    }

    void nothingToUndoOrRedoChangesNothing()
    {
        QVERIFY(!test::runTask(m_store->undoLast()));
        QVERIFY(!test::runTask(m_store->undoAll()));
        QVERIFY(!test::runTask(m_store->redo()));
    }

    void theOldHistoryFileIsDeletedAtStart()
    {
        const QString old =
            QDir(platform::AppPaths::applicationSupport()).filePath(u"rename_history.json"_s);
        QDir().mkpath(QFileInfo(old).path());
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        HistoryStore store(*m_settings->store, m_moves, {});
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(store.records().isEmpty());
    }

    void summaryNamesTheCommand_data()
    {
        QTest::addColumn<HistoryAction>("action");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("undo all") << HistoryAction::undoAll << 3 << 0 << u"Undo All Complete"_s
                                  << u"Successfully reverted 3 file(s)."_s;
        QTest::newRow("redo") << HistoryAction::redo << 1 << 0 << u"Redo Complete"_s
                              << u"Successfully redone 1 file(s)."_s;
        QTest::newRow("redo in part")
            << HistoryAction::redo << 1 << 2 << u"Redo Incomplete"_s
            << u"Redone 1 of 3 file(s). 2 could not be moved and are unchanged, so you can try "
               u"again. First reason: first"_s;
        QTest::newRow("undo all failed")
            << HistoryAction::undoAll << 0 << 2 << u"Undo All Failed"_s << u"first"_s;
    }

    void summaryNamesTheCommand()
    {
        QFETCH(HistoryAction, action);
        QFETCH(int, moved);
        QFETCH(int, failed);
        QFETCH(QString, title);
        QFETCH(QString, message);

        QList<RenameRecord> records(moved);
        QList<UndoError> failures;
        for (int i = 0; i < failed; ++i)
            failures << UndoError::moveFailed(i == 0 ? u"first"_s : u"later"_s);
        const UndoSettlement::Summary summary = UndoSettlement::summary(action, records, failures);
        QCOMPARE(summary.title, title);
        QCOMPARE(summary.message, message);
        QCOMPARE(summary.hasFailures, failed > 0);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestHistoryStore)
#include "tst_historystore.moc"
