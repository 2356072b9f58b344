#include "CoordinatorFixture.h"
#include "core/ProcessingNotices.h"
#include "renamer/files/MediaFileKinds.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QStringList fileNames(const QList<QUrl> &urls)
{
    QStringList names;
    for (const QUrl &url : urls)
        names.append(url.fileName());
    names.sort();
    return names;
}

QStringList rowFiles(const RenamerCoordinator &coordinator)
{
    QStringList names;
    for (const BeforeAfterItem &item : coordinator.beforeAfter())
        names.append(item.beforeURL.fileName());
    return names;
}

} // namespace

class TestRenamerImport : public QObject
{
    Q_OBJECT

private slots:
    void walkFindsVideosAtEveryDepthButNotHiddenOnes()
    {
        TempFolder folder;
        folder.write(u"top.mkv"_s);
        folder.write(u"Season 1/Deeper/episode.MP4"_s);
        folder.write(u"Season 1/notes.txt"_s);
        folder.write(u".hidden.mkv"_s);
        folder.write(u".cache/inside-hidden.mkv"_s);

        const MediaWalk walk = RenamerCoordinator::walkMedia(
            QUrl::fromLocalFile(folder.path()), MediaFileKinds::videoExtensions(), [](int) {});

        QCOMPARE(fileNames(walk.files), (QStringList {u"episode.MP4"_s, u"top.mkv"_s}));
        QCOMPARE(walk.folderToBookmark, QUrl::fromLocalFile(folder.path()));
        QVERIFY(walk.warnings.isEmpty());
    }

    void walkOfOneItem_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("hasFolder");
        QTest::addColumn<QString>("warning");

        QTest::newRow("a video file") << u"film.mkv"_s << true << 1 << true << QString();
        QTest::newRow("another file still names its folder")
            << u"film.nfo"_s << true << 0 << true << QString();
        QTest::newRow("nothing at the path")
            << u"gone.mkv"_s << false << 0 << false
            << u"Could not access item at path: %1. Please verify permissions."_s;
    }

    void walkOfOneItem()
    {
        QFETCH(QString, relative);
        QFETCH(bool, create);
        QFETCH(int, files);
        QFETCH(bool, hasFolder);
        QFETCH(QString, warning);
        TempFolder folder;
        const QString path = create ? folder.write(relative) : folder.filePath(relative);

        const MediaWalk walk = RenamerCoordinator::walkMedia(
            QUrl::fromLocalFile(path), MediaFileKinds::videoExtensions(), [](int) {});

        QCOMPARE(walk.files.size(), files);
        QCOMPARE(walk.folderToBookmark.has_value(), hasFolder);
        if (hasFolder)
            QCOMPARE(walk.folderToBookmark->toLocalFile(), folder.path());
        QCOMPARE(walk.warnings,
                 warning.isEmpty() ? QStringList() : QStringList {warning.arg(path)});
    }

    void expansionCountsOnAcrossItemsAndGrantsTheirFolders()
    {
        TempFolder folder;
        for (int i = 0; i < 60; ++i)
            folder.write(u"big/file%1.mkv"_s.arg(i));
        folder.write(u"small/one.mkv"_s);
        CoordinatorFixture fixture;
        QList<int> reported;
        const MediaWalk walk = RenamerCoordinator::walkMedia(
            QUrl::fromLocalFile(folder.filePath(u"big"_s)), MediaFileKinds::videoExtensions(),
            [&reported](int found) { reported.append(found); });
        QCOMPARE(reported, (QList<int> {25, 50}));
        QCOMPARE(walk.files.size(), 60);

        const QList<FilePair> pairs = runTask(fixture.coordinator->expandToMediaFiles(
            {QUrl::fromLocalFile(folder.filePath(u"small"_s)),
             QUrl::fromLocalFile(folder.filePath(u"big"_s))}));

        QCOMPARE(pairs.size(), 61);
        QCOMPARE(pairs.first().scopeURL, QUrl::fromLocalFile(folder.filePath(u"small"_s)));
        QCOMPARE(pairs.last().scopeURL, QUrl::fromLocalFile(folder.filePath(u"big"_s)));
        QCOMPARE(fixture.coordinator->expandedFileCount(), 61);
        const QList<QUrl> granted = fixture.store().grantedFolderURLs();
        QVERIFY(granted.contains(QUrl::fromLocalFile(folder.filePath(u"small"_s))));
        QVERIFY(granted.contains(QUrl::fromLocalFile(folder.filePath(u"big"_s))));
    }

    void aFolderAndAFileInsideItAreListedOnce()
    {
        TempFolder folder;
        const QString inner = folder.write(u"Show/Show.S01E01.mkv"_s);
        folder.write(u"Show/Show.S01E02.mkv"_s);
        CoordinatorFixture fixture;
        fixture.engine.finishAtOnce = false;

        const auto import = start(fixture.coordinator->importItems(
            {QUrl::fromLocalFile(folder.filePath(u"Show"_s)), QUrl::fromLocalFile(inner)}));
        QTRY_COMPARE(fixture.engine.batches.size(), 1);

        const QList<FilePair> sent = fixture.engine.batches.first();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(fileNames({sent.at(0).fileURL, sent.at(1).fileURL}),
                 (QStringList {u"Show.S01E01.mkv"_s, u"Show.S01E02.mkv"_s}));
        // The first item that reached the file gives its scope.
        for (const FilePair &pair : sent)
            QCOMPARE(pair.scopeURL, QUrl::fromLocalFile(folder.filePath(u"Show"_s)));
        QVERIFY(fixture.notices.sent.isEmpty());

        for (const FilePair &pair : sent)
            fixture.engine.writer->push(
                failure(pair.fileURL, RenamerError::fileNotProcessable(u"No."_s)));
        fixture.engine.writer->finish();
        QTRY_VERIFY(import->done);
        QCOMPARE(fixture.coordinator->rowCount(), 2);
    }

    void filesAlreadyListedAreLeftOut_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("sent");

        QTest::newRow("one listed, one new")
            << QStringList {u"/downloads/./a.mkv"_s, u"/downloads/c.mkv"_s}
            << u"1 file was already in the list and has been ignored."_s
            << QStringList {u"c.mkv"_s};
        QTest::newRow("all listed")
            << QStringList {u"/downloads/a.mkv"_s, u"/downloads/sub/../b.mkv"_s}
            << u"2 files were already in the list and have been ignored."_s << QStringList();
    }

    void filesAlreadyListedAreLeftOut()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, notice);
        QFETCH(QStringList, sent);
        CoordinatorFixture fixture;
        fixture.engine.scripted = {answer(identified(u"a.mkv"_s, u"A (2001).mkv"_s)),
                                   answer(identified(u"b.mkv"_s, u"B (2002).mkv"_s))};
        runTask(fixture.coordinator->processFiles(
            {pairOf(QUrl::fromLocalFile(u"/downloads/a.mkv"_s)),
             pairOf(QUrl::fromLocalFile(u"/downloads/b.mkv"_s))}));
        fixture.engine.scripted.clear();
        fixture.notices.sent.clear();
        LogWatch log;

        QList<FilePair> pairs;
        for (const QString &path : dropped)
            pairs.append(pairOf(QUrl::fromLocalFile(path)));
        runTask(fixture.coordinator->processFiles(pairs));

        QVERIFY(!fixture.notices.sent.isEmpty());
        QCOMPARE(fixture.notices.sent.first().body, notice);
        QCOMPARE(fixture.notices.sent.first().kind, RenamerNotices::Kind::success);
        QCOMPARE(fixture.notices.sent.first().category, std::nullopt);
        const QStringList started = log.lines().filter(u"Starting processing"_s);
        if (sent.isEmpty()) {
            QCOMPARE(fixture.engine.batches.size(), 1);
            QVERIFY(started.isEmpty());
            QCOMPARE(fixture.notices.sent.size(), 1);
        } else {
            QCOMPARE(fixture.engine.batches.size(), 2);
            QStringList names;
            for (const FilePair &pair : fixture.engine.batches.last())
                names.append(pair.fileURL.fileName());
            QCOMPARE(names, sent);
            QCOMPARE(started, QStringList {u"[INFO] Starting processing of 1 media files."_s});
        }
        QCOMPARE(rowFiles(*fixture.coordinator).mid(0, 2), (QStringList {u"a.mkv"_s, u"b.mkv"_s}));
    }

    void anEmptyBatchOnlyLogs()
    {
        CoordinatorFixture fixture;
        LogWatch log;
        runTask(fixture.coordinator->processFiles({}));
        QCOMPARE(log.lines(), QStringList {u"[INFO] No media files found to process."_s});
        QVERIFY(fixture.engine.batches.isEmpty());
        QVERIFY(fixture.notices.sent.isEmpty());
        QVERIFY(fixture.events().isEmpty());
    }

    void answersBecomeRows()
    {
        CoordinatorFixture fixture;
        WatchlistItem requested;
        requested.tmdbId = 7;
        requested.mediaType = MediaType::anime;
        fixture.requestItems.items = {requested};
        const RenamerResult film = identified(u"film.mkv"_s, u"Film (2001).mkv"_s);
        RenamerResult episode =
            identified(u"show.s01e01.mkv"_s, u"Show S01E01.mkv"_s, MediaType::series, 7);
        episode.remappingNote = u"Season 1 is split on TMDB."_s;
        const RenamerResult japanese = identified(u"dub.mkv"_s, u"Dub (2003).mkv"_s);
        fixture.languages.mismatched = {u"dub.mkv"_s};
        const QUrl broken = QUrl::fromLocalFile(u"/downloads/broken.mkv"_s);
        const QUrl stray = QUrl::fromLocalFile(u"/elsewhere/stray.mkv"_s);
        fixture.engine.scripted = {
            answer(film), failure(broken, RenamerError::fileNotProcessable(u"Nope."_s)),
            answer(episode), answer(japanese),
            failure(stray, RenamerError::fileNotProcessable(u"Not ours."_s))};
        QAbstractItemModelTester tester(fixture.coordinator.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        runTask(fixture.coordinator->processFiles(
            {pairOf(film.originalURL), FilePair {broken, QUrl::fromLocalFile(u"/scope"_s)},
             pairOf(episode.originalURL), pairOf(japanese.originalURL)}));

        const QList<BeforeAfterItem> rows = fixture.coordinator->beforeAfter();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(fixture.coordinator->results().size(), 4);
        QCOMPARE(rows.at(0).afterURL, std::optional(film.newURL));
        QCOMPARE(rows.at(0).outcome, BeforeAfterOutcome::renamed);
        QCOMPARE(rows.at(0).message, u"Success."_s);
        QCOMPARE(rows.at(0).mediaType, std::optional(MediaType::movie));
        QCOMPARE(rows.at(0).retriesOnNextScan, std::optional(false));
        QCOMPARE(rows.at(1).beforeURL, broken);
        QCOMPARE(rows.at(1).scopeURL, QUrl::fromLocalFile(u"/scope"_s));
        QCOMPARE(rows.at(1).afterURL, std::nullopt);
        QCOMPARE(rows.at(1).outcome, BeforeAfterOutcome::failed);
        QCOMPARE(rows.at(1).message, u"Nope."_s); // the reason is a whole sentence
        QCOMPARE(rows.at(2).mediaType, std::optional(MediaType::anime));
        QCOMPARE(rows.at(2).remappingNote, episode.remappingNote);
        QVERIFY(rows.at(3).languageMismatch);
        QCOMPARE(rows.at(3).message, u"Audio language mismatch detected."_s);
        for (const BeforeAfterItem &row : rows)
            QCOMPARE(row.state, ProcessingState::ready);

        QCOMPARE(fixture.statistics.calls, QStringList {u"movie - 1 failed"_s});
        QCOMPARE(fixture.notices.progress.last(), std::make_pair(4, 4));
        QVERIFY(!fixture.coordinator->processing());
        const Notice done = fixture.notices.sent.last();
        QCOMPARE(done.body, processingResultMessage(3, 1).body);
        QCOMPARE(done.kind, RenamerNotices::Kind::success);
        QCOMPARE(done.category, std::optional(u"PROCESSING_COMPLETE"_s));
        QVERIFY(done.sound);
        const QJsonObject session = fixture.lastEvent(u"rename_session"_s);
        QCOMPARE(session[u"file_count"_s].toInt(), 4);
        QCOMPARE(session[u"success_count"_s].toInt(), 3);
        QCOMPARE(session[u"failed_count"_s].toInt(), 1);
        QCOMPARE(session[u"movie_count"_s].toInt(), 2);
        QCOMPARE(session[u"anime_count"_s].toInt(), 1);
        QCOMPARE(session[u"was_automatic"_s].toBool(), false);
        QVERIFY(fixture.processor.processed.isEmpty());
    }

    void aBatchOfFailuresEndsInAFailureNotice()
    {
        CoordinatorFixture fixture;
        const QUrl file = QUrl::fromLocalFile(u"/downloads/x.mkv"_s);
        fixture.engine.scripted = {failure(file, RenamerError::fileNotProcessable(u"No."_s))};
        runTask(fixture.coordinator->processFiles({pairOf(file)}));
        QCOMPARE(fixture.notices.sent.last().kind, RenamerNotices::Kind::failure);
        QCOMPARE(fixture.notices.sent.last().body, processingResultMessage(0, 1).body);
    }

    void shortFilesGoToTheTrashWhenAsked_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("tooShort");
        QTest::addColumn<bool>("trashed");
        QTest::addColumn<QString>("text");

        const QString skipped = u"Skipped: media duration (2:10) is below the 20-minute minimum. "
                                u"This is likely a trailer or fake release."_s;
        QTest::newRow("too short, setting on") << true << true << true << skipped + u" (trashed)"_s;
        QTest::newRow("too short, setting off") << false << true << false << skipped;
        QTest::newRow("another failure, setting on") << true << false << false << u"No."_s;
    }

    void shortFilesGoToTheTrashWhenAsked()
    {
        QFETCH(bool, setting);
        QFETCH(bool, tooShort);
        QFETCH(bool, trashed);
        QFETCH(QString, text);
        TempFolder folder;
        const QString path = folder.write(u"trailer.mkv"_s, "x");
        CoordinatorFixture fixture;
        fixture.store().setTrashShortDurationFiles(setting);
        const RenamerError error = tooShort ? RenamerError::belowMinimumDuration(u"2:10"_s, 20)
                                            : RenamerError::fileNotProcessable(u"No."_s);
        const QUrl file = QUrl::fromLocalFile(path);
        fixture.engine.scripted = {failure(file, error)};

        runTask(fixture.coordinator->processFiles({pairOf(file)}));

        QCOMPARE(QFile::exists(path), !trashed);
        QCOMPARE(fixture.coordinator->beforeAfter().first().message, text);
    }

    void autoApplyFollowsTheStoredWarning_data()
    {
        QTest::addColumn<bool>("warnBeforeRenaming");
        QTest::newRow("warn: applied once the batch is over") << true;
        QTest::newRow("no warning: applied as each row arrives") << false;
    }

    void autoApplyFollowsTheStoredWarning()
    {
        QFETCH(bool, warnBeforeRenaming);
        CoordinatorFixture fixture;
        fixture.enableAutoApply();
        ConflictPreferences preferences = fixture.store().conflictPreferences();
        preferences.warnBeforeRenaming = warnBeforeRenaming;
        fixture.store().setConflictPreferences(preferences);
        fixture.engine.finishAtOnce = false;
        const RenamerResult first = identified(u"a.mkv"_s, u"A (2001).mkv"_s);
        const RenamerResult second = identified(u"b.mkv"_s, u"B (2002).mkv"_s);

        const auto batch = start(fixture.coordinator->processFiles(
            {pairOf(first.originalURL), pairOf(second.originalURL)}));
        fixture.engine.writer->push(answer(first));
        QTRY_COMPARE(fixture.coordinator->rowCount(), 1);
        QCOMPARE(fixture.processor.processed.size(), warnBeforeRenaming ? 0 : 1);
        fixture.engine.writer->push(answer(second));
        fixture.engine.writer->finish();
        QTRY_VERIFY(batch->done);

        QCOMPARE(fixture.processor.processed, (QStringList {u"a.mkv"_s, u"b.mkv"_s}));
        for (const BeforeAfterItem &row : fixture.coordinator->beforeAfter())
            QCOMPARE(row.state, ProcessingState::completed);
        // Each row is applied alone, so each makes its own history batch.
        QCOMPARE(fixture.history.batches.size(), 2);
        QCOMPARE(fixture.lastEvent(u"rename_session"_s)[u"was_automatic"_s].toBool(), true);
    }

    void batchAutoApplySkipsConflictsAndResolvesLanguages()
    {
        CoordinatorFixture fixture;
        fixture.enableAutoApply();
        const RenamerResult one = identified(u"one.mkv"_s, u"Same (2001).mkv"_s);
        const RenamerResult two = identified(u"two.mp4"_s, u"Same (2001).mp4"_s);
        const RenamerResult plain = identified(u"plain.mkv"_s, u"Plain (2002).mkv"_s);
        const RenamerResult dub = identified(u"dub.mkv"_s, u"Dub (2003).mkv"_s);
        const RenamerResult unknown = identified(u"und.mkv"_s, u"Und (2004).mkv"_s);
        fixture.languages.mismatched = {u"dub.mkv"_s};
        fixture.languages.undetermined = {u"und.mkv"_s};
        fixture.languages.outcome = {AudioLanguageCheck::Outcome::Kind::removed,
                                     u"Wrong language: moved to the trash."_s};
        const QUrl broken = QUrl::fromLocalFile(u"/downloads/broken.mkv"_s);
        fixture.engine.scripted = {
            answer(one),     answer(two),
            answer(plain),   answer(dub),
            answer(unknown), failure(broken, RenamerError::fileNotProcessable(u"No."_s))};
        LogWatch log;

        runTask(fixture.coordinator->processFiles(
            {pairOf(one.originalURL), pairOf(two.originalURL), pairOf(plain.originalURL),
             pairOf(dub.originalURL), pairOf(unknown.originalURL), pairOf(broken)}));

        QCOMPARE(fixture.processor.processed, (QStringList {u"plain.mkv"_s, u"und.mkv"_s}));
        QCOMPARE(fixture.languages.handled, QList<QUrl> {dub.originalURL});
        QVERIFY(log.lines().contains(
            u"[WARNING] Detected 1 naming conflicts affecting 2 files — skipping auto-apply for "
            u"conflicting items."_s));
        const QList<BeforeAfterItem> rows = fixture.coordinator->beforeAfter();
        QCOMPARE(rows.at(0).state, ProcessingState::ready);
        QCOMPARE(rows.at(1).state, ProcessingState::ready);
        QCOMPARE(rows.at(2).state, ProcessingState::completed);
        QCOMPARE(rows.at(3).state, ProcessingState::completed);
        QCOMPARE(rows.at(3).message, u"Wrong language: moved to the trash."_s);
        QCOMPARE(rows.at(4).message, u"Success."_s);
        QCOMPARE(rows.at(4).state, ProcessingState::completed);
        QCOMPARE(fixture.coordinator->sessionTrashedCount(), 1);
        QCOMPARE(fixture.coordinator->sessionCompletedCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRenamerImport)
#include "tst_renamerimport.moc"
