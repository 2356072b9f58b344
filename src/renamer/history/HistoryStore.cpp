#include "renamer/history/HistoryStore.h"

#include "backend/RenameHistoryServerClient.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/AppPaths.h"
#include "platform/FolderBookmark.h"
#include "renamer/files/SafeFileMoves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// The only entries that may go with a folder: the metadata files other systems leave behind.
// Every other entry, hidden ones included (".plexignore"), is the user's and keeps the folder.
bool isMetadataJunk(const QFileInfo &entry)
{
    if (entry.isDir())
        return false;
    const QString name = entry.fileName();
    return name == u".DS_Store"_s || name.startsWith(u"._"_s);
}

QString folderOf(const QUrl &file)
{
    return QFileInfo(file.toLocalFile()).path();
}

bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void logWarning(const QString &folder, const QString &reason)
{
    AppLogger::shared().warning(u"Could not clean up directory %1: %2"_s.arg(folder, reason));
}

} // namespace

size_t qHash(const HistoryStore::MovePair &pair, size_t seed) noexcept
{
    return qHashMulti(seed, pair.original, pair.renamed);
}

HistoryStore &HistoryStore::shared()
{
    static FileOperations files;
    static HistoryStore store(KivoSettingsStore::shared(), files,
                              uploadTo(RenameHistoryServerClient::shared()));
    return store;
}

HistoryStore::BatchUpload HistoryStore::uploadTo(RenameHistoryServerClient &client)
{
    return [&client](const QList<RenameRecord> &batch) {
        QList<RenameHistoryServerClient::Move> moves;
        for (const RenameRecord &record : batch)
            moves.append({record.originalURL, record.newURL, record.date, record.tmdbId});
        // Runs on by itself; the client logs whether the backend took the entries.
        client.saveRenames(moves, std::nullopt, std::nullopt, u"unknown"_s);
    };
}

HistoryStore::HistoryStore(KivoSettingsStore &settings, FileOperations &files, BatchUpload upload,
                           QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_files(files)
    , m_upload(std::move(upload))
{
    QFile::remove(
        QDir(platform::AppPaths::applicationSupport()).filePath(u"rename_history.json"_s));
}

void HistoryStore::setUndoneRecords(const QList<QList<RenameRecord>> &batches)
{
    m_undoneRecords = batches;
    emit undoneRecordsChanged();
}

void HistoryStore::addRecords(const QList<RenameRecord> &batch)
{
    QList<RenameRecord> kept;
    for (const RenameRecord &record : batch) {
        // Only pairs of earlier calls count, so one batch may hold the same move twice.
        const auto recent = m_recentPairs.constFind(MovePair {record.originalURL, record.newURL});
        if (recent != m_recentPairs.cend()
            && qAbs(recent->msecsTo(record.date)) < duplicateWindowSeconds * 1000)
            continue;
        kept.append(record);
    }
    if (kept.isEmpty())
        return;
    for (const RenameRecord &record : std::as_const(kept)) {
        m_recentPairs.insert(MovePair {record.originalURL, record.newURL}, record.date);
        m_settings.addKnownLibraryFolder(QUrl::fromLocalFile(folderOf(record.newURL)));
    }
    m_records.append(kept);
    m_undoneRecords.clear();
    emit recordsChanged();
    emit undoneRecordsChanged();
    if (m_upload)
        m_upload(kept);
}

bool HistoryStore::relocate(const RenameRecord &record, bool back, Outcome &outcome)
{
    const QUrl from = back ? record.newURL : record.originalURL;
    const QUrl to = back ? record.originalURL : record.newURL;
    const QString file = from.toLocalFile();
    const QString fromFolder = folderOf(from);
    const QString toFolder = folderOf(to);
    const QUrl fromFolderUrl = QUrl::fromLocalFile(fromFolder);
    const QUrl toFolderUrl = QUrl::fromLocalFile(toFolder);
    const bool fromAccess = m_settings.accessCoveringFolder(fromFolderUrl, false);
    const bool toAccess = m_settings.accessCoveringFolder(toFolderUrl, false);

    std::optional<UndoError> failure;
    if (!itemExists(file)) {
        failure = UndoError::fileNotFound(from);
    } else if (!QDir().mkpath(toFolder)) {
        failure = UndoError::couldNotCreateDirectory(toFolderUrl);
    } else {
        try {
            m_files.move(file, to.toLocalFile());
            if (back)
                cleanUpEmptyDirectory(fromFolder);
            outcome.first.append(record);
        } catch (const FileOperationError &error) {
            failure = UndoError::moveFailed(error.description());
        }
    }

    if (fromAccess)
        m_settings.stopAccessingCoveringFolder(fromFolderUrl);
    if (toAccess)
        m_settings.stopAccessingCoveringFolder(toFolderUrl);
    if (!failure)
        return true;
    AppLogger::shared().error(u"%1 for item %2 failed: %3"_s.arg(
        back ? u"Undo"_s : u"Redo"_s, QFileInfo(file).fileName(), failure->description));
    outcome.second.append(*failure);
    return false;
}

QList<RenameRecord> HistoryStore::undoBatch(const QList<RenameRecord> &batch, Outcome &outcome)
{
    QList<RenameRecord> moved;
    for (auto it = batch.crbegin(); it != batch.crend(); ++it) {
        if (relocate(*it, true, outcome))
            moved.append(*it);
    }
    auto [settled, remaining] = UndoSettlement::split(batch, moved);
    for (const RenameRecord &record : std::as_const(settled))
        m_recentPairs.remove(MovePair {record.originalURL, record.newURL});
    if (!settled.isEmpty())
        m_undoneRecords.append(settled);
    return remaining;
}

std::optional<HistoryStore::Outcome> HistoryStore::undoLast()
{
    if (m_records.isEmpty())
        return std::nullopt;
    Outcome outcome;
    const QList<RenameRecord> batch = m_records.takeLast();
    const QList<RenameRecord> remaining = undoBatch(batch, outcome);
    // The part that could not be moved is again the next to undo; with nothing moved the batch
    // is simply back where it was.
    if (!remaining.isEmpty())
        m_records.append(remaining);
    if (!outcome.first.isEmpty()) {
        emit recordsChanged();
        emit undoneRecordsChanged();
    }
    return outcome;
}

std::optional<HistoryStore::Outcome> HistoryStore::undoAll()
{
    if (m_records.isEmpty())
        return std::nullopt;
    Outcome outcome;
    QList<QList<RenameRecord>> keptAside;
    while (!m_records.isEmpty()) {
        const QList<RenameRecord> batch = m_records.takeLast();
        const QList<RenameRecord> remaining = undoBatch(batch, outcome);
        if (!remaining.isEmpty())
            keptAside.prepend(remaining);
    }
    m_records = keptAside;
    emit recordsChanged();
    emit undoneRecordsChanged();
    return outcome;
}

std::optional<HistoryStore::Outcome> HistoryStore::redo()
{
    if (m_undoneRecords.isEmpty())
        return std::nullopt;
    Outcome outcome;
    const QList<RenameRecord> batch = m_undoneRecords.takeLast();
    QList<RenameRecord> redone;
    for (const RenameRecord &record : batch) {
        if (relocate(record, false, outcome))
            redone.append(record);
    }
    const auto [settled, remaining] = UndoSettlement::split(batch, redone);
    if (!settled.isEmpty())
        m_records.append(settled);
    if (!remaining.isEmpty())
        m_undoneRecords.append(remaining);
    if (!redone.isEmpty()) {
        emit recordsChanged();
        emit undoneRecordsChanged();
    }
    return outcome;
}

QStringList HistoryStore::protectedFolders() const
{
    QStringList folders;
    for (const QUrl &granted : m_settings.grantedFolderURLs())
        folders.append(granted.toLocalFile());
    const QList<PlexDestinationMapping> mappings = m_settings.plexDestinationMappings();
    for (const MediaType type : {MediaType::movie, MediaType::series, MediaType::anime}) {
        const auto mapping =
            std::find_if(mappings.cbegin(), mappings.cend(),
                         [type](const PlexDestinationMapping &m) { return m.mediaType == type; });
        if (m_settings.plexFeatureEnabled() && mapping != mappings.cend()) {
            std::optional<QString> path;
            if (mapping->bookmarkData)
                path = platform::FolderBookmark::resolve(*mapping->bookmarkData).path;
            folders.append(path.value_or(mapping->path));
            continue;
        }
        const QUrl target = type == MediaType::movie ? m_settings.moviesTargetURL()
            : type == MediaType::series              ? m_settings.seriesTargetURL()
                                                     : m_settings.animeTargetURL();
        if (!target.isEmpty())
            folders.append(target.toLocalFile());
    }
    return folders;
}

void HistoryStore::cleanUpEmptyDirectory(const QString &folder)
{
    const QString cleaned = QDir::cleanPath(folder);
    for (const QString &kept : protectedFolders()) {
        if (!kept.isEmpty() && QDir::cleanPath(kept) == cleaned)
            return;
    }
    const QDir dir(cleaned);
    if (!dir.exists()) {
        logWarning(cleaned, u"the folder cannot be listed"_s);
        return;
    }
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!std::all_of(entries.cbegin(), entries.cend(), isMetadataJunk))
        return;
    for (const QFileInfo &entry : entries) {
        if (!QFile::remove(entry.filePath())) {
            logWarning(cleaned, u"%1 could not be removed"_s.arg(entry.fileName()));
            return;
        }
    }
    if (::rmdir(QFile::encodeName(cleaned).constData()) != 0) {
        logWarning(cleaned, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    AppLogger::shared().info(
        u"Cleaned up empty directory: %1"_s.arg(QFileInfo(cleaned).fileName()));
}

} // namespace kivora
