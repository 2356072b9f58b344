#include "renamer/RenamerError.h"
#include "renamer/files/ApplyRename.h"
#include "renamer/processing/DedupCache.h"
#include "renamer/processing/PlexPathScan.h"
#include "renamer/processing/PostRenameWork.h"
#include "renamer/processing/RenameClaimError.h"
#include "renamer/processing/RenameProcessingService.h"
#include "renamer/processing/RenameStatistics.h"
#include "renamer/shortcut/RequestItemSource.h"
#include "support/RunTask.h"
#include "support/SettingsStoreFixture.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

namespace {

class RecordingFollowUp final : public PostRenameWork
{
public:
    QStringList sideEffects; // "<new file name> <source>"
    QList<MediaType> sideEffectTypes;
    QList<SubtitleJob> subtitleJobs;
    bool foreignLanguage = false;

    QCoro::Task<> runPostRenameSideEffects(RenamerResult result, MediaType mediaType,
                                           RenameSource source) override
    {
        sideEffects.append(result.newURL.fileName() + u' ' + renameSourceName(source));
        sideEffectTypes.append(mediaType);
        co_return;
    }
    bool shouldFetchForeignLanguageSubtitles(const RenamerResult &) const override
    {
        return foreignLanguage;
    }
    QCoro::Task<> runSubtitleAutoDownload(SubtitleJob job) override
    {
        subtitleJobs.append(job);
        co_return;
    }
};

class RecordingStatistics final : public RenameStatistics
{
public:
    QStringList renames; // "<type> <series or -> <count> <success>"
    QStringList history; // "<original> -> <renamed> <type>"

    void recordRename(MediaType mediaType, const std::optional<QString> &seriesName, int count,
                      bool success) override
    {
        renames.append(u"%1 %2 %3 %4"_s.arg(json::rawValue(mediaType), seriesName.value_or(u"-"_s),
                                            QString::number(count), success ? u"ok"_s : u"no"_s));
    }
    void addHistoryEntry(const QString &original, const QString &renamed,
                         MediaType mediaType) override
    {
        history.append(u"%1 -> %2 %3"_s.arg(original, renamed, json::rawValue(mediaType)));
    }
};

class RecordingPlex final : public PlexPathScan
{
public:
    QStringList scanned;
    QCoro::Task<> scanPath(QString path) override
    {
        scanned.append(path);
        co_return;
    }
};

class FixedRequestItems final : public RequestItemSource
{
public:
    QList<WatchlistItem> items;
    QList<WatchlistItem> requestItems() const override { return items; }
};

// Opened by the test to let the held moves finish.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

struct MoveCall
{
    QString file;
    DuplicateFileHandlingPolicy policy;
    bool isAutomatic;
    std::optional<QString> language;
    bool isReconciler;
};

// Moves nothing; records each call, counts moves in flight, and holds them at the gate when told.
class ScriptedMoves
{
public:
    QList<MoveCall> calls;
    int inFlight = 0;
    int mostInFlight = 0;
    bool held = false;
    std::optional<RenamerError> failure;
    Gate gate;

    RenameProcessingService::MoveFile function()
    {
        return [this](RenamerResult result, DuplicateFileHandlingPolicy policy, bool isAutomatic,
                      std::optional<QString> language, bool isReconciler) {
            return move(std::move(result), policy, isAutomatic, std::move(language), isReconciler);
        };
    }

private:
    QCoro::Task<QUrl> move(RenamerResult result, DuplicateFileHandlingPolicy policy,
                           bool isAutomatic, std::optional<QString> language, bool isReconciler)
    {
        calls.append({result.originalURL.fileName(), policy, isAutomatic, language, isReconciler});
        mostInFlight = std::max(mostInFlight, ++inFlight);
        if (held)
            co_await qCoro(&gate, &Gate::opened);
        --inFlight;
        if (failure)
            throw *failure;
        co_return result.newURL;
    }
};

RenamerResult resultFor(const QString &from, const QString &to,
                        MediaType mediaType = MediaType::movie)
{
    RenamerResult result;
    result.originalURL = QUrl::fromLocalFile(from);
    result.newURL = QUrl::fromLocalFile(to);
    result.targetDirectory = QUrl::fromLocalFile(QFileInfo(to).absolutePath());
    result.chosenMatch.id = 550;
    result.chosenMatch.title = u"Fight Club"_s;
    result.parsedInfo.mediaType = mediaType;
    return result;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Real file operations whose Trash is a folder the test can look into.
class FolderTrash final : public FileOperations
{
public:
    explicit FolderTrash(QString folder)
        : m_folder(std::move(folder))
    { }
    void moveToTrash(const QString &path) override
    {
        const QString target = m_folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!QFile::rename(path, target))
            throw FileOperationError(u"no trash"_s);
    }

private:
    QString m_folder;
};

struct MovesInFlight
{
    int now = 0;
    int most = 0;
};

QCoro::Task<QUrl> countedApplyRename(MovesInFlight *counter, RenamerResult result,
                                     DuplicateFileHandlingPolicy policy, bool isAutomatic,
                                     std::optional<QString> language, bool isReconciler,
                                     KivoSettingsStore *settings,
                                     std::shared_ptr<FileOperations> files)
{
    counter->most = std::max(counter->most, ++counter->now);
    QCoro::Task<QUrl> moving = applyRename(std::move(result), policy, isAutomatic,
                                           std::move(language), isReconciler, settings, files);
    const QUrl placed = co_await std::move(moving);
    --counter->now;
    co_return placed;
}

} // namespace

class TestRenameProcessingService : public QObject
{
    Q_OBJECT

private:
    // Everything one service needs, with the scripted moves unless a test sets its own.
    struct Rig
    {
        test::SettingsStoreFixture settingsFixture;
        KivoSettingsStore &settings = settingsFixture.start();
        test::TempFolder folder;
        DedupCache dedup {folder.filePath(u"dedup-cache.json"_s), {}, settingsFixture.clock};
        RecordingStatistics statistics;
        RecordingFollowUp followUp;
        RecordingPlex plex;
        FixedRequestItems requestItems;
        ScriptedMoves moves;
        std::unique_ptr<RenameProcessingService> service;

        RenameProcessingService &start(RenameProcessingService::MoveFile moveFile = {})
        {
            service =
                std::make_unique<RenameProcessingService>(RenameProcessingService::Collaborators {
                    settings, dedup, statistics, followUp, plex, requestItems,
                    settingsFixture.clock, moveFile ? std::move(moveFile) : moves.function()});
            return *service;
        }
        platform::ManualClock &clock() { return settingsFixture.clock; }
    };

private slots:
    void claimKeyIgnoresTheExtension_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("key");
        QTest::newRow("mkv") << u"/library/Film (1999)/Film (1999).mkv"_s
                             << u"/library/Film (1999)/Film (1999)"_s;
        QTest::newRow("mp4, with a dot-dot") << u"/library/x/../Film (1999)/Film (1999).mp4"_s
                                             << u"/library/Film (1999)/Film (1999)"_s;
        QTest::newRow("no extension") << u"/library/Film"_s << u"/library/Film"_s;
    }
    void claimKeyIgnoresTheExtension()
    {
        QFETCH(QString, destination);
        QFETCH(QString, key);
        QCOMPARE(RenameProcessingService::claimKey(QUrl::fromLocalFile(destination)), key);
    }

    void sameFileMovesNothingButIsFollowedUp()
    {
        Rig rig;
        rig.settings.setAutoDownloadSubtitles(true);
        auto &service = rig.start();
        const RenamerResult result =
            resultFor(u"/library/Film/./Film.mkv"_s, u"/library/Film/Film.mkv"_s);

        const RenameRecord record = test::runTask(service.process(result, RenameSource::watcher));

        QVERIFY(rig.moves.calls.isEmpty());
        QCOMPARE(record.newURL, result.newURL);
        QCOMPARE(record.tmdbId, 550);
        QCOMPARE(record.date, rig.clock().now());
        QVERIFY(rig.dedup.shouldSkip(result.newURL));
        QCOMPARE(rig.statistics.renames, QStringList {u"movie - 1 ok"_s});
        QCOMPARE(rig.statistics.history, QStringList {u"Film.mkv -> Film.mkv movie"_s});
        QCOMPARE(rig.followUp.sideEffects, QStringList {u"Film.mkv watcher"_s});
        QCOMPARE(rig.followUp.subtitleJobs.size(), 1);
        // Nothing new for Plex to see.
        QVERIFY(rig.plex.scanned.isEmpty());
    }

    void movedFilmIsRecordedScannedAndFollowedUp()
    {
        Rig rig;
        auto &service = rig.start();
        const RenamerResult result =
            resultFor(u"/downloads/fight.club.mkv"_s, u"/library/Fight Club (1999).mkv"_s);

        const RenameRecord record = test::runTask(service.process(result, RenameSource::manual));

        QCOMPARE(rig.moves.calls.size(), 1);
        QCOMPARE(record.originalURL, result.originalURL);
        QCOMPARE(rig.plex.scanned, QStringList {u"/library/Fight Club (1999).mkv"_s});
        QCOMPARE(rig.statistics.history,
                 QStringList {u"fight.club.mkv -> Fight Club (1999).mkv movie"_s});
        QCOMPARE(rig.followUp.sideEffects, QStringList {u"Fight Club (1999).mkv manual"_s});
        QVERIFY(rig.followUp.subtitleJobs.isEmpty());
        QVERIFY(rig.dedup.shouldSkip(result.originalURL));
    }

    void policyPerSource_data()
    {
        QTest::addColumn<DuplicateFileHandlingPolicy>("setting");
        QTest::addColumn<RenameSource>("source");
        QTest::addColumn<DuplicateFileHandlingPolicy>("passed");
        using P = DuplicateFileHandlingPolicy;
        QTest::newRow("keep both, window") << P::keepBoth << RenameSource::manual << P::keepBoth;
        QTest::newRow("keep both, watcher")
            << P::keepBoth << RenameSource::watcher << P::replaceIfLarger;
        QTest::newRow("keep both, reconciler")
            << P::keepBoth << RenameSource::reconciler << P::replaceIfLarger;
        QTest::newRow("always replace, watcher")
            << P::alwaysReplace << RenameSource::watcher << P::alwaysReplace;
        QTest::newRow("replace if larger, window")
            << P::replaceIfLarger << RenameSource::manual << P::replaceIfLarger;
    }
    void policyPerSource()
    {
        QFETCH(DuplicateFileHandlingPolicy, setting);
        QFETCH(RenameSource, source);
        QFETCH(DuplicateFileHandlingPolicy, passed);
        Rig rig;
        rig.settings.setDuplicateFileHandlingPolicy(setting);
        auto &service = rig.start();
        test::runTask(service.process(resultFor(u"/d/a.mkv"_s, u"/l/A.mkv"_s), source));
        QCOMPARE(rig.moves.calls.size(), 1);
        QCOMPARE(rig.moves.calls[0].policy, passed);
        QCOMPARE(rig.moves.calls[0].isAutomatic, source != RenameSource::manual);
        QCOMPARE(rig.moves.calls[0].isReconciler, source == RenameSource::reconciler);
    }

    void animeAudioLanguage_data()
    {
        QTest::addColumn<bool>("flaggedAnime");
        QTest::addColumn<bool>("allowOriginal");
        QTest::addColumn<QString>("sonarrPreference");
        QTest::addColumn<std::optional<QString>>("language");
        QTest::newRow("original not allowed")
            << true << false << QString() << std::optional(u"de"_s);
        QTest::newRow("allowed but Sonarr wants dubbed")
            << true << true << u"Dubbed"_s << std::optional(u"de"_s);
        QTest::newRow("allowed, Sonarr wants subbed")
            << true << true << u"subbed"_s << std::optional<QString>();
        QTest::newRow("allowed, no Sonarr")
            << true << true << QString() << std::optional<QString>();
        QTest::newRow("not anime") << false << false << QString() << std::optional<QString>();
    }
    void animeAudioLanguage()
    {
        QFETCH(bool, flaggedAnime);
        QFETCH(bool, allowOriginal);
        QFETCH(QString, sonarrPreference);
        QFETCH(std::optional<QString>, language);
        Rig rig;
        rig.settings.setPreferredAudioLanguage(u"de"_s);
        rig.settings.setAnimeAllowOriginalLanguage(allowOriginal);
        if (!sonarrPreference.isEmpty()) {
            SonarrConnection sonarr;
            sonarr.id = QUuid::createUuid();
            sonarr.name = u"Sonarr"_s;
            sonarr.serverURL = u"http://127.0.0.1:1"_s;
            sonarr.animePreference = sonarrPreference;
            rig.settings.setSonarrConnection(sonarr);
        }
        auto &service = rig.start();
        RenamerResult result = resultFor(u"/d/a.mkv"_s, u"/l/A.mkv"_s, MediaType::series);
        result.isAnime = flaggedAnime;
        test::runTask(service.process(result, RenameSource::watcher));
        QCOMPARE(rig.moves.calls[0].language, language);
    }

    // A title the household asked for as anime counts as anime even when the engine did not
    // flag it: counted, followed up and given subtitles as an episode, and no film scan.
    void requestedAnimeCountsAsAnime()
    {
        Rig rig;
        rig.settings.setAutoDownloadSubtitles(true);
        WatchlistItem other;
        other.tmdbId = 1;
        other.mediaType = MediaType::movie;
        WatchlistItem requested;
        requested.tmdbId = 550;
        requested.mediaType = MediaType::anime;
        rig.requestItems.items = {other, requested};
        auto &service = rig.start();
        RenamerResult result = resultFor(u"/d/a.mkv"_s, u"/l/A.mkv"_s, MediaType::movie);
        result.parsedInfo.season = 2;
        result.parsedInfo.episode = 14;
        result.parsedInfo.originalEpisode = 1;

        test::runTask(service.process(result, RenameSource::watcher));

        QCOMPARE(rig.statistics.renames, QStringList {u"anime Fight Club 1 ok"_s});
        QCOMPARE(rig.followUp.sideEffectTypes, QList<MediaType> {MediaType::anime});
        QVERIFY(rig.plex.scanned.isEmpty());
        QCOMPARE(rig.followUp.subtitleJobs.at(0).season, 2);
        QCOMPARE(rig.followUp.subtitleJobs.at(0).episode, 1);
    }

    void failedMoveReleasesTheClaimAndCountsNothing()
    {
        Rig rig;
        rig.moves.failure = RenamerError::permissionRequired(QUrl::fromLocalFile(u"/l"_s));
        auto &service = rig.start();
        const auto error = test::failureOf<RenamerError>(
            service.process(resultFor(u"/d/a.mkv"_s, u"/l/A.mkv"_s), RenameSource::manual));
        QVERIFY(error);
        QCOMPARE(error->errorCase(), RenamerError::Case::permissionRequired);
        QVERIFY(rig.statistics.renames.isEmpty());
        QVERIFY(rig.followUp.sideEffects.isEmpty());

        // The reconciler, refused while anyone holds the destination, is let through.
        rig.moves.failure.reset();
        test::runTask(
            service.process(resultFor(u"/d/b.mkv"_s, u"/l/A.mkv"_s), RenameSource::reconciler));
        QCOMPARE(rig.moves.calls.size(), 2);
    }

    void reconcilerIsRefusedWhileAnyoneHoldsTheDestination_data()
    {
        QTest::addColumn<RenameSource>("holder");
        QTest::addColumn<QString>("text");
        QTest::newRow("watcher") << RenameSource::watcher
                                 << u"the watcher is moving a file onto Show - S01E01 right now"_s;
        QTest::newRow("renamer window")
            << RenameSource::manual
            << u"the renamer window is moving a file onto Show - S01E01 right now"_s;
    }
    void reconcilerIsRefusedWhileAnyoneHoldsTheDestination()
    {
        QFETCH(RenameSource, holder);
        QFETCH(QString, text);
        Rig rig;
        rig.moves.held = true;
        auto &service = rig.start();
        const auto holding = test::start(
            service.process(resultFor(u"/d/a.mp4"_s, u"/l/Show - S01E01.mp4"_s), holder));

        const auto refused = test::failureOf<RenameClaimError>(service.process(
            resultFor(u"/d/b.mkv"_s, u"/l/Show - S01E01.mkv"_s), RenameSource::reconciler));

        QVERIFY(refused);
        QCOMPARE(refused->errorDescription(), text);
        QCOMPARE(rig.moves.calls.size(), 1);
        emit rig.moves.gate.opened();
        QTRY_VERIFY(holding->done);
    }

    // Two movers onto one name take turns: the second waits for the first to finish, so with
    // "always replace" the first file is replaced through the Trash, never overwritten mid-move.
    void racingSourcesTakeTurns()
    {
        Rig rig;
        rig.settings.setDuplicateFileHandlingPolicy(DuplicateFileHandlingPolicy::alwaysReplace);
        const QString trash = rig.folder.mkdir(u"trash"_s);
        const QString first = rig.folder.write(u"downloads/one/film.mkv"_s, "first copy");
        const QString second = rig.folder.write(u"downloads/two/film.mkv"_s, "second copy");
        const QString library = rig.folder.mkdir(u"library/Film (1999)"_s);
        const QString destination = library + u"/Film (1999).mkv"_s;
        MovesInFlight counter;
        const auto files = std::make_shared<FolderTrash>(trash);
        KivoSettingsStore *settings = &rig.settings;
        auto &service =
            rig.start([&counter, files, settings](
                          RenamerResult result, DuplicateFileHandlingPolicy policy,
                          bool isAutomatic, std::optional<QString> language, bool isReconciler) {
                return countedApplyRename(&counter, std::move(result), policy, isAutomatic,
                                          std::move(language), isReconciler, settings, files);
            });

        const auto watcher =
            test::start(service.process(resultFor(first, destination), RenameSource::watcher));
        const auto manual =
            test::start(service.process(resultFor(second, destination), RenameSource::manual));
        QTRY_VERIFY(watcher->done);
        QVERIFY(!manual->done);
        for (int poll = 0; poll < 100 && !manual->done; ++poll) {
            rig.clock().advance(RenameProcessingService::claimPollInterval);
            QTest::qWait(10);
        }

        QVERIFY(!watcher->error && !manual->error);
        QCOMPARE(counter.most, 1);
        QCOMPARE(contentsOf(destination), "second copy");
        const QStringList trashed = QDir(trash).entryList(QDir::Files);
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(contentsOf(trash + u'/' + trashed.first()), "first copy");
    }

    void waiterGivesUpAfterTwoMinutes()
    {
        Rig rig;
        rig.moves.held = true;
        auto &service = rig.start();
        const auto reconciler = test::start(
            service.process(resultFor(u"/d/a.mkv"_s, u"/l/Film.mkv"_s), RenameSource::reconciler));
        const auto watcher = test::start(
            service.process(resultFor(u"/d/b.mkv"_s, u"/l/Film.mp4"_s), RenameSource::watcher));

        for (int poll = 1; poll < RenameProcessingService::claimPollLimit; ++poll)
            rig.clock().advance(RenameProcessingService::claimPollInterval);
        QVERIFY(!watcher->done);
        rig.clock().advance(RenameProcessingService::claimPollInterval);

        QVERIFY(watcher->done);
        const auto busy = test::errorOf<RenameClaimError>(*watcher);
        QVERIFY(busy);
        QCOMPARE(busy->errorDescription(),
                 u"the import reconciler is moving a file onto Film right now"_s);
        QCOMPARE(rig.moves.calls.size(), 1);
        emit rig.moves.gate.opened();
        QTRY_VERIFY(reconciler->done);
    }

    void waiterMovesOnceTheHolderIsDone()
    {
        Rig rig;
        rig.moves.held = true;
        auto &service = rig.start();
        const auto reconciler = test::start(
            service.process(resultFor(u"/d/a.mkv"_s, u"/l/Film.mkv"_s), RenameSource::reconciler));
        const auto watcher = test::start(
            service.process(resultFor(u"/d/b.mkv"_s, u"/l/Film.mkv"_s), RenameSource::watcher));
        rig.clock().advance(1s);
        rig.moves.held = false;
        emit rig.moves.gate.opened();
        QTRY_VERIFY(reconciler->done);
        QVERIFY(!watcher->done);
        rig.clock().advance(RenameProcessingService::claimPollInterval);
        QTRY_VERIFY(watcher->done);
        QVERIFY(!watcher->error);
        QCOMPARE(rig.moves.calls.size(), 2);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestRenameProcessingService)
#include "tst_renameprocessingservice.moc"
