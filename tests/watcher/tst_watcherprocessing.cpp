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
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestWatcherProcessing)
#include "tst_watcherprocessing.moc"
