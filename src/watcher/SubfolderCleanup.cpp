#include "watcher/SubfolderCleanup.h"

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "renamer/files/SafeFileMoves.h"
#include "watcher/WatcherPaths.h"
#include "watcher/WatcherService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

bool canList(const QString &directory)
{
    const QFileInfo info(directory);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// When the entry last changed: its content, or its arrival (a copy keeps the content's old time,
// a move in changes the status time).
QDateTime changeTime(const QFileInfo &entry)
{
    const QDateTime modified = entry.lastModified();
    const QDateTime changed = entry.metadataChangeTime();
    if (!changed.isValid())
        return modified;
    return modified.isValid() ? std::max(modified, changed) : changed;
}

} // namespace

SubfolderCleanup::SubfolderCleanup(KivoSettingsStore &settings, FileOperations &files,
                                   AppLogger &logger, platform::Clock &clock)
    : m_settings(settings)
    , m_files(files)
    , m_logger(logger)
    , m_clock(clock)
{ }

const QSet<QString> &SubfolderCleanup::ignoredSystemFileNames()
{
    static const QSet<QString> names {u"thumbs.db"_s, u"desktop.ini"_s, u".ds_store"_s};
    return names;
}

bool SubfolderCleanup::isEnabled() const
{
    return m_settings.subfolderScanningEnabled() && m_settings.subfolderCleanupEnabled();
}

void SubfolderCleanup::cleanSubfolders(const QSet<QString> &touchedSubfolders,
                                       bool movedOutOfFolder)
{
    const QSet<QString> extensions = m_settings.activeCleanupExtensions();
    for (const QString &subfolder : touchedSubfolders) {
        const QString name = QFileInfo(subfolder).fileName();
        m_logger.debug(u"Cleaning up subfolder: "_s + name);
        const int count = trashLeftovers(subfolder, extensions);
        if (count > 0)
            m_logger.info(
                u"Cleaned up %1 leftover file(s) from %2"_s.arg(QString::number(count), name));
        // Renamed in place, the folder is still the file's home.
        if (m_settings.subfolderRemoveEmptyFolders() && movedOutOfFolder)
            trashFolderIfEmpty(subfolder);
    }
}

void SubfolderCleanup::cleanSiblingSubfolders(const QString &watchFolder,
                                              const QSet<QString> &excluding)
{
    const QSet<QString> extensions = m_settings.activeCleanupExtensions();
    if (!canList(watchFolder))
        return;
    QSet<QString> excluded;
    for (const QString &subfolder : excluding)
        excluded.insert(QDir::cleanPath(subfolder));

    for (const QFileInfo &entry : watcher::visibleEntries(watchFolder)) {
        if (!watcher::isFolderEntry(entry))
            continue;
        const QString subfolder = QDir::cleanPath(entry.absoluteFilePath());
        if (excluded.contains(subfolder))
            continue;
        if (!containsOnlyCleanupEligibleFiles(subfolder, extensions))
            continue;
        // A download writes its small files first: a folder holding only its .nfo may be
        // waiting for the video.
        if (changedRecently(subfolder))
            continue;
        const QString name = entry.fileName();
        m_logger.info(
            u"Cleaning sibling subfolder '%1' — contains only cleanup-eligible files."_s.arg(name));
        const int count = trashLeftovers(subfolder, extensions);
        if (count > 0)
            m_logger.info(u"Cleaned %1 cleanup-only file(s) from sibling subfolder: %2"_s.arg(
                QString::number(count), name));
        if (m_settings.subfolderRemoveEmptyFolders())
            trashFolderIfEmpty(subfolder);
    }
}

bool SubfolderCleanup::changedRecently(const QString &directory) const
{
    const QDateTime since = m_clock.now().addSecs(
        -qint64(std::chrono::duration_cast<std::chrono::seconds>(siblingQuietTime).count()));
    if (changeTime(QFileInfo(directory)) > since)
        return true;
    QDirIterator walk(directory,
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        if (changeTime(walk.fileInfo()) > since)
            return true;
    }
    return false;
}

int SubfolderCleanup::trashLeftovers(const QString &directory, const QSet<QString> &extensions)
{
    if (!canList(directory))
        return 0;
    const QFileInfoList entries = watcher::visibleEntries(directory);
    int count = 0;
    for (const QFileInfo &entry : entries) {
        if (watcher::isFolderEntry(entry)) {
            count += trashLeftovers(entry.absoluteFilePath(), extensions);
            if (m_settings.subfolderRemoveEmptyFolders())
                trashFolderIfEmpty(entry.absoluteFilePath());
            continue;
        }
        if (!watcher::isRegularFileEntry(entry))
            continue;
        if (!extensions.contains(entry.suffix().toLower()))
            continue;
        if (isSubtitleNextToVideo(entry, entries))
            continue;
        const QString path = entry.absoluteFilePath();
        if (!QFileInfo::exists(path))
            continue;
        try {
            m_files.moveToTrash(path);
            ++count;
            m_logger.info(u"Moved to Trash: "_s + entry.fileName());
        } catch (const FileOperationError &error) {
            if (QFileInfo::exists(path))
                m_logger.error(
                    u"Failed to trash %1: %2"_s.arg(entry.fileName(), error.description()));
            else
                m_logger.debug(
                    u"Cleanup: '%1' already removed before trash"_s.arg(entry.fileName()));
        }
    }
    return count;
}

bool SubfolderCleanup::containsOnlyCleanupEligibleFiles(const QString &directory,
                                                        const QSet<QString> &extensions)
{
    if (!canList(directory))
        return false;
    bool found = false;
    for (const QFileInfo &entry : watcher::visibleEntries(directory)) {
        if (watcher::isFolderEntry(entry)) {
            if (containsOnlyCleanupEligibleFiles(entry.absoluteFilePath(), extensions))
                found = true;
            else if (!isEffectivelyEmpty(entry.absoluteFilePath()))
                return false;
            continue;
        }
        if (!watcher::isRegularFileEntry(entry))
            continue;
        if (!extensions.contains(entry.suffix().toLower()))
            return false;
        found = true;
    }
    return found;
}

void SubfolderCleanup::trashFolderIfEmpty(const QString &directory)
{
    const std::optional<QFileInfoList> entries = contentsIgnoringSystemFiles(directory);
    if (!entries || !entries->isEmpty())
        return;
    const QString name = QFileInfo(directory).fileName();
    try {
        m_files.moveToTrash(directory);
        m_logger.info(u"Moved empty subfolder to Trash: "_s + name);
    } catch (const FileOperationError &error) {
        m_logger.error(u"Failed to trash empty subfolder %1: %2"_s.arg(name, error.description()));
    }
}

std::optional<QFileInfoList> SubfolderCleanup::contentsIgnoringSystemFiles(const QString &directory)
{
    if (!canList(directory))
        return std::nullopt;
    QFileInfoList entries = QDir(directory).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    entries.removeIf([](const QFileInfo &entry) {
        return ignoredSystemFileNames().contains(entry.fileName().toLower());
    });
    return entries;
}

bool SubfolderCleanup::isEffectivelyEmpty(const QString &directory)
{
    const std::optional<QFileInfoList> entries = contentsIgnoringSystemFiles(directory);
    if (!entries)
        return false;
    for (const QFileInfo &entry : *entries) {
        if (watcher::isRegularFileEntry(entry))
            return false;
        if (watcher::isFolderEntry(entry) && !isEffectivelyEmpty(entry.absoluteFilePath()))
            return false;
    }
    return true;
}

bool SubfolderCleanup::isSubtitleNextToVideo(const QFileInfo &file, const QFileInfoList &siblings)
{
    if (!WatcherService::subtitleExtensions().contains(file.suffix().toLower()))
        return false;
    return std::any_of(siblings.cbegin(), siblings.cend(), [](const QFileInfo &sibling) {
        return WatcherService::mediaFileExtensions().contains(sibling.suffix().toLower());
    });
}

} // namespace kivora
