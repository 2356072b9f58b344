#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "renamer/files/SafeFileMoves.h"
#include "watcher/SubfolderCleanup.h"
#include "watcher/WatcherPaths.h"
#include "watcher/WatcherService.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr qint64 secondsPerDay = 86400;
// A folder younger than this may be one a download is about to fill.
constexpr qint64 sweepMinimumAgeSeconds = 60;

// When the file came to be what it is here. Unpackers and copy tools keep the content's old
// modification time; the status-change time tells when it arrived.
QDateTime arrivalTime(const QFileInfo &file)
{
    const QDateTime modified = file.lastModified();
    const QDateTime changed = file.metadataChangeTime();
    if (!modified.isValid())
        return {};
    return changed.isValid() ? std::max(modified, changed) : modified;
}

// Not every file system records a birth time; the status-change time is the nearest stand-in.
QDateTime creationTime(const QFileInfo &folder)
{
    const QDateTime born = folder.birthTime();
    return born.isValid() ? born : folder.metadataChangeTime();
}

} // namespace

void WatcherService::deleteOldFiles(const QString &watchFolder, const QSet<QString> &extensions)
{
    const int days = m_settings.deleteOldFilesDays();
    if (days < 1)
        return;
    const QDateTime cutoff = m_clock.now().addSecs(-qint64(days) * secondsPerDay);

    // Walked with a stack: a deep tree cannot exhaust the call stack. Links are not followed.
    QStringList folders {watchFolder};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeLast();
        for (const QFileInfo &entry : watcher::visibleEntries(folder)) {
            if (entry.isSymLink())
                continue;
            if (entry.isDir()) {
                folders.append(entry.absoluteFilePath());
                continue;
            }
            if (!entry.isFile() || !extensions.contains(entry.suffix().toLower()))
                continue;
            const QDateTime arrived = arrivalTime(entry);
            if (!arrived.isValid() || arrived >= cutoff)
                continue;
            try {
                m_files.moveToTrash(entry.absoluteFilePath());
                m_logger.info(u"Deleted old file (%1d threshold): %2"_s.arg(
                    QString::number(m_settings.deleteOldFilesDays()), entry.fileName()));
            } catch (const FileOperationError &error) {
                m_logger.error(u"Failed to delete old file %1: %2"_s.arg(entry.fileName(),
                                                                         error.description()));
            }
        }
    }
}

void WatcherService::sweepEmptyFolders(const QString &watchFolder)
{
    const QDateTime now = m_clock.now();
    QSet<QString> protectedNames;
    for (const QUrl &library : {m_settings.moviesTargetURL(), m_settings.seriesTargetURL(),
                                m_settings.animeTargetURL()}) {
        if (!library.isEmpty())
            protectedNames.insert(QFileInfo(QDir::cleanPath(library.toLocalFile())).fileName());
    }

    for (const QFileInfo &entry : watcher::visibleEntries(watchFolder)) {
        if (entry.isSymLink() || !entry.isDir())
            continue;
        if (protectedNames.contains(entry.fileName()))
            continue;
        const QDateTime created = creationTime(entry);
        if (created.isValid() && created.secsTo(now) < sweepMinimumAgeSeconds)
            continue;
        const QString folder = entry.absoluteFilePath();
        // Asked twice, so a file that lands between the two looks keeps the folder.
        if (!SubfolderCleanup::isEffectivelyEmpty(folder)
            || !SubfolderCleanup::isEffectivelyEmpty(folder))
            continue;
        try {
            m_files.moveToTrash(folder);
            m_logger.info(u"Swept stale empty folder to Trash: "_s + entry.fileName());
        } catch (const FileOperationError &error) {
            m_logger.error(u"Failed to sweep empty folder %1: %2"_s.arg(entry.fileName(),
                                                                        error.description()));
        }
    }
}

void WatcherService::manualScan()
{
    m_logger.info(u"Manual scan triggered for all watch folders."_s);
    for (const QUrl &folder : m_settings.watcherFolderURLs())
        scanFolder(folder);
}

void WatcherService::clearProcessedCache()
{
    m_lastProcessedFile.clear();
    m_lastProcessedDate = {};
    emit lastProcessedChanged();
    m_logger.info(u"Cleared processed file cache."_s);
}

} // namespace kivora
