#include "arr/ApiKeyCache.h"
#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "platform/MemorySecretStore.h"
#include "renamer/confirm/UserFacingErrorMessage.h"
#include "renamer/processing/LanguageMismatch.h"
#include "renamer/processing/ProcessingFixture.h"
#include "renamer/processing/RejectedReleaseRemoval.h"
#include "support/RunTask.h"
#include "watcher/ProcessingFakes.h"
#include "watcher/WatcherFixture.h"
#include "watcher/WatcherPaths.h"

#include <QFileInfo>
#include <QTest>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// A watcher whose claimed files go to a scripted engine and a recording rename processor.
struct Processing : test::WatcherFixture
{
    Processing()
    {
        store().setAutoApplyRenames(true);
        configure = [this](WatcherService::Collaborators &collaborators) {
            collaborators.engine = &engine;
            collaborators.processor = &processor;
            collaborators.processed = &claims;
            collaborators.languages = languages;
            collaborators.results = &results;
            collaborators.notices = &notices;
            collaborators.history = &history;
            collaborators.requestItems = &requestItems;
            collaborators.pipelineEvents = &events;
        };
    }

    // A file in the download folder, claimed as a scan would claim it.
    QUrl claimedFile(const QString &name)
    {
        const QUrl file = QUrl::fromLocalFile(downloads.write(name, "video"));
        claims.claim(file);
        return file;
    }

    void process(const QList<QUrl> &files)
    {
        QList<FilePair> pairs;
        for (const QUrl &file : files)
            pairs.append({file, downloadsUrl()});
        test::runTask(watcher->processFiles(pairs, {}));
    }

    // The watcher's log lines naming `name`, without their time stamp.
    QStringList linesAbout(const QString &name)
    {
        QStringList result;
        for (const QString &line : logLines(name))
            result << line.mid(line.indexOf(u"] "_s) + 2);
        return result;
    }

    test::ScriptedEngine engine;
    test::RecordingProcessor processor;
    test::RecordingResults results;
    test::RecordingNotices notices;
    test::RecordingHistory history;
    test::FixedRequestItems requestItems;
    test::FakePipelineEvents events;
    LanguageMismatchCheck *languages = nullptr;
};

RenamerResult identified(const QUrl &file, const QString &newName)
{
    RenamerResult result;
    result.originalURL = file;
    result.newURL = QUrl::fromLocalFile(u"/library/"_s + newName);
    result.securityScopedURL = file.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    result.chosenMatch.id = 949;
    result.chosenMatch.title = u"Heat"_s;
    return result;
}

enum class Failure { tooShort, notProcessable, lookupFailed, other };

std::exception_ptr failure(Failure kind)
{
    switch (kind) {
    case Failure::tooShort:
        return test::errorOf(RenamerError::belowMinimumDuration(u"4 min"_s, 20));
    case Failure::notProcessable:
        return test::errorOf(RenamerError::fileNotProcessable(u"It is a sample."_s));
    case Failure::lookupFailed:
        return test::errorOf(RenamerError::tmdbLookupFailed({}));
    case Failure::other:
        break;
    }
    return test::errorOf(std::runtime_error("the AI service did not answer"));
}

} // namespace

class TestWatcherProcessing : public QObject
{
    Q_OBJECT

private slots:
    // A file that can never be processed is rejected for good, a too-short one goes to the Trash
    // when the user asks for it; any other failure is tried again after a cool-down. Every one
    // gives its claim back and shows one row.
    void failedFiles_data()
    {
        QTest::addColumn<Failure>("kind");
        QTest::addColumn<bool>("trashShort");
        QTest::addColumn<bool>("refuseTrash");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<bool>("trashed");
        QTest::addColumn<int>("notices");
        QTest::addColumn<QStringList>("lines");

        const QString tooShort =
            u"Watcher skipped Film.mkv: "_s + describeRenamerFailure(failure(Failure::tooShort));
        QTest::newRow("too short, trashed")
            << Failure::tooShort << true << false << u" (trashed)"_s << true << true << 0
            << QStringList {u"[INFO] Watcher trashed 'Film.mkv' — duration below minimum "
                            u"threshold"_s,
                            u"[INFO] "_s + tooShort + u" (trashed)"_s};
        QTest::newRow("too short, the Trash refuses")
            << Failure::tooShort << true << true << u" (will not retry)"_s << true << false << 0
            << QStringList {u"[WARNING] Watcher could not trash 'Film.mkv': no Trash here"_s,
                            u"[INFO] "_s + tooShort + u" (will not retry)"_s};
        QTest::newRow("too short, kept by the setting")
            << Failure::tooShort << false << false << u" (will not retry)"_s << true << false << 0
            << QStringList {u"[INFO] "_s + tooShort + u" (will not retry)"_s};
        QTest::newRow("not processable")
            << Failure::notProcessable << true << false << u" (will not retry)"_s << true << false
            << 1
            << QStringList {u"[INFO] Watcher skipped Film.mkv: "_s
                            + describeRenamerFailure(failure(Failure::notProcessable))
                            + u" (will not retry)"_s};
        QTest::newRow("no match") << Failure::lookupFailed << true << false << QString() << false
                                  << false << 0
                                  << QStringList {
                                         u"[ERROR] Watcher failed to process Film.mkv: "_s
                                         + describeRenamerFailure(failure(Failure::lookupFailed))};
        QTest::newRow("not a renamer error")
            << Failure::other << true << false << QString() << false << false << 0
            << QStringList {u"[ERROR] Watcher failed to process Film.mkv: the AI service did "
                            u"not answer"_s};
    }

    void failedFiles()
    {
        QFETCH(Failure, kind);
        QFETCH(bool, trashShort);
        QFETCH(bool, refuseTrash);
        QFETCH(QString, suffix);
        QFETCH(bool, rejected);
        QFETCH(bool, trashed);
        QFETCH(int, notices);
        QFETCH(QStringList, lines);

        Processing f;
        f.store().setTrashShortDurationFiles(trashShort);
        f.files.refuse = refuseTrash;
        f.start();
        const QUrl file = f.claimedFile(u"Film.mkv"_s);
        const std::exception_ptr error = failure(kind);
        f.engine.errors.insert(file, error);

        f.process({file});

        const QString path = watcher::standardizedPath(file);
        QVERIFY(!f.claims.claimed.contains(file));
        QCOMPARE(f.results.rows.size(), 1);
        const BeforeAfterItem &row = f.results.rows.first();
        QCOMPARE(row.beforeURL, file);
        QCOMPARE(row.scopeURL, f.downloadsUrl());
        QCOMPARE(row.outcome, BeforeAfterOutcome::failed);
        QCOMPARE(row.state, ProcessingState::ready);
        QCOMPARE(row.afterURL, std::nullopt);
        QCOMPARE(row.message, userFacingErrorMessage(error) + suffix);
        QCOMPARE(row.retriesOnNextScan, std::optional(!rejected));
        QVERIFY(f.results.answers.first().error);
        QCOMPARE(f.watcher->memory().permanentlyRejectedFiles.contains(path), rejected);
        QCOMPARE(f.watcher->memory().retryCooldowns.contains(path), !rejected);
        QCOMPARE(QFileInfo::exists(file.toLocalFile()), !trashed);
        QCOMPARE(f.notices.bodies.size(), notices);
        if (notices > 0) {
            QCOMPARE(f.notices.bodies.first(),
                     u"'Film.mkv' could not be identified and will not be retried. You can "
                     u"rename it manually."_s);
        }
        QCOMPARE(f.linesAbout(u"Film.mkv"_s), lines);
        QVERIFY(f.processor.calls.isEmpty());
    }

    // A file rejected already only gives its claim back: no row, no log line, no notice.
    void aRejectedFileIsDroppedSilently()
    {
        Processing f;
        f.start();
        const QUrl file = f.claimedFile(u"Sample.mkv"_s);
        f.watcher->memory().permanentlyRejectedFiles.insert(watcher::standardizedPath(file));
        f.engine.errors.insert(file, failure(Failure::notProcessable));

        f.process({file});

        QVERIFY(!f.claims.claimed.contains(file));
        QVERIFY(f.results.rows.isEmpty());
        QVERIFY(f.notices.bodies.isEmpty());
        QCOMPARE(f.linesAbout(u"Sample.mkv"_s), QStringList());
    }

    // One file that keeps failing waits 30 s after its first failure, doubling up to 300 s, and
    // is never given up.
    void cooldownsGrowForOneFailingFile()
    {
        Processing f;
        f.start();
        const QUrl file = f.claimedFile(u"Film.mkv"_s);
        f.engine.errors.insert(file, failure(Failure::other));
        const QString path = watcher::standardizedPath(file);

        QList<qint64> cooldowns;
        for (int attempt = 0; attempt < 6; ++attempt) {
            f.claims.claim(file);
            f.process({file});
            cooldowns << f.settings.clock.now().secsTo(
                f.watcher->memory().retryCooldowns.value(path));
        }
        QCOMPARE(cooldowns, (QList<qint64> {30, 60, 120, 240, 300, 300}));
        QCOMPARE(f.watcher->memory().retryFailureCounts.value(path), 6);
        QVERIFY(!f.watcher->memory().permanentlyRejectedFiles.contains(path));
    }

    // With automatic renaming off, a batch hands every claim back and does nothing else, so the
    // next scan offers the files again.
    void withoutAutomaticRenamingTheClaimsGoBack()
    {
        Processing f;
        f.store().setAutoApplyRenames(false);
        f.start();
        const QList<QUrl> files {f.claimedFile(u"A.mkv"_s), f.claimedFile(u"B.mkv"_s),
                                 f.claimedFile(u"C.mkv"_s)};

        f.process(files);

        QVERIFY(f.claims.claimed.isEmpty());
        QVERIFY(f.engine.batches.isEmpty());
        QVERIFY(f.results.rows.isEmpty());
        QVERIFY(f.logLines(u"new file(s) to process"_s).isEmpty());
    }

    // Two scans that measure the same size hand the file to the engine with its watch folder,
    // and the identified file goes to the rename as the watcher's, still claimed.
    void aReadyFileIsIdentifiedAndRenamed()
    {
        Processing f;
        WatcherService &watcher = f.start();
        const QUrl file = QUrl::fromLocalFile(f.downloads.write(u"Heat.1995.mkv"_s, "video"));
        f.engine.results.insert(file, identified(file, u"Heat (1995).mkv"_s));

        watcher.scanFolder(f.downloadsUrl());
        watcher.scanFolder(f.downloadsUrl());

        QTRY_COMPARE(f.processor.calls.size(), 1);
        QCOMPARE(f.engine.batches, (QList<QList<FilePair>> {{{file, f.downloadsUrl()}}}));
        QCOMPARE(f.processor.calls.first().first, f.engine.results.value(file));
        QCOMPARE(f.processor.calls.first().second, RenameSource::watcher);
        QCOMPARE(f.logLines(u"Watcher found 1 new file(s) to process."_s).size(), 1);
    }

    // A file in the wrong language is handed to the language check instead of the rename. Kept
    // because nothing could fetch another copy, it is never offered again; one whose removal
    // failed is offered again.
    void aWrongLanguageFileIsNotRenamed_data()
    {
        QTest::addColumn<bool>("radarrConnected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("rejected");

        QTest::newRow("kept") << false << u"Wrong language, kept: Radarr is not configured."_s
                              << true;
        QTest::newRow("removal failed")
            << true << u"Wrong language, but the file could not be removed."_s << false;
    }

    void aWrongLanguageFileIsNotRenamed()
    {
        QFETCH(bool, radarrConnected);
        QFETCH(QString, message);
        QFETCH(bool, rejected);

        Processing f;
        platform::MemorySecretStore secrets;
        ApiKeyCache keys {ApiKeyCache::secretStoreReader(secrets)};
        platform::ManualClock arrClock;
        RadarrService radarr {secrets, keys, arrClock};
        SonarrService sonarr {secrets, keys, arrClock};
        test::RecordingFileOperations removalFiles;
        removalFiles.refuseTrash = true;
        removalFiles.refuseMove = true;
        test::FakeRequestItems requestItems;
        RejectedReleaseRemoval removal {f.store(), radarr, sonarr, removalFiles,
                                        AppLogger::shared()};
        LanguageMismatchCheck check {f.store(), requestItems, removal,
                                     radarr,    sonarr,       AppLogger::shared()};
        f.languages = &check;
        f.store().setPreferredAudioLanguage(u"en"_s);
        test::FakeArr radarrServer {test::FakeArr::Kind::radarr, u"key"_s};
        if (radarrConnected) {
            // Radarr holds the film, so the file is worth removing for another copy.
            radarrServer.movies = {QJsonObject {{u"id"_s, 5},
                                                {u"tmdbId"_s, 949},
                                                {u"title"_s, u"Heat"_s},
                                                {u"hasFile"_s, true},
                                                {u"isAvailable"_s, true},
                                                {u"monitored"_s, true},
                                                {u"status"_s, u"released"_s}}};
            RadarrConnection connection;
            connection.id = QUuid::createUuid();
            connection.serverURL = radarrServer.baseUrl();
            connection.isConnected = true;
            test::runTask(radarr.saveAPIKey(u"key"_s, connection.id));
            f.store().setRadarrConnection(connection);
        }
        f.start();
        const QUrl file = f.claimedFile(u"Heat.mkv"_s);
        RenamerResult result = identified(file, u"Heat (1995).mkv"_s);
        result.audioLanguages = {u"de"_s};
        f.engine.results.insert(file, result);

        f.process({file});

        QVERIFY(f.processor.calls.isEmpty());
        QVERIFY(!f.claims.claimed.contains(file));
        QCOMPARE(f.results.rows.size(), 1);
        const BeforeAfterItem &row = f.results.rows.first();
        QCOMPARE(row.message, message);
        QCOMPARE(row.outcome, BeforeAfterOutcome::renamed);
        QCOMPARE(row.state, ProcessingState::completed);
        QCOMPARE(row.afterURL, std::optional(result.newURL));
        QCOMPARE(row.mediaType, std::optional(MediaType::movie));
        QCOMPARE(row.audioLanguages, result.audioLanguages);
        QVERIFY(row.languageMismatch);
        QCOMPARE(row.retriesOnNextScan, std::optional(false));
        QCOMPARE(f.results.answers.first().result, std::optional(result));
        QCOMPARE(
            f.watcher->memory().permanentlyRejectedFiles.contains(watcher::standardizedPath(file)),
            rejected);
    }

    // A rename that went through is recorded as done; a failed one gets its claim back and a
    // cool-down, and a row whose text says what happened. A failure of a requested title is
    // written to its event history, an error when the release is gone for good.
    void renameOutcomes_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("retries");
        QTest::addColumn<QString>("event");
        QTest::addColumn<PipelineEvent::Severity>("severity");

        using Severity = PipelineEvent::Severity;
        QTest::newRow("renamed") << std::exception_ptr() << MediaType::movie << true
                                 << u"Auto-processed by watcher."_s << false << QString()
                                 << Severity::info;
        QTest::newRow("release deleted, requested film")
            << test::errorOf(RenamerError::sourceDeletedBeforeMove(u"Heat.mkv"_s))
            << MediaType::movie << true
            << u"The release was deleted before it could be organized and never reached the "
               u"library. It has to be requested again."_s
            << false
            << u"Heat : the release was deleted before it could be organized and never reached "
               u"your library. Request it again."_s
            << Severity::error;
        QTest::newRow("destination folder gone, requested episode")
            << test::errorOf(FileOperationError(u"“Dark.mkv” could not be moved"_s, ENOENT))
            << MediaType::series << true
            << u"Destination folder 'Season 01' was removed before the file could be moved. The "
               u"file remains in the watch folder and will be retried on the next scan."_s
            << true
            << u"Heat S01E05: The release arrived but its destination folder was removed during "
               u"processing. Will retry automatically."_s
            << Severity::warning;
        // The kind follows the error's code, whatever its wording.
        QTest::newRow("worded like a gone folder, refused access")
            << test::errorOf(
                   FileOperationError(u"The folder containing it doesn't exist"_s, EACCES))
            << MediaType::movie << true
            << u"Rename failed: The folder containing it doesn't exist"_s << true
            << u"Heat : Rename failed — The folder containing it doesn't exist"_s
            << Severity::warning;
        QTest::newRow("plain failure, not requested")
            << test::errorOf(FileOperationError(u"read-only file system"_s, EROFS))
            << MediaType::series << false << u"Rename failed: read-only file system"_s << true
            << QString() << Severity::info;
    }

    void renameOutcomes()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(MediaType, type);
        QFETCH(bool, requested);
        QFETCH(QString, message);
        QFETCH(bool, retries);
        QFETCH(QString, event);
        QFETCH(PipelineEvent::Severity, severity);

        Processing f;
        f.start();
        const QUrl file = f.claimedFile(u"Dark.mkv"_s);
        RenamerResult result = identified(file, u"Dark/Season 01/Dark - S01E05.mkv"_s);
        result.parsedInfo.mediaType = type;
        result.parsedInfo.season = 1;
        result.parsedInfo.episode = 5;
        result.audioLanguages = {u"de"_s};
        f.engine.results.insert(file, result);
        if (error)
            f.processor.errors.insert(file, error);
        if (requested)
            f.requestItems.items = {test::requestItem(u"Heat"_s, 949, type)};

        f.process({file});

        const QString path = watcher::standardizedPath(file);
        QCOMPARE(f.results.rows.size(), 1);
        const BeforeAfterItem &row = f.results.rows.first();
        QCOMPARE(row.message, message);
        QCOMPARE(row.beforeURL, file);
        QCOMPARE(row.scopeURL, result.securityScopedURL);
        QCOMPARE(row.afterURL, std::optional(result.newURL));
        QCOMPARE(row.outcome, error ? BeforeAfterOutcome::failed : BeforeAfterOutcome::renamed);
        QCOMPARE(row.state, error ? ProcessingState::ready : ProcessingState::completed);
        QCOMPARE(row.mediaType, std::optional(type));
        QCOMPARE(row.audioLanguages, result.audioLanguages);
        QCOMPARE(row.retriesOnNextScan, std::optional(retries));
        QCOMPARE(f.claims.claimed.contains(file), !error);
        QCOMPARE(f.watcher->memory().retryCooldowns.contains(path), bool(error));
        QCOMPARE(f.events.recorded.size(), event.isEmpty() ? 0 : 1);
        if (!event.isEmpty()) {
            const PipelineEvent &recorded = f.events.recorded.first().second;
            QCOMPARE(recorded.type, PipelineEvent::EventType::error);
            QCOMPARE(recorded.message, std::optional(event));
            QCOMPARE(recorded.severity, severity);
            QCOMPARE(recorded.episodeTag,
                     type == MediaType::movie ? std::nullopt : std::optional(u"S01E05"_s));
            QCOMPARE(recorded.episodeTitle, std::optional(u"Heat"_s));
        }
    }

    // Outcomes are taken in the order the renames started, whichever ends first. The batch ends
    // with one history batch of the moves, a notice for the renamed files and one for the failed
    // ones, and a success clears the file's earlier failures.
    void aBatchIsSummedUpInStartOrder()
    {
        using namespace std::chrono_literals;
        Processing f;
        f.processor.clock = &f.settings.clock;
        f.start();
        const QUrl a = f.claimedFile(u"A.mkv"_s);
        const QUrl b = f.claimedFile(u"B.mkv"_s);
        const QUrl c = f.claimedFile(u"C.mkv"_s);
        for (const QUrl &file : {a, b, c})
            f.engine.results.insert(
                file, identified(file, file.fileName().replace(u".mkv"_s, u" (2000).mkv"_s)));
        f.processor.delays = {{a, 20s}, {b, 10s}};
        f.processor.errors.insert(b, test::errorOf(FileOperationError(u"disk full"_s, ENOSPC)));
        f.watcher->applyRetryCooldown(a);
        f.watcher->memory().notifiedDownloads.insert(u"C.mkv.part"_s);

        const auto batch = test::start(f.watcher->processFiles(
            {{a, f.downloadsUrl()}, {b, f.downloadsUrl()}, {c, f.downloadsUrl()}}, {}));
        QTRY_COMPARE(f.processor.calls.size(), 3);
        f.settings.clock.advance(20s);
        QTRY_VERIFY(batch->done);

        QStringList rows;
        for (const BeforeAfterItem &row : std::as_const(f.results.rows))
            rows << row.beforeURL.fileName();
        QCOMPARE(rows, (QStringList {u"A.mkv"_s, u"B.mkv"_s, u"C.mkv"_s}));
        QCOMPARE(f.history.batches.size(), 1);
        QStringList moved;
        for (const RenameRecord &record : f.history.batches.first())
            moved << record.newURL.fileName();
        QCOMPARE(moved, (QStringList {u"A (2000).mkv"_s, u"C (2000).mkv"_s}));
        QCOMPARE(f.notices.bodies,
                 (QStringList {u"Kivora automatically renamed 2 new file(s) in your monitored "
                               u"folder."_s,
                               u"1 file(s) could not be renamed. They will be retried on the next "
                               u"scan. Check the activity feed for details."_s}));
        QCOMPARE(f.linesAbout(u"A.mkv"_s),
                 QStringList {u"[INFO] Watcher renamed 'A.mkv' → 'A (2000).mkv'"_s});
        QCOMPARE(f.watcher->lastProcessedFile(), u"/library/C (2000).mkv"_s);
        const WatcherService::Memory &memory = f.watcher->memory();
        QVERIFY(!memory.retryCooldowns.contains(watcher::standardizedPath(a)));
        QVERIFY(!memory.retryFailureCounts.contains(watcher::standardizedPath(a)));
        QVERIFY(memory.retryCooldowns.contains(watcher::standardizedPath(b)));
        QVERIFY(memory.notifiedDownloads.isEmpty());
    }

    // A batch whose every file was turned away renames nothing and tells nobody, but still
    // cleans the watch folder's subfolders of leftovers.
    void aBatchWithoutRenamesStillCleansUp()
    {
        Processing f;
        f.start();
        const QUrl file = f.claimedFile(u"Sample.mkv"_s);
        f.engine.errors.insert(file, failure(Failure::notProcessable));
        f.downloads.write(u"Old.Release/Old.Release.nfo"_s, "info");
        f.settings.clock.setNow(QDateTime::currentDateTimeUtc().addSecs(10 * 60));

        f.process({file});

        QVERIFY(f.history.batches.isEmpty());
        QCOMPARE(f.notices.bodies.size(), 1); // only the one for the file that was turned away
        QVERIFY(!QFileInfo::exists(f.downloads.filePath(u"Old.Release/Old.Release.nfo"_s)));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestWatcherProcessing)
#include "tst_watcherprocessing.moc"
