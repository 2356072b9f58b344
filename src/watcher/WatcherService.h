#pragma once

#include "core/models/WatchlistItem.h"
#include "platform/CancellationToken.h"
#include "renamer/RenamerResult.h"
#include "renamer/coordinator/BeforeAfterItem.h"
#include "renamer/engine/FilePair.h"
#include "watcher/SubfolderCleanup.h"
#include "watcher/WatcherStateFile.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kivora {

class AnalyticsManager;
class AppLogger;
class FileOperations;
class KivoSettingsStore;
class LanguageMismatchCheck;
class PipelineEvents;
class ProcessedSources;
class RadarrService;
class ReadyFileClaims;
class RenameHistoryBatches;
class RenameProcessor;
class RenamerBatchSource;
class RequestItemSource;
class SonarrService;
class WatcherNotices;
class WatcherResults;
struct RenamerBatchElement;
namespace platform {
class Clock;
class UserDefaults;
class UserNotificationCenter;
} // namespace platform

// The download-folder watcher: watches the folders the user's download client fills, measures
// the media files in them at every scan and hands on the ones whose size held still between two
// scans, claimed so that no other scan offers them again.
//
// Lives on the main thread. Watching follows the settings (the watcher switch and the watch
// folders); write events of a folder and of its subfolders are debounced into one scan of the
// folder, and a fallback scan every 120 s covers what the events miss.
class WatcherService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QString lastProcessedFile READ lastProcessedFile NOTIFY lastProcessedChanged)
    Q_PROPERTY(QDateTime lastProcessedDate READ lastProcessedDate NOTIFY lastProcessedChanged)

public:
    // A media file that may be processed. The scope is the first-level subfolder of the watch
    // folder that holds it; a file directly in the watch folder has none.
    struct Candidate
    {
        QUrl file;
        std::optional<QUrl> scope;

        bool operator==(const Candidate &) const = default;
    };

    // Something a scan looked at and did not take, and why.
    struct SkippedEntry
    {
        QUrl file;
        QString reason;

        bool operator==(const SkippedEntry &) const = default;
    };

    // What the watcher remembers of files across scans and, through its state file, restarts.
    using Memory = WatcherPersistentCache;

    struct Collaborators
    {
        KivoSettingsStore &settings;
        ReadyFileClaims &claims;
        platform::UserDefaults &defaults;
        platform::UserNotificationCenter &userNotifications;
        platform::Clock &clock;
        AppLogger &logger;
        FileOperations &files;
        // True in a copy of the program that leaves the work to another copy already running.
        std::function<bool()> standsDown = {};
        // The queues an archive release is taken out of; without them none is.
        SonarrService *sonarr = nullptr;
        RadarrService *radarr = nullptr;
        // What processes the claimed files. Without an engine and a processor the files are
        // only announced through readyFilesClaimed.
        RenamerBatchSource *engine = nullptr;
        RenameProcessor *processor = nullptr;
        // Gives a claim back; the processing service's memory of the files it works on.
        ProcessedSources *processed = nullptr;
        // Each of these may be left out; what it would be told is then dropped.
        LanguageMismatchCheck *languages = nullptr;
        WatcherResults *results = nullptr;
        WatcherNotices *notices = nullptr;
        RenameHistoryBatches *history = nullptr;
        const RequestItemSource *requestItems = nullptr;
        PipelineEvents *pipelineEvents = nullptr;
        AnalyticsManager *analytics = nullptr;
    };

    // Applies the settings at once (watching when they allow it) and follows their changes.
    explicit WatcherService(const Collaborators &collaborators, QObject *parent = nullptr);
    ~WatcherService() override;

    static const QSet<QString> &mediaFileExtensions();
    static const QSet<QString> &unfinishedDownloadExtensions();
    static const QSet<QString> &subtitleExtensions();

    // Inserts `value`; a set already holding `cap` entries first loses a tenth of `cap` (one when
    // `cap` is below 10), the first ones in its own order.
    static void insertCapped(const QString &value, QSet<QString> &set, int cap);

    // "Watcher skipped <count> file(s): <count> <reason>, ..." with one item per distinct reason.
    static QString skippedSummary(const QList<SkippedEntry> &skipped);

    bool isScanning() const { return m_isScanning; }
    // The file the watcher last renamed and when; empty until it renames one.
    QString lastProcessedFile() const { return m_lastProcessedFile; }
    QDateTime lastProcessedDate() const { return m_lastProcessedDate; }
    Memory &memory() { return m_memory; }

    // The watch folders being watched, as cleaned paths.
    QStringList watchedFolders() const;
    // The subfolders with a write watch of their own, as cleaned paths.
    QStringList watchedSubfolders() const;

    // Brings watching in line with the settings: the watcher switch, the resolved watch folders
    // and the automatic-apply switch.
    void applySettings(bool enabled, const QList<QUrl> &urls, bool autoApply);

    // A write event in the watch folder or one of its subfolders: scans the folder after 1.5 s
    // of quiet, or at once when its burst of events began 10 s ago or more.
    void handleFolderEvent(const QUrl &folder);

    // Looks once at the watch folder and hands on the files found ready.
    void scanFolder(const QUrl &folder);

    // Sorts one folder level into media files, given `scope`, and skipped entries with their
    // reason; folders go into neither. A media file matching a skip keyword is handed to the
    // Trash after the scan.
    void collectFiles(const QString &directory, const std::optional<QUrl> &scope,
                      QList<Candidate> &candidates, QList<SkippedEntry> &skipped);
    // The same for every folder below `root`, depth first, each file scoped by the first-level
    // folder that holds it.
    void collectSubfolderFiles(const QString &root, QList<Candidate> &candidates,
                               QList<SkippedEntry> &skipped);

    // The state kept across restarts changed: it is written once no other change came for 5 s,
    // or at once when the application quits.
    void scheduleCacheSave();

    // --- Processing claimed files (WatcherServiceProcessing.cpp)

    // The cap on the files never to be offered again.
    static constexpr int rejectedFilesCap = 5000;

    // Runs one batch of claimed files through the engine, each with the watch folder it was
    // found in, and renames the identified ones. `subfolders` maps a file found in a subfolder
    // to its first-level subfolder. Every file that is not renamed gets its claim back: for good
    // when it can never be processed, after a growing cool-down when it failed. Outcomes go to
    // the log, the results list, the history and the user; the batch ends with the subfolder
    // clean-up. Never throws.
    QCoro::Task<> processFiles(QList<FilePair> pairs, QHash<QUrl, QUrl> subfolders);
    // The file failed once more: it is not offered again for 30 s after its first failure,
    // doubling with each further one up to 300 s. It is never given up.
    void applyRetryCooldown(const QUrl &file);

    // --- Archive releases (WatcherServiceRar.cpp)

    // The waits between the attempts to take a release out of the download queues.
    static const QList<std::chrono::seconds> &rarSkipRetryDelays();
    // A release's identity across scans and launches: lower case, ".", "-" and "_" as blanks,
    // blanks and tabs trimmed from the ends.
    static QString normalizedReleaseName(const QString &name);
    // Two normalised names are one release when they are equal, or when the longer begins with
    // the shorter and the shorter has at least 12 characters.
    static bool releaseNamesMatch(const QString &first, const QString &second);

    // Finds the RAR volumes among a scan's skipped entries and handles each release once: its
    // volumes and archive sidecars go to the Trash and its download leaves the Sonarr or Radarr
    // queue. A release with an unpacked video beside it is left alone, queue included, since
    // that video is the download's real content.
    void handleRARReleases(const QList<SkippedEntry> &skipped);
    // Takes the one queue row matching the release out of Sonarr's, else Radarr's, queue with a
    // blocklist entry; a service that does not answer is asked again after 30, 120 and 600 s.
    QCoro::Task<> skipRARRelease(QString releaseName);

    // --- Housekeeping (WatcherServiceHousekeeping.cpp)

    // Trashes the files below the watch folder with one of `extensions` (lower case) that have
    // been there longer than the user's limit of days; nothing when the limit is below 1.
    void deleteOldFiles(const QString &watchFolder, const QSet<QString> &extensions);
    // Trashes the first-level subfolders of the watch folder that hold no file any more, except
    // those named like a library folder and those made less than a minute ago.
    void sweepEmptyFolders(const QString &watchFolder);
    // Scans every watch folder now, in the settings' order, whether the watcher is on or not.
    void manualScan();
    // Forgets the last renamed file; the memory of rejected and failed files stays.
    void clearProcessedCache();

signals:
    void isScanningChanged();
    void lastProcessedChanged();
    // Files of one scan that are ready and now claimed for processing, in the order found: the
    // files directly in the watch folder first, then those of its subfolders.
    void readyFilesClaimed(const QUrl &watchFolder, const QList<WatcherService::Candidate> &files);

private:
    struct SettingsTriple
    {
        bool enabled = false;
        QList<QUrl> urls;
        bool autoApply = false;

        bool operator==(const SettingsTriple &) const = default;
    };

    // Settings and start-up (WatcherService.cpp)
    SettingsTriple currentSettings() const;
    void onSettingsNotification();
    QCoro::Task<> deliverSettingsAfterQuiet(platform::CancellationToken token);
    void startWatching(const QList<QUrl> &folders);
    void notifyNoUsableWatchFolder(int unresolvedCount);

    // Event sources, debounce and the fallback scan (WatcherServiceSources.cpp)
    void makeSource(const QString &folder);
    void stopWatching();
    void startSubfolderSources(const QString &folder);
    void stopSubfolderSources(const QString &folder);
    void startPeriodicScan();
    void onDirectoryChanged(const QString &path);
    bool watchPath(const QString &path);
    void releasePath(const QString &path);
    void cancelScanTask(const QString &folder);
    QCoro::Task<> scanAfterQuiet(QString folder, platform::CancellationToken token);
    QCoro::Task<> firstScan(QString folder);
    QCoro::Task<> periodicScanLoop(platform::CancellationToken token);

    // The scan (WatcherServiceScan.cpp)
    void setScanning(bool scanning);
    QList<Candidate> readyCandidates(const QString &folder, const QList<Candidate> &candidates);
    void shedOldCandidates(QList<Candidate> &candidates) const;
    void claimReadyFiles(const QString &folder, const QList<Candidate> &ready);

    // Processing (WatcherServiceProcessing.cpp)
    struct Batch;
    struct RenameOutcome;
    // Never fails: what the rename throws is part of its outcome.
    static QCoro::Task<RenameOutcome> runRename(RenameProcessor *processor, RenamerResult result,
                                                QUrl url, std::optional<QUrl> subfolder);
    QCoro::Task<> handOff(QUrl watchFolder, QList<Candidate> claimed);
    QCoro::Task<> judgeElement(std::shared_ptr<Batch> batch, RenamerBatchElement element);
    QCoro::Task<> finishBatch(std::shared_ptr<Batch> batch);
    void takeRenamed(Batch &batch, const RenameOutcome &outcome);
    QCoro::Task<> takeFailedRename(std::shared_ptr<Batch> batch, RenameOutcome outcome);
    std::optional<WatchlistItem> requestItemFor(const RenamerResult &result) const;
    MediaType decidedMediaType(const RenamerResult &result) const;
    QCoro::Task<> notify(QString body);
    void releaseClaim(const QUrl &file);
    void rejectForGood(const QString &path);
    void addResultRow(const BeforeAfterItem &item, const std::optional<RenamerResult> &result,
                      std::exception_ptr error);

    // File checks (WatcherServiceFiles.cpp)
    void trashSkipKeywordMatch(const QString &path, const QString &keyword);
    void noteInProgressDownloads(const QList<SkippedEntry> &skipped);

    KivoSettingsStore &m_settings;
    ReadyFileClaims &m_claims;
    platform::UserDefaults &m_defaults;
    platform::UserNotificationCenter &m_userNotifications;
    platform::Clock &m_clock;
    AppLogger &m_logger;
    FileOperations &m_files;
    std::function<bool()> m_standsDown;

    // One inotify instance for every watched folder and subfolder.
    QFileSystemWatcher m_events;
    // Watched folders by cleaned path: the set of folders being watched.
    std::map<QString, QUrl> m_folderSources;
    // Watched subfolders by cleaned path, each with the watch folder its events scan.
    std::map<QString, QString> m_subdirSources;
    // Pending debounced scans and the wall-clock time each folder's burst of events began.
    std::map<QString, std::shared_ptr<platform::CancellationSource>> m_scanTasks;
    std::map<QString, QDateTime> m_firstEventTimestamps;
    std::shared_ptr<platform::CancellationSource> m_periodicScan;
    // Ends the first scans still waiting when the service goes.
    platform::CancellationSource m_lifetime;

    // The settings subscription: notifications are debounced and delivered only when the values
    // differ from the last delivered ones (the start-up values to begin with).
    std::shared_ptr<platform::CancellationSource> m_settingsQuiet;
    std::optional<SettingsTriple> m_lastDeliveredSettings;
    // The arguments of the last settings application; none before the first.
    std::optional<SettingsTriple> m_lastApplied;

    // Archive releases (WatcherServiceRar.cpp)
    template<typename Row, typename Connection, typename Service>
    QCoro::Task<bool> skipReleaseInQueue(QString releaseName, QString normalizedName,
                                         QString service, Service *client, Connection connection);

    bool m_isScanning = false;
    QString m_lastProcessedFile;
    QDateTime m_lastProcessedDate;
    Memory m_memory;
    WatcherStateFile m_stateFile;
    SubfolderCleanup m_cleanup;
    SonarrService *m_sonarr = nullptr;
    RadarrService *m_radarr = nullptr;
    RenamerBatchSource *m_engine = nullptr;
    RenameProcessor *m_processor = nullptr;
    ProcessedSources *m_processed = nullptr;
    LanguageMismatchCheck *m_languages = nullptr;
    WatcherResults *m_results = nullptr;
    WatcherNotices *m_notices = nullptr;
    RenameHistoryBatches *m_history = nullptr;
    const RequestItemSource *m_requestItems = nullptr;
    PipelineEvents *m_pipelineEvents = nullptr;
    AnalyticsManager *m_analytics = nullptr;
    int m_lastAllInFlightCount = -1;
    std::optional<QDateTime> m_lastDownloadDetectionLogDate;
    // Size of each media file at the last scan of its watch folder, by cleaned path.
    QHash<QString, qint64> m_previousFileSizes;
};

} // namespace kivora
