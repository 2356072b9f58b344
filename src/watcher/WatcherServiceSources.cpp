#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "watcher/ReadyFileClaims.h"
#include "watcher/WatcherPaths.h"
#include "watcher/WatcherService.h"

#include <QDirIterator>
#include <QPointer>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr std::chrono::milliseconds quietTime {1500};
constexpr qint64 burstLimitMs = 10'000;
constexpr std::chrono::seconds fallbackInterval {120};
// Bounds the inotify watches one watch folder takes; deeper folders rely on the fallback scan.
constexpr int maxSubfolderSources = 200;

} // namespace

QStringList WatcherService::watchedFolders() const
{
    QStringList folders;
    for (const auto &[folder, url] : m_folderSources)
        folders.append(folder);
    return folders;
}

QStringList WatcherService::watchedSubfolders() const
{
    QStringList folders;
    for (const auto &[folder, owner] : m_subdirSources)
        folders.append(folder);
    return folders;
}

bool WatcherService::watchPath(const QString &path)
{
    if (m_events.directories().contains(path))
        return true;
    return m_events.addPath(path);
}

void WatcherService::releasePath(const QString &path)
{
    // A folder may be watched both as a watch folder and as a subfolder of another one.
    if (m_folderSources.contains(path) || m_subdirSources.contains(path))
        return;
    m_events.removePath(path);
}

void WatcherService::onDirectoryChanged(const QString &path)
{
    QSet<QString> folders;
    if (m_folderSources.contains(path))
        folders.insert(path);
    if (const auto sub = m_subdirSources.find(path); sub != m_subdirSources.end())
        folders.insert(sub->second);
    for (const QString &folder : std::as_const(folders))
        handleFolderEvent(QUrl::fromLocalFile(folder));
}

void WatcherService::makeSource(const QString &folder)
{
    if (m_folderSources.contains(folder))
        return;
    // Fresh resolutions, so a folder whose drive moved is found where it is now.
    m_settings.resolveWatcherFolderBookmarks();
    QUrl scoped = QUrl::fromLocalFile(folder);
    for (const QUrl &url : m_settings.watcherFolderURLs()) {
        if (watcher::standardizedPath(url) == folder) {
            scoped = url;
            break;
        }
    }
    const QString scopedPath = watcher::standardizedPath(scoped);
    if (!watchPath(scopedPath)) {
        m_logger.error(u"Watcher failed to get file descriptor for %1."_s.arg(scopedPath));
        return;
    }
    m_folderSources.emplace(folder, scoped);
    m_logger.info(u"Watcher started successfully for directory: "_s + scopedPath);
    startSubfolderSources(folder);
    // Started from the event loop, so the first scan never runs inside a settings application.
    QMetaObject::invokeMethod(
        this, [this, folder] { firstScan(folder); }, Qt::QueuedConnection);
}

QCoro::Task<> WatcherService::firstScan(QString folder)
{
    QPointer<WatcherService> self(this);
    const platform::CancellationToken lifetime = m_lifetime.token();
    co_await m_claims.waitForSeeding();
    if (!self || lifetime.isCancelled())
        co_return;
    scanFolder(QUrl::fromLocalFile(folder));
}

void WatcherService::stopWatching()
{
    for (const auto &[folder, url] : m_folderSources)
        m_logger.info(u"Watcher stopped for directory: "_s + folder);
    const QStringList paths = m_events.directories();
    m_folderSources.clear();
    m_subdirSources.clear();
    if (!paths.isEmpty())
        m_events.removePaths(paths);
    for (const auto &[folder, task] : m_scanTasks)
        task->cancel();
    m_scanTasks.clear();
    m_firstEventTimestamps.clear();
    if (m_periodicScan)
        m_periodicScan->cancel();
    m_periodicScan.reset();
}

void WatcherService::startSubfolderSources(const QString &folder)
{
    if (!m_settings.subfolderScanningEnabled())
        return;

    QSet<QString> current;
    // Hidden folders are left out, and so is everything below them; a link to a folder is not
    // followed.
    QDirIterator directories(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                             QDirIterator::Subdirectories);
    while (current.size() < maxSubfolderSources && directories.hasNext())
        current.insert(QDir::cleanPath(directories.next()));

    QSet<QString> existing;
    for (const auto &[path, owner] : m_subdirSources) {
        if (watcher::isBelow(path, folder))
            existing.insert(path);
    }
    for (const QString &gone : existing - current) {
        m_subdirSources.erase(gone);
        releasePath(gone);
    }
    int refused = 0;
    for (const QString &added : current - existing) {
        if (!watchPath(added)) {
            ++refused;
            continue;
        }
        m_subdirSources.emplace(added, folder);
    }
    // Usually the system's limit of inotify watches: those folders are still seen by every scan
    // of their watch folder, only later.
    const QString key = u"watcher-subfolder-watches:"_s + folder;
    if (refused == 0) {
        m_logger.forgetLastLogged(key);
        return;
    }
    m_logger.logIfChanged(key, QString::number(refused), LogLevel::warning,
                          u"Watcher could not watch %1 subfolder(s) of %2 (the system's limit of "
                          u"watched folders may be reached); the periodic scan still covers "
                          u"them."_s.arg(QString::number(refused), folder));
}

void WatcherService::stopSubfolderSources(const QString &folder)
{
    QStringList under;
    for (const auto &[path, owner] : m_subdirSources) {
        if (watcher::isBelow(path, folder))
            under.append(path);
    }
    for (const QString &path : std::as_const(under)) {
        m_subdirSources.erase(path);
        releasePath(path);
    }
}

void WatcherService::cancelScanTask(const QString &folder)
{
    const auto task = m_scanTasks.find(folder);
    if (task == m_scanTasks.end())
        return;
    task->second->cancel();
    m_scanTasks.erase(task);
}

void WatcherService::handleFolderEvent(const QUrl &folderUrl)
{
    const QString folder = watcher::standardizedPath(folderUrl);
    const QDateTime now = m_clock.now();
    const QDateTime firstEvent = m_firstEventTimestamps.try_emplace(folder, now).first->second;
    cancelScanTask(folder);

    if (firstEvent.msecsTo(now) >= burstLimitMs) {
        m_firstEventTimestamps.erase(folder);
        startSubfolderSources(folder);
        scanFolder(QUrl::fromLocalFile(folder));
        return;
    }
    const auto task = std::make_shared<platform::CancellationSource>();
    m_scanTasks[folder] = task;
    scanAfterQuiet(folder, task->token());
}

QCoro::Task<> WatcherService::scanAfterQuiet(QString folder, platform::CancellationToken token)
{
    QPointer<WatcherService> self(this);
    const bool waited = co_await m_clock.sleep(quietTime, token);
    if (!waited || token.isCancelled() || !self)
        co_return;
    m_firstEventTimestamps.erase(folder);
    m_scanTasks.erase(folder);
    startSubfolderSources(folder);
    scanFolder(QUrl::fromLocalFile(folder));
}

void WatcherService::startPeriodicScan()
{
    if (m_periodicScan)
        m_periodicScan->cancel();
    m_periodicScan.reset();
    if (m_folderSources.empty())
        return;
    m_periodicScan = std::make_shared<platform::CancellationSource>();
    m_logger.info(u"Periodic fallback scan timer started (interval: %1s)."_s.arg(
        QString::number(fallbackInterval.count())));
    periodicScanLoop(m_periodicScan->token());
}

QCoro::Task<> WatcherService::periodicScanLoop(platform::CancellationToken token)
{
    QPointer<WatcherService> self(this);
    while (!token.isCancelled()) {
        const bool waited = co_await m_clock.sleep(fallbackInterval, token);
        if (!waited || token.isCancelled() || !self)
            co_return;
        if (!m_scanTasks.empty()) {
            m_logger.debug(
                u"Periodic fallback scan skipped — event-driven scan already pending."_s);
            continue;
        }
        const QStringList folders = watchedFolders();
        if (folders.isEmpty())
            co_return;
        m_logger.debug(u"Periodic fallback scan running for %1 watched folder(s)."_s.arg(
            QString::number(folders.size())));
        for (const QString &folder : folders) {
            // A scan never suspends, but the folder list may have changed under an earlier one.
            if (token.isCancelled() || !self)
                co_return;
            startSubfolderSources(folder);
            scanFolder(QUrl::fromLocalFile(folder));
        }
    }
}

} // namespace kivora
