#pragma once

// A watcher on a settings store with a temporary defaults file, a manual clock, a download
// folder of its own and an in-memory record of claimed files.

#include "core/Json.h"
#include "core/settings/SettingsKeys.h"
#include "platform/AppPaths.h"
#include "platform/TestHost.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/processing/ProcessedSources.h"
#include "support/SettingsStoreFixture.h"
#include "support/TempFolder.h"
#include "watcher/ReadyFileClaims.h"
#include "watcher/WatcherService.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <functional>
#include <memory>

namespace kivora::test {

// The claims the scan takes; giving one back forgets it.
class MemoryClaims final : public ReadyFileClaims, public ProcessedSources
{
public:
    QSet<QUrl> claimed;
    QList<QUrl> forgotten;

    bool isAlreadyProcessed(const QUrl &file) override { return claimed.contains(file); }
    bool claim(const QUrl &file) override
    {
        if (claimed.contains(file))
            return false;
        claimed.insert(file);
        return true;
    }
    QCoro::Task<> waitForSeeding() override { co_return; }
    void forgetProcessed(const QUrl &file) override
    {
        forgotten << file;
        claimed.remove(file);
    }
};

// Hands files to the Trash, or refuses every one when `refuse` is set.
class TrashRecorder final : public FileOperations
{
public:
    bool refuse = false;
    QStringList trashed;

    void moveToTrash(const QString &path) override
    {
        if (refuse)
            throw FileOperationError(QStringLiteral("no Trash here"));
        FileOperations::moveToTrash(path);
        trashed << QFileInfo(path).fileName();
    }
};

class WatcherFixture
{
public:
    WatcherFixture()
    {
        platform::setTestHostOverride(false);
        // Each test starts with no state file of an earlier test in the same process.
        QFile::remove(QDir(platform::AppPaths::applicationSupport())
                          .filePath(QStringLiteral("watcherStateCache.json")));
    }
    ~WatcherFixture()
    {
        watcher.reset();
        platform::clearTestHostOverride();
    }

    KivoSettingsStore &store() { return settings.store ? *settings.store : settings.start(); }

    WatcherService &start()
    {
        store();
        WatcherService::Collaborators collaborators {.settings = *settings.store,
                                                     .claims = claims,
                                                     .defaults = *settings.defaults,
                                                     .userNotifications =
                                                         settings.userNotifications,
                                                     .clock = settings.clock,
                                                     .logger = settings.logger,
                                                     .files = files,
                                                     .sonarr = sonarr,
                                                     .radarr = radarr};
        if (configure)
            configure(collaborators);
        watcher = std::make_unique<WatcherService>(collaborators);
        QObject::connect(watcher.get(), &WatcherService::readyFilesClaimed, watcher.get(),
                         [this](const QUrl &, const QList<WatcherService::Candidate> &batch) {
                             handedOn.append(batch);
                         });
        QObject::connect(watcher.get(), &WatcherService::isScanningChanged, watcher.get(), [this] {
            if (watcher->isScanning())
                scanTimes.append(settings.clock.monotonicNow());
        });
        return *watcher;
    }

    // Stores bookmarks of the folders as the watch folders, before the store starts.
    void storeWatchFolders(const QStringList &folders)
    {
        QList<QByteArray> bookmarks;
        for (const QString &folder : folders)
            bookmarks << bookmarkOf(folder);
        settings.defaults->set(SettingsKeys::watcherFolderBookmarks, json::encode(bookmarks));
    }

    QUrl downloadsUrl() const { return QUrl::fromLocalFile(downloads.path()); }
    QUrl fileUrl(const QString &relative) const
    {
        return QUrl::fromLocalFile(downloads.filePath(relative));
    }
    // Every file handed on so far, as paths relative to the download folder.
    QStringList handedOnNames() const
    {
        QStringList names;
        for (const WatcherService::Candidate &candidate : handedOn)
            names << QDir(downloads.path()).relativeFilePath(candidate.file.toLocalFile());
        return names;
    }
    QStringList logLines(const QString &text) { return settings.logLines(text); }

    SettingsStoreFixture settings;
    TempFolder downloads;
    MemoryClaims claims;
    TrashRecorder files;
    // The queues archive releases are taken out of, when a test sets them before start().
    SonarrService *sonarr = nullptr;
    RadarrService *radarr = nullptr;
    // Adds the collaborators a test needs beyond these, before start().
    std::function<void(WatcherService::Collaborators &)> configure;
    std::unique_ptr<WatcherService> watcher;
    QList<WatcherService::Candidate> handedOn;
    // When each scan began, on the manual clock's monotonic time.
    QList<std::chrono::nanoseconds> scanTimes;
};

} // namespace kivora::test
