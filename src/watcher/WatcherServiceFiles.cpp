#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "renamer/files/SafeFileMoves.h"
#include "watcher/WatcherService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <filesystem>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr int rememberedNamesCap = 5000;
// In-progress downloads are reported at most this often, however often the folder is scanned.
constexpr qint64 inProgressLogIntervalSeconds = 60;

// Everything listed in a folder, hidden entries left out, in the file system's order.
QFileInfoList visibleEntries(const QString &directory, QDir::Filters kind)
{
    return QDir(directory).entryInfoList(kind | QDir::NoDotAndDotDot, QDir::Unsorted);
}

} // namespace

const QSet<QString> &WatcherService::mediaFileExtensions()
{
    static const QSet<QString> extensions {u"mkv"_s, u"mp4"_s,  u"avi"_s, u"mov"_s, u"wmv"_s,
                                           u"flv"_s, u"webm"_s, u"mpg"_s, u"mpeg"_s};
    return extensions;
}

const QSet<QString> &WatcherService::unfinishedDownloadExtensions()
{
    static const QSet<QString> extensions {u"!qb"_s, u"part"_s, u"az!"_s, u"!ut"_s};
    return extensions;
}

const QSet<QString> &WatcherService::subtitleExtensions()
{
    static const QSet<QString> extensions {u"srt"_s, u"sub"_s, u"idx"_s, u"smi"_s,
                                           u"ass"_s, u"ssa"_s, u"vtt"_s};
    return extensions;
}

void WatcherService::insertCapped(const QString &value, QSet<QString> &set, int cap)
{
    if (set.size() >= cap && !set.contains(value)) {
        int toRemove = cap < 10 ? 1 : cap / 10;
        for (auto entry = set.begin(); entry != set.end() && toRemove > 0; --toRemove)
            entry = set.erase(entry);
    }
    set.insert(value);
}

void WatcherService::collectFiles(const QString &directory, const std::optional<QUrl> &scope,
                                  QList<Candidate> &candidates, QList<SkippedEntry> &skipped)
{
    const QDir dir(directory);
    if (!dir.exists())
        return;
    for (const QFileInfo &entry : visibleEntries(directory, QDir::AllEntries | QDir::System)) {
        const QString path = entry.absoluteFilePath();
        const QUrl url = QUrl::fromLocalFile(path);
        // The entry itself, never what a link points to.
        std::error_code error;
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error);
        if (error) {
            skipped.append(
                {url,
                 u"Could not read file attributes: "_s + QString::fromStdString(error.message())});
            continue;
        }
        if (status.type() == std::filesystem::file_type::directory)
            continue;
        if (status.type() != std::filesystem::file_type::regular) {
            skipped.append({url, u"Not a regular file"_s});
            continue;
        }
        if (!mediaFileExtensions().contains(entry.suffix().toLower())) {
            skipped.append({url, u"Not a recognized media file extension"_s});
            continue;
        }
        if (QFileInfo::exists(path + u".aria2"_s)) {
            skipped.append({url, u"aria2 download in progress (.aria2 sidecar exists)"_s});
            continue;
        }
        if (const std::optional<QString> keyword = m_settings.matchingSkipKeyword(url)) {
            skipped.append({url, u"Matched skip keyword '%1'"_s.arg(*keyword)});
            trashSkipKeywordMatch(path, *keyword);
            continue;
        }
        candidates.append({url, scope});
    }
}

void WatcherService::collectSubfolderFiles(const QString &root, QList<Candidate> &candidates,
                                           QList<SkippedEntry> &skipped)
{
    // Depth first, a folder's own files before those of its subfolders, walked with a stack so a
    // deep tree cannot exhaust the call stack. Links to folders are not followed.
    const QDir::Filters folders = QDir::Dirs | QDir::NoSymLinks;
    struct Pending
    {
        QString directory;
        QUrl scope;
    };
    QList<Pending> stack;
    const QFileInfoList firstLevel = visibleEntries(root, folders);
    m_logger.debug(u"Subfolder scan: found %1 subdirectorie(s) in root watch folder."_s.arg(
        QString::number(firstLevel.size())));
    for (auto entry = firstLevel.crbegin(); entry != firstLevel.crend(); ++entry) {
        const QString path = entry->absoluteFilePath();
        stack.append({path, QUrl::fromLocalFile(path)});
    }
    while (!stack.isEmpty()) {
        const Pending next = stack.takeLast();
        collectFiles(next.directory, next.scope, candidates, skipped);
        const QFileInfoList children = visibleEntries(next.directory, folders);
        for (auto entry = children.crbegin(); entry != children.crend(); ++entry)
            stack.append({entry->absoluteFilePath(), next.scope});
    }
}

void WatcherService::trashSkipKeywordMatch(const QString &path, const QString &keyword)
{
    // After the scan, which never waits for the file system beyond its listing.
    QMetaObject::invokeMethod(
        this,
        [this, path, keyword] {
            const QString name = QFileInfo(path).fileName();
            try {
                m_files.moveToTrash(path);
                m_logger.info(
                    u"Watcher trashed '%1' — matched skip keyword '%2'"_s.arg(name, keyword));
            } catch (const FileOperationError &error) {
                m_logger.warning(u"Watcher could not trash '%1' (skip keyword '%2'): %3. It stays "
                                 u"where it is and will be skipped again next scan."_s.arg(
                                     name, keyword, error.description()));
            }
        },
        Qt::QueuedConnection);
}

void WatcherService::noteInProgressDownloads(const QList<SkippedEntry> &skipped)
{
    int count = 0;
    for (const SkippedEntry &entry : skipped) {
        const QString name = QFileInfo(entry.file.toLocalFile()).fileName();
        const QFileInfo unfinished(name);
        if (!unfinishedDownloadExtensions().contains(unfinished.suffix().toLower()))
            continue;
        const QFileInfo download(unfinished.completeBaseName());
        if (!mediaFileExtensions().contains(download.suffix().toLower()))
            continue;
        if (m_memory.notifiedDownloads.contains(name))
            continue;
        insertCapped(name, m_memory.notifiedDownloads, rememberedNamesCap);
        ++count;
    }
    if (count == 0)
        return;
    const QDateTime now = m_clock.now();
    if (m_lastDownloadDetectionLogDate
        && m_lastDownloadDetectionLogDate->secsTo(now) < inProgressLogIntervalSeconds)
        return;
    m_lastDownloadDetectionLogDate = now;
    m_logger.info(u"Watcher detected %1 new in-progress download(s) in watched folder"_s.arg(
        QString::number(count)));
}

} // namespace kivora
