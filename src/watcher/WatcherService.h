#pragma once

#include "platform/CancellationToken.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kivora {

class AppLogger;
class FileOperations;
class KivoSettingsStore;
class ReadyFileClaims;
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
    // Keys are cleaned absolute paths.
    struct Memory
    {
        // File names of unfinished downloads already counted.
        QSet<QString> notifiedDownloads;
        // Normalised names of archive releases already handled.
        QSet<QString> handledRARReleases;
        // Files never to be offered again.
        QSet<QString> permanentlyRejectedFiles;
        // A failed file is not offered again before its time.
        QHash<QString, QDateTime> retryCooldowns;
        QHash<QString, int> retryFailureCounts;
    };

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

signals:
    void isScanningChanged();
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

    bool m_isScanning = false;
    Memory m_memory;
    int m_lastAllInFlightCount = -1;
    std::optional<QDateTime> m_lastDownloadDetectionLogDate;
    // Size of each media file at the last scan of its watch folder, by cleaned path.
    QHash<QString, qint64> m_previousFileSizes;
};

} // namespace kivora
