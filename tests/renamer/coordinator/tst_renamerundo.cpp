#include "CoordinatorFixture.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Real files in "<root>/downloads" whose renames go into "<root>/library/<Title>/"; the renames
// move them on disk and go into the real history store. The root is a granted folder, so no
// folder panel comes up.
class UndoFixture : public CoordinatorFixture
{
public:
    explicit UndoFixture(const QStringList &names)
    {
        store().grantFolderAccess(QUrl::fromLocalFile(root.path()));
        processor.moveFiles = true;
        history.forwardTo = historyStore.get();
        QList<FilePair> pairs;
        for (const QString &name : names) {
            root.write(u"downloads/"_s + name, name.toUtf8());
            RenamerResult result;
            result.originalURL = downloadURL(name);
            result.newURL = libraryURL(name);
            result.targetDirectory = QUrl::fromLocalFile(root.filePath(u"library"_s));
            result.securityScopedURL = QUrl::fromLocalFile(root.filePath(u"downloads"_s));
            result.parsedInfo.title = name;
            engine.scripted.append(answer(result));
            pairs.append({result.originalURL, result.securityScopedURL});
        }
        runTask(coordinator->processFiles(pairs));
        engine.scripted.clear();
        notices.sent.clear();
    }

    QUrl downloadURL(const QString &name) const
    {
        return QUrl::fromLocalFile(root.filePath(u"downloads/"_s + name));
    }
    QUrl libraryURL(const QString &name) const
    {
        const QString title = name.section(u'.', 0, 0).toUpper();
        return QUrl::fromLocalFile(root.filePath(u"library/%1/%1.mkv"_s.arg(title)));
    }

    void apply(const QList<int> &rows)
    {
        coordinator->setSelectedIndices(rows);
        runTask(coordinator->applySelected());
        notices.sent.clear();
    }

    // "d" where the file lies in downloads, "l" where it lies in the library, per file.
    QString places(const QStringList &names) const
    {
        QString where;
        for (const QString &name : names)
            where += QFile::exists(downloadURL(name).toLocalFile()) ? u'd'
                : QFile::exists(libraryURL(name).toLocalFile())     ? u'l'
                                                                    : u'-';
        return where;
    }

    QString states() const
    {
        QString states;
        for (const BeforeAfterItem &row : coordinator->beforeAfter())
            states += row.state == ProcessingState::completed ? u'c' : u'r';
        return states;
    }

    TempFolder root;
};

const QStringList threeFiles {u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s};

} // namespace

class TestRenamerUndo : public QObject
{
    Q_OBJECT

private slots:
    void undoAllAndRedoRoundTripOnRealFolders()
    {
        UndoFixture fixture(threeFiles);
        RenamerCoordinator &coordinator = *fixture.coordinator;
        fixture.apply({0});
        fixture.apply({1, 2});
        QCOMPARE(fixture.places(threeFiles), u"lll"_s);
        QCOMPARE(fixture.states(), u"ccc"_s);
        QCOMPARE(coordinator.sessionCompletedCount(), 3);
        LogWatch log;

        runTask(coordinator.undoAll());

        QCOMPARE(fixture.places(threeFiles), u"ddd"_s);
        QCOMPARE(fixture.states(), u"rrr"_s);
        QCOMPARE(coordinator.sessionCompletedCount(), 0);
        QVERIFY(!coordinator.lastUserActionDate().isValid());
        QVERIFY(fixture.historyStore->records().isEmpty());
        QCOMPARE(fixture.notices.bodies(), QStringList {u"Successfully reverted 3 file(s)."_s});
        QCOMPARE(fixture.notices.sent.first().kind, RenamerNotices::Kind::success);
        QVERIFY(
            log.lines().contains(u"[INFO] Undo All Complete: Successfully reverted 3 file(s)."_s));
        QCOMPARE(fixture.lastEvent(u"feature_used"_s)[u"feature"_s].toString(), u"undo_all"_s);
        QCOMPARE(fixture.lastEvent(u"feature_used"_s)[u"detail"_s].toString(), u"3 files"_s);

        // The batches come back one redo at a time, the one undone last first.
        runTask(coordinator.redo());
        QCOMPARE(fixture.places(threeFiles), u"ldd"_s);
        QCOMPARE(fixture.states(), u"crr"_s);
        QCOMPARE(coordinator.beforeAfter().first().afterURL,
                 std::optional(fixture.libraryURL(u"a.mkv"_s)));
        QCOMPARE(coordinator.sessionCompletedCount(), 1);
        QCOMPARE(coordinator.lastUserActionDate(), fixture.settings.clock.now());
        QCOMPARE(fixture.lastEvent(u"feature_used"_s)[u"detail"_s].toString(), u"1 files"_s);
        runTask(coordinator.redo());
        QCOMPARE(fixture.places(threeFiles), u"lll"_s);
        QCOMPARE(fixture.states(), u"ccc"_s);
        QCOMPARE(coordinator.sessionCompletedCount(), 3);
        QCOMPARE(fixture.notices.bodies(),
                 (QStringList {u"Successfully reverted 3 file(s)."_s,
                               u"Successfully redone 1 file(s)."_s,
                               u"Successfully redone 2 file(s)."_s}));

        LogWatch empty;
        runTask(coordinator.redo());
        QVERIFY(empty.lines().contains(u"[WARNING] No history to redo."_s));
        runTask(coordinator.undo());
        QCOMPARE(fixture.places(threeFiles), u"ldd"_s);
        runTask(coordinator.undo());
        QCOMPARE(fixture.places(threeFiles), u"ddd"_s);
        runTask(coordinator.undo());
        QVERIFY(empty.lines().contains(u"[WARNING] No history to undo."_s));
        QCOMPARE(fixture.notices.sent.size(), 5);
    }

    void undoTellsOfFilesThatDidNotMove_data()
    {
        QTest::addColumn<QStringList>("gone"); // files removed from the library before the undo
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("sessionCount");
        QTest::addColumn<QString>("summary");

        QTest::newRow("one file gone")
            << QStringList {u"b.mkv"_s} << u"d-d"_s << u"rcr"_s << 0
            << u"[ERROR] Undo Incomplete: Reverted 2 of 3 file(s). 1 could not be moved and are "
               u"unchanged, so you can try again. First reason: %1"_s;
        QTest::newRow("every file gone")
            << threeFiles << u"---"_s << u"ccc"_s << 3 << u"[ERROR] Undo Failed: %1"_s;
    }

    void undoTellsOfFilesThatDidNotMove()
    {
        QFETCH(QStringList, gone);
        QFETCH(QString, places);
        QFETCH(QString, states);
        QFETCH(int, sessionCount);
        QFETCH(QString, summary);
        UndoFixture fixture(threeFiles);
        RenamerCoordinator &coordinator = *fixture.coordinator;
        fixture.apply({0, 1, 2});
        for (const QString &name : gone)
            QVERIFY(QFile::remove(fixture.libraryURL(name).toLocalFile()));
        const qsizetype events = fixture.analytics->queuedEvents().size();
        LogWatch log;

        runTask(coordinator.undo());

        QCOMPARE(fixture.places(threeFiles), places);
        QCOMPARE(fixture.states(), states);
        QCOMPARE(coordinator.sessionCompletedCount(), sessionCount);
        QCOMPARE(coordinator.lastUserActionDate().isValid(), sessionCount > 0);
        // The first file the undo tried is the last of the batch.
        const QString reason = UndoError::fileNotFound(fixture.libraryURL(gone.last())).description;
        QStringList failureLines;
        for (const QString &line : log.lines())
            if (line.contains(u" could not move one file: "_s))
                failureLines.append(line);
        QCOMPARE(failureLines.size(), gone.size());
        QCOMPARE(failureLines.first(), u"[ERROR] Undo could not move one file: %1"_s.arg(reason));
        QVERIFY(log.lines().contains(summary.arg(reason)));
        QCOMPARE(fixture.notices.sent.size(), 1);
        QCOMPARE(fixture.notices.sent.first().kind, RenamerNotices::Kind::failure);
        // Analytics hears of an undo only when something moved.
        QCOMPARE(fixture.analytics->queuedEvents().size() > events, gone.size() < 3);
    }

    void aRefusedFolderMovesNothing()
    {
        UndoFixture fixture(threeFiles);
        fixture.apply({0, 1, 2});
        fixture.store().revokeGrantedFolders(QUrl::fromLocalFile(fixture.root.path()));
        fixture.folderAccess.grant = false;

        runTask(fixture.coordinator->undo());

        QCOMPARE(fixture.places(threeFiles), u"lll"_s);
        QCOMPARE(fixture.states(), u"ccc"_s);
        QCOMPARE(fixture.coordinator->sessionCompletedCount(), 3);
        QCOMPARE(fixture.notices.bodies(), QStringList {u"Permission denied for A"_s});
        QCOMPARE(fixture.historyStore->records().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRenamerUndo)
#include "tst_renamerundo.moc"
