#include "CoordinatorFixture.h"
#include "support/FileSizeLimit.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// "%T" in each line stands for the temporary folder.
QStringList filled(const QStringList &lines, const QString &root)
{
    QStringList result;
    for (const QString &line : lines)
        result.append(QString(line).replace(u"%T"_s, root));
    return result;
}

RenameRecord recordOf(const TempFolder &root, const QString &from, const QString &to)
{
    RenameRecord record;
    record.originalURL = QUrl::fromLocalFile(root.filePath(from));
    record.newURL = QUrl::fromLocalFile(root.filePath(to));
    return record;
}

} // namespace

class TestRenamerFolderAccess : public QObject
{
    Q_OBJECT

private slots:
    void requestFolderAccess_data()
    {
        QTest::addColumn<QString>("granted"); // a folder stored as granted; empty: none
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("requestedExists");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<QString>("pick"); // empty: the requested folder; "-": cancel
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("panelStart"); // empty: no panel
        QTest::addColumn<QStringList>("grantedAfter");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("covered and writable")
            << u"Library"_s << u"Library/Show"_s << true << false << QString() << true << QString()
            << QStringList {u"%T/Library"_s}
            << QStringList {
                   u"[INFO] Found existing bookmark for %T/Library/Show. Verifying write access..."_s,
                   u"[INFO] Verified write access to %T/Library/Show"_s};
        QTest::newRow("covered, but the write test fails")
            << u"Library"_s << u"Library/Show"_s << true << true << QString() << true
            << u"%T/Library/Show"_s << QStringList {u"%T/Library/Show"_s}
            << QStringList {
                   u"[INFO] Found existing bookmark for %T/Library/Show. Verifying write access..."_s,
                   u"[WARNING] Bookmark exists but write test failed for %T/Library/Show. Removing "
                   u"stale bookmark and requesting new access."_s,
                   u"[INFO] Requesting user permission for directory: %T/Library/Show"_s,
                   u"[INFO] User granted access to %T/Library/Show"_s};
        QTest::newRow("a folder still to be made, its parent picked")
            << QString() << u"Show/Season 1"_s << false << false << u"."_s << true << u"%T"_s
            << QStringList {u"%T"_s}
            << QStringList {u"[INFO] Requesting user permission for directory: %T/Show/Season 1"_s,
                            u"[INFO] User granted access to %T"_s};
        QTest::newRow("a folder beside it that shares the name's start")
            << QString() << u"Media2/Films"_s << true << false << u"Media"_s << false
            << u"%T/Media2/Films"_s << QStringList()
            << QStringList {u"[INFO] Requesting user permission for directory: %T/Media2/Films"_s,
                            u"[WARNING] Selected folder '%T/Media' does not contain the requested "
                            u"directory '%T/Media2/Films'"_s};
        QTest::newRow("cancelled")
            << QString() << u"Films"_s << true << false << u"-"_s << false << u"%T/Films"_s
            << QStringList()
            << QStringList {u"[INFO] Requesting user permission for directory: %T/Films"_s,
                            u"[WARNING] User cancelled permission request for %T/Films"_s};
    }

    void requestFolderAccess()
    {
        QFETCH(QString, granted);
        QFETCH(QString, requested);
        QFETCH(bool, requestedExists);
        QFETCH(bool, writeFails);
        QFETCH(QString, pick);
        QFETCH(bool, usable);
        QFETCH(QString, panelStart);
        QFETCH(QStringList, grantedAfter);
        QFETCH(QStringList, lines);
        CoordinatorFixture fixture;
        TempFolder root;
        root.mkdir(u"Media"_s);
        if (!granted.isEmpty())
            fixture.store().grantFolderAccess(QUrl::fromLocalFile(root.mkdir(granted)));
        if (requestedExists)
            root.mkdir(requested);
        fixture.folderAccess.grant = pick != u"-"_s;
        if (!pick.isEmpty() && pick != u"-"_s)
            fixture.folderAccess.pick = QUrl::fromLocalFile(QDir::cleanPath(root.filePath(pick)));
        const QUrl folder = QUrl::fromLocalFile(root.filePath(requested));
        LogWatch log;

        bool answer = false;
        {
            std::optional<FileSizeLimit> limit;
            if (writeFails)
                limit.emplace(0);
            answer = runTask(fixture.coordinator->requestFolderAccess(folder));
        }

        QCOMPARE(answer, usable);
        QCOMPARE(log.lines(), filled(lines, root.path()));
        QCOMPARE(fixture.folderAccess.requests.size(), panelStart.isEmpty() ? 0 : 1);
        if (!panelStart.isEmpty()) {
            const FolderAccessPrompt::Request &request = fixture.folderAccess.requests.first();
            QCOMPARE(request.startingDirectory.toLocalFile(),
                     filled({panelStart}, root.path()).first());
            QCOMPARE(request.message,
                     u"This app needs permission to access this folder. Please select the folder "
                     u"'%1' or its parent folder to grant access."_s.arg(folder.fileName()));
            QCOMPARE(request.prompt, u"Grant Access"_s);
        }
        QStringList grantedPaths;
        for (const QUrl &url : fixture.store().grantedFolderURLs())
            grantedPaths.append(QDir::cleanPath(url.toLocalFile()));
        QCOMPARE(grantedPaths, filled(grantedAfter, root.path()));
    }

    void historyMovesAskForEachFolderNotCovered_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("isRedo");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("notices");

        QTest::newRow("every folder covered")
            << true << false << true << true << QStringList() << QStringList();
        QTest::newRow("undo asks for the new place first, once per folder")
            << false << false << true << true << QStringList {u"dst"_s, u"src"_s} << QStringList();
        QTest::newRow("redo refused at its first source")
            << false << true << false << false << QStringList {u"src"_s}
            << QStringList {u"Permission denied for src"_s};
    }

    void historyMovesAskForEachFolderNotCovered()
    {
        QFETCH(bool, covered);
        QFETCH(bool, isRedo);
        QFETCH(bool, grant);
        QFETCH(bool, usable);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, notices);
        CoordinatorFixture fixture;
        TempFolder root;
        root.mkdir(u"src"_s);
        root.mkdir(u"dst"_s);
        if (covered)
            fixture.store().grantFolderAccess(QUrl::fromLocalFile(root.path()));
        fixture.folderAccess.grant = grant;
        const QList<RenameRecord> records {recordOf(root, u"src/a.mkv"_s, u"dst/A.mkv"_s),
                                           recordOf(root, u"src/b.mkv"_s, u"dst/B.mkv"_s)};
        LogWatch log;

        QCOMPARE(runTask(fixture.coordinator->ensureHistoryFolderAccess(
                     records, isRedo, isRedo ? u"Redo"_s : u"Undo"_s)),
                 usable);

        QStringList askedNames;
        for (const QUrl &folder : fixture.folderAccess.asked)
            askedNames.append(folder.fileName());
        QCOMPARE(askedNames, asked);
        QCOMPARE(fixture.notices.bodies(), notices);
        if (covered)
            QVERIFY(log.lines().isEmpty());
        if (!notices.isEmpty()) {
            QCOMPARE(fixture.notices.sent.first().kind, RenamerNotices::Kind::failure);
            const QString src = root.filePath(u"src"_s);
            QCOMPARE(log.lines(),
                     (QStringList {u"[WARNING] Missing access to source directory for redo: %1"_s,
                                   u"[INFO] Requesting user permission for directory: %1"_s,
                                   u"[WARNING] User cancelled permission request for %1"_s,
                                   u"[ERROR] User denied access to %1. Cannot redo."_s})
                         .replaceInStrings(u"%1"_s, src));
        }
        QVERIFY(runTask(fixture.coordinator->ensureHistoryFolderAccess({}, isRedo, u"Redo"_s)));
    }
};

QTEST_GUILESS_MAIN(TestRenamerFolderAccess)
#include "tst_renamerfolderaccess.moc"
