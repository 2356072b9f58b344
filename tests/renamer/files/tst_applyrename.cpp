#include "renamer/RenamerError.h"
#include "renamer/files/ApplyRename.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Real file operations that remember what went to the Trash and can refuse moves.
class RecordingFiles : public FileOperations
{
public:
    QStringList trashed;
    bool failMoves = false;
    // Run just before a refused move, to stand for what another process did meanwhile.
    std::function<void()> beforeFailure;

    bool move(const QString &from, const QString &to) override
    {
        if (failMoves) {
            if (beforeFailure)
                beforeFailure();
            throw FileOperationError(u"move refused"_s);
        }
        return FileOperations::move(from, to);
    }
    void moveToTrash(const QString &path) override
    {
        FileOperations::moveToTrash(path);
        trashed.append(QFileInfo(path).fileName());
    }
};

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ApplyRename::Placement placementFor(const QString &source, const QString &folder,
                                    const QString &newName, DuplicateFileHandlingPolicy policy)
{
    ApplyRename::Placement placement;
    placement.source = source;
    placement.targetFolder = folder;
    placement.destinationFolder = folder;
    placement.newFileName = newName;
    placement.policy = policy;
    return placement;
}

} // namespace

class TestApplyRename : public QObject
{
    Q_OBJECT

private slots:
    void cleansOnlyFoldersStillToBeMade_data()
    {
        QTest::addColumn<QString>("newFolders");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("colon in a new folder") << u"Show: Part 1"_s << u"Show_ Part 1"_s;
        QTest::newRow("no letter or digit") << u"???"_s << u"Untitled"_s;
        QTest::newRow("double space") << u"A  B"_s << u"A B"_s;
        QTest::newRow("each new level") << u"Show: 1/Season *2*"_s << u"Show_ 1/Season _2_"_s;
    }
    void cleansOnlyFoldersStillToBeMade()
    {
        QFETCH(QString, newFolders);
        QFETCH(QString, cleaned);
        test::TempFolder temp;
        // The existing library root keeps its colon; only what is still to be made is cleaned.
        const QString root = temp.mkdir(u"TV: Shows"_s);
        const QString path = root + u'/' + newFolders;
        QCOMPARE(ApplyRename::sanitizedDirectoryPath(path, QString()), root + u'/' + cleaned);
        QCOMPARE(ApplyRename::sanitizedDirectoryPath(path + u'/', root), root + u'/' + cleaned);
        QCOMPARE(ApplyRename::sanitizedDirectoryPath(root, root), root);
        QCOMPARE(ApplyRename::sanitizedPathComponents(u"/New/.."_s), u"/New/Untitled"_s);
    }

    // A ".." made of a title never leads out of the library, even where the folder it would
    // name exists.
    void parentComponentStaysInside()
    {
        test::TempFolder temp;
        const QString root = temp.mkdir(u"Library"_s);
        temp.mkdir(u"Elsewhere"_s);
        QCOMPARE(ApplyRename::sanitizedDirectoryPath(root + u"/../Elsewhere"_s, QString()),
                 root + u"/Untitled/Elsewhere"_s);
        QCOMPARE(ApplyRename::sanitizedDirectoryPath(root + u"/Show/../../Elsewhere"_s, root),
                 root + u"/Show/Untitled/Untitled/Elsewhere"_s);
    }

    void applyMovesIntoCleanedFolderAndSkipsNoOp()
    {
        test::TempFolder temp;
        const QString root = temp.mkdir(u"TV: Shows"_s);
        const QString source = temp.write(u"in/show.s01e02.mkv"_s, "video");
        RenamerResult result;
        result.originalURL = QUrl::fromLocalFile(source);
        result.targetDirectory = QUrl::fromLocalFile(root + u"/Show: Part 1/Season 1"_s);
        result.newURL = QUrl::fromLocalFile(root + u"/Show: Part 1/Season 1/Show - S01E02.mkv"_s);
        result.securityScopedURL = QUrl::fromLocalFile(root);
        auto files = std::make_shared<RecordingFiles>();
        test::LogWatch log;

        const QUrl placed = test::runTask(applyRename(result, DuplicateFileHandlingPolicy::keepBoth,
                                                      false, std::nullopt, false, nullptr, files));
        const QString expected = root + u"/Show_ Part 1/Season 1/Show - S01E02.mkv"_s;
        QCOMPARE(placed.toLocalFile(), expected);
        QCOMPARE(contentsOf(expected), "video");
        QVERIFY(!QFile::exists(source));
        QVERIFY(log.lines().contains(
            u"[WARNING] Sanitized target directory path from '%1' to '%2'"_s.arg(
                root + u"/Show: Part 1/Season 1"_s, root + u"/Show_ Part 1/Season 1"_s)));

        // The same file named again through a "." segment changes nothing and makes no folder.
        RenamerResult again;
        again.originalURL = QUrl::fromLocalFile(expected);
        again.newURL = QUrl::fromLocalFile(root + u"/Show_ Part 1/./Season 1/Show - S01E02.mkv"_s);
        again.targetDirectory = QUrl::fromLocalFile(root + u"/Never Made"_s);
        QCOMPARE(test::runTask(applyRename(again, DuplicateFileHandlingPolicy::alwaysReplace, true,
                                           std::nullopt, false, nullptr, files)),
                 again.newURL);
        QVERIFY(!QFileInfo::exists(root + u"/Never Made"_s));
        QVERIFY(files->trashed.isEmpty());
    }

    void keepBothTakesFirstFreeNumber()
    {
        test::TempFolder temp;
        const QString folder = temp.mkdir(u"lib"_s);
        temp.write(u"lib/Show - S01E02.mkv"_s, "first");
        temp.write(u"lib/Show - S01E02 (2).mkv"_s, "second");
        const QString source = temp.write(u"dl/show.s01e02.mkv"_s, "third");
        RecordingFiles files;

        const QString placed =
            ApplyRename::placeFile(placementFor(source, folder, u"Show - S01E02.mkv"_s,
                                                DuplicateFileHandlingPolicy::keepBoth),
                                   files);
        QCOMPARE(placed, folder + u"/Show - S01E02 (3).mkv"_s);
        QCOMPARE(contentsOf(placed), "third");
        QCOMPARE(contentsOf(folder + u"/Show - S01E02.mkv"_s), "first");
        QVERIFY(files.trashed.isEmpty());
    }

    void keepBestChoosesCopy_data()
    {
        QTest::addColumn<QString>("incomingName");
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<QString>("existingName");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("incomingKept");
        QTest::newRow("higher tier, smaller")
            << u"show.s01e02.1080p.web-dl.mkv"_s << QByteArray("a") << u"Show S01E02 720p.mkv"_s
            << QByteArray("bbbb") << true;
        QTest::newRow("lower tier, larger")
            << u"show.s01e02.720p.mkv"_s << QByteArray("aaaa") << u"Show S01E02 1080p.mkv"_s
            << QByteArray("b") << false;
        QTest::newRow("same tier, better source")
            << u"show.s01e02.1080p.bluray.mkv"_s << QByteArray("a")
            << u"Show S01E02 1080p WEB-DL.mkv"_s << QByteArray("bbbb") << true;
        QTest::newRow("same everything, larger")
            << u"show.s01e02.mkv"_s << QByteArray("aaa") << u"Show S01E02.mkv"_s << QByteArray("bb")
            << true;
        QTest::newRow("equal sizes keep existing")
            << u"show.s01e02.mkv"_s << QByteArray("aa") << u"Show S01E02.mkv"_s << QByteArray("bb")
            << false;
        QTest::newRow("empty 2160p against complete 1080p")
            << u"show.s01e02.2160p.bluray.mkv"_s << QByteArray() << u"Show S01E02 1080p HDTV.mkv"_s
            << QByteArray("complete") << false;
    }
    void keepBestChoosesCopy()
    {
        QFETCH(QString, incomingName);
        QFETCH(QByteArray, incoming);
        QFETCH(QString, existingName);
        QFETCH(QByteArray, existing);
        QFETCH(bool, incomingKept);
        test::TempFolder temp;
        const QString folder = temp.mkdir(u"lib"_s);
        const QString existingPath = temp.write(u"lib/"_s + existingName, existing);
        const QString source = temp.write(u"dl/"_s + incomingName, incoming);
        RecordingFiles files;
        // The existing copy sits under another name, so the automatic equivalent lookup finds it.
        ApplyRename::Placement placement = placementFor(
            source, folder, u"Show - S01E02.mkv"_s, DuplicateFileHandlingPolicy::replaceIfLarger);
        placement.isAutomatic = true;

        const QString placed = ApplyRename::placeFile(placement, files);
        QCOMPARE(placed, folder + u"/Show - S01E02.mkv"_s);
        QCOMPARE(contentsOf(placed), incomingKept ? incoming : existing);
        QCOMPARE(namesIn(folder), QStringList {u"Show - S01E02.mkv"_s});
        QCOMPARE(files.trashed, QStringList {incomingKept ? existingName : incomingName});
        QVERIFY(!QFileInfo::exists(existingPath));
    }

    void keepBestRefusesWhenUndecidable_data()
    {
        QTest::addColumn<bool>("existingDangling");
        QTest::addColumn<QString>("message");
        QTest::newRow("existing size unreadable")
            << true
            << u"Cannot read the size of Show - S01E02.mkv, refusing to delete either file"_s;
        QTest::newRow("both empty")
            << false
            << u"Both source and destination files are empty (0 bytes) — refusing to delete either"_s;
    }
    void keepBestRefusesWhenUndecidable()
    {
        QFETCH(bool, existingDangling);
        QFETCH(QString, message);
        test::TempFolder temp;
        const QString folder = temp.mkdir(u"lib"_s);
        const QString existing = folder + u"/Show - S01E02.mkv"_s;
        if (existingDangling)
            QVERIFY(QFile::link(temp.filePath(u"gone.mkv"_s), existing));
        else
            temp.write(u"lib/Show - S01E02.mkv"_s);
        const QString source = temp.write(u"dl/show.s01e02.mkv"_s, existingDangling ? "a" : "");
        RecordingFiles files;

        try {
            ApplyRename::placeFile(placementFor(source, folder, u"Show - S01E02.mkv"_s,
                                                DuplicateFileHandlingPolicy::replaceIfLarger),
                                   files);
            QFAIL("the comparison should have been refused");
        } catch (const RenamerError &error) {
            QCOMPARE(error.errorCase(), RenamerError::Case::fileNotProcessable);
            QCOMPARE(error.reason(), message);
        }
        QVERIFY(QFileInfo::exists(source));
        QVERIFY(QFileInfo(existing).isSymLink() || QFileInfo::exists(existing));
        QVERIFY(files.trashed.isEmpty());
    }

    void equivalentCopyIsRivalOnlyForAutomaticCalls_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("automatic replaces it")
            << true << QStringList {u"Show - S01E02 - Pilot.mkv"_s};
        QTest::newRow("user moves in beside it")
            << false << QStringList {u"Show - S01E02 - Pilot.mkv"_s, u"Show S01E02 720p.mkv"_s};
    }
    void equivalentCopyIsRivalOnlyForAutomaticCalls()
    {
        QFETCH(bool, automatic);
        QFETCH(QStringList, left);
        test::TempFolder temp;
        const QString folder = temp.mkdir(u"lib"_s);
        temp.write(u"lib/Show S01E02 720p.mkv"_s, "old");
        const QString source = temp.write(u"dl/show.s01e02.1080p.mkv"_s, "new");
        RecordingFiles files;
        ApplyRename::Placement placement =
            placementFor(source, folder, u"Show - S01E02 - Pilot.mkv"_s,
                         DuplicateFileHandlingPolicy::alwaysReplace);
        placement.isAutomatic = automatic;

        const QString placed = ApplyRename::placeFile(placement, files);
        QCOMPARE(placed, folder + u"/Show - S01E02 - Pilot.mkv"_s);
        QCOMPARE(contentsOf(placed), "new");
        QCOMPARE(namesIn(folder), left);
    }

    void hardLinkedDownloadIsAlreadyPlaced_data()
    {
        QTest::addColumn<bool>("reconciler");
        QTest::newRow("watcher keeps the seeding name") << false;
        QTest::newRow("reconciler trashes the extra name") << true;
    }
    void hardLinkedDownloadIsAlreadyPlaced()
    {
        QFETCH(bool, reconciler);
        test::TempFolder temp;
        const QString folder = temp.mkdir(u"lib"_s);
        const QString source = temp.write(u"dl/show.s01e02.mkv"_s, "video");
        const QString placedName = folder + u"/Show - S01E02.mkv"_s;
        QCOMPARE(::link(QFile::encodeName(source).constData(),
                        QFile::encodeName(placedName).constData()),
                 0);
        RecordingFiles files;
        ApplyRename::Placement placement = placementFor(source, folder, u"Show - S01E02.mkv"_s,
                                                        DuplicateFileHandlingPolicy::keepBoth);
        placement.isAutomatic = true;
        placement.isReconciler = reconciler;

        QCOMPARE(ApplyRename::placeFile(placement, files), placedName);
        QCOMPARE(namesIn(folder), QStringList {u"Show - S01E02.mkv"_s});
        QCOMPARE(QFileInfo::exists(source), !reconciler);
        QCOMPARE(files.trashed, reconciler ? QStringList {u"show.s01e02.mkv"_s} : QStringList());
    }

    void failedMoveOfVanishedDownload()
    {
        test::TempFolder temp;
        const QString folder = temp.mkdir(u"lib"_s);
        const QString source = temp.write(u"dl/show.s01e02.mkv"_s, "video");
        RecordingFiles files;
        files.failMoves = true;
        files.beforeFailure = [&] {
            QFile::remove(source);
        };
        test::LogWatch log;

        try {
            ApplyRename::placeFile(placementFor(source, folder, u"Show - S01E02.mkv"_s,
                                                DuplicateFileHandlingPolicy::keepBoth),
                                   files);
            QFAIL("the move should have failed");
        } catch (const RenamerError &error) {
            QCOMPARE(error.errorCase(), RenamerError::Case::sourceDeletedBeforeMove);
            QCOMPARE(error.filename(), u"show.s01e02.mkv"_s);
        }
        QVERIFY(log.lines().contains(
            u"[ERROR] applyRename: 'show.s01e02.mkv' disappeared before it could be moved and nothing arrived in 'lib' — the download was deleted, not imported"_s));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestApplyRename)
#include "tst_applyrename.moc"
