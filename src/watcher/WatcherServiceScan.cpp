#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "watcher/ReadyFileClaims.h"
#include "watcher/WatcherPaths.h"
#include "watcher/WatcherService.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// A scan measuring more files than this starts the size memory afresh, so it stays bounded.
constexpr qsizetype sizeMemoryLimit = 5000;
constexpr qint64 secondsPerDay = 86400;

} // namespace

QString WatcherService::skippedSummary(const QList<SkippedEntry> &skipped)
{
    QStringList reasons;
    QHash<QString, int> counts;
    for (const SkippedEntry &entry : skipped) {
        if (counts[entry.reason]++ == 0)
            reasons.append(entry.reason);
    }
    QStringList items;
    for (const QString &reason : std::as_const(reasons))
        items.append(u"%1 %2"_s.arg(QString::number(counts.value(reason)), reason));
    return u"Watcher skipped %1 file(s): %2"_s.arg(QString::number(skipped.size()),
                                                   items.join(u", "_s));
}

void WatcherService::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
}

void WatcherService::scanFolder(const QUrl &folderUrl)
{
    const QString folder = watcher::standardizedPath(folderUrl);
    setScanning(true);

    QList<Candidate> candidates;
    QList<SkippedEntry> skipped;
    collectFiles(folder, std::nullopt, candidates, skipped);
    if (m_settings.subfolderScanningEnabled()) {
        const qsizetype atRoot = candidates.size();
        collectSubfolderFiles(folder, candidates, skipped);
        m_logger.debug(u"Subfolder scan complete: found %1 media file(s) in subdirectories."_s.arg(
            QString::number(candidates.size() - atRoot)));
    } else {
        m_logger.debug(u"Subfolder scanning is disabled — only root-level files are checked."_s);
    }
    if (m_settings.deleteOldFilesEnabled() && m_settings.deleteOldFilesDays() > 0) {
        shedOldCandidates(candidates);
        deleteOldFiles(folder, mediaFileExtensions());
    }
    if (!skipped.isEmpty())
        m_logger.debug(skippedSummary(skipped));

    const QList<Candidate> ready = readyCandidates(folder, candidates);
    noteInProgressDownloads(skipped);
    if (m_settings.rarDetectionEnabled())
        handleRARReleases(skipped);

    if (ready.isEmpty()) {
        m_logger.debug(u"Watcher scan complete: 0 media files found (root + subdirectories). %1 "
                       u"non-media files skipped."_s.arg(QString::number(skipped.size())));
        // Nothing to file: a good moment to clear out subfolders that hold only leftovers.
        if (m_cleanup.isEnabled())
            m_cleanup.cleanSiblingSubfolders(folder, {});
    } else {
        claimReadyFiles(folder, ready);
    }
    setScanning(false);
}

void WatcherService::shedOldCandidates(QList<Candidate> &candidates) const
{
    const QDateTime cutoff =
        m_clock.now().addSecs(-qint64(m_settings.deleteOldFilesDays()) * secondsPerDay);
    candidates.removeIf([&cutoff](const Candidate &candidate) {
        const QFileInfo info(candidate.file.toLocalFile());
        // Unpackers and copy tools keep a file's old modification time; the status-change time
        // tells when it arrived here.
        const QDateTime modified = info.lastModified();
        const QDateTime changed = info.metadataChangeTime();
        if (!modified.isValid())
            return false;
        const QDateTime age = changed.isValid() ? std::max(modified, changed) : modified;
        return age < cutoff;
    });
}

QList<WatcherService::Candidate> WatcherService::readyCandidates(const QString &folder,
                                                                 const QList<Candidate> &candidates)
{
    QHash<QString, qint64> newSizes;
    QList<Candidate> ready;
    int deferred = 0;
    for (const Candidate &candidate : candidates) {
        const QString key = watcher::standardizedPath(candidate.file);
        const QFileInfo info(candidate.file.toLocalFile());
        if (!info.exists()) {
            ++deferred;
            continue;
        }
        const qint64 size = info.size();
        newSizes.insert(key, size);
        const auto previous = m_previousFileSizes.constFind(key);
        if (previous != m_previousFileSizes.cend() && size > 0 && *previous == size)
            ready.append(candidate);
        else
            ++deferred;
    }
    if (newSizes.size() > sizeMemoryLimit)
        m_previousFileSizes.clear();
    m_previousFileSizes.removeIf([&folder](const QHash<QString, qint64>::iterator &entry) {
        return watcher::isBelow(entry.key(), folder);
    });
    m_previousFileSizes.insert(newSizes);
    if (deferred > 0) {
        m_logger.debug(u"Watcher: %1 file(s) deferred — waiting for file size to stabilize."_s.arg(
            QString::number(deferred)));
    }
    return ready;
}

void WatcherService::claimReadyFiles(const QString &folder, const QList<Candidate> &ready)
{
    m_logger.debug(u"Watcher scan found %1 media file(s) total. Checking for duplicates..."_s.arg(
        QString::number(ready.size())));
    const QDateTime now = m_clock.now();
    if (m_memory.retryCooldowns.removeIf([&now](const QHash<QString, QDateTime>::iterator &entry) {
            return entry.value() <= now;
        })
        > 0)
        scheduleCacheSave();

    int cooling = 0;
    QList<Candidate> offered;
    for (const Candidate &candidate : ready) {
        const QString path = watcher::standardizedPath(candidate.file);
        if (m_claims.isAlreadyProcessed(candidate.file))
            continue;
        if (m_memory.permanentlyRejectedFiles.contains(path))
            continue;
        if (const auto until = m_memory.retryCooldowns.constFind(path);
            until != m_memory.retryCooldowns.cend() && now < *until) {
            ++cooling;
            continue;
        }
        offered.append(candidate);
    }
    if (cooling > 0) {
        m_logger.debug(
            u"Watcher: %1 file(s) in retry cooldown — skipping until cooldown expires."_s.arg(
                QString::number(cooling)));
    }
    if (offered.isEmpty()) {
        if (ready.size() != m_lastAllInFlightCount) {
            m_lastAllInFlightCount = int(ready.size());
            m_logger.debug(u"Watcher: all %1 found media file(s) are already in-flight or "
                           u"processed. Skipping."_s.arg(QString::number(ready.size())));
        }
        return;
    }
    if (!m_settings.autoApplyRenames())
        return;

    QList<Candidate> claimed;
    for (const Candidate &candidate : std::as_const(offered)) {
        if (m_claims.claim(candidate.file))
            claimed.append(candidate);
    }
    if (claimed.isEmpty()) {
        m_logger.debug(
            u"Watcher: every candidate was already claimed by another scan. Skipping."_s);
        return;
    }
    emit readyFilesClaimed(QUrl::fromLocalFile(folder), claimed);
}

} // namespace kivora
