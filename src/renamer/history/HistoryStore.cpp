#include "renamer/history/HistoryStore.h"

#include "backend/RenameHistoryServerClient.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/AppPaths.h"
#include "platform/FolderBookmark.h"
#include "renamer/files/SafeFileMoves.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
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

// The batch in the order an undo moves it: last first.
QList<RenameRecord> reversed(const QList<RenameRecord> &batch)
{
    return QList<RenameRecord>(batch.crbegin(), batch.crend());
}

void logWarning(const QString &folder, const QString &reason)
{
    AppLogger::shared().warning(u"Could not clean up directory %1: %2"_s.arg(folder, reason));
}

// Removes a folder left with nothing but the metadata files other systems drop, unless it is one
// of `keptFolders`. Runs on the thread pool.
void cleanUpEmptyDirectory(const QString &folder, const QStringList &keptFolders)
{
    const QString cleaned = QDir::cleanPath(folder);
    for (const QString &kept : keptFolders) {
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

// Why each record did not move (nothing when it did), in the order of `records`. Runs on the
// thread pool, so it touches only the file system and `files`.
QList<std::optional<UndoError>> moveFiles(const QList<RenameRecord> &records, bool back,
                                          const QStringList &keptFolders, FileOperations &files)
{
    QList<std::optional<UndoError>> failures;
    for (const RenameRecord &record : records) {
        const QUrl from = back ? record.newURL : record.originalURL;
        const QUrl to = back ? record.originalURL : record.newURL;
        const QString file = from.toLocalFile();
        const QString toFolder = folderOf(to);
        if (!itemExists(file)) {
            failures.append(UndoError::fileNotFound(from));
        } else if (!QDir().mkpath(toFolder)) {
            failures.append(UndoError::couldNotCreateDirectory(QUrl::fromLocalFile(toFolder)));
        } else {
            try {
                files.move(file, to.toLocalFile());
                if (back)
                    cleanUpEmptyDirectory(folderOf(from), keptFolders);
                failures.append(std::nullopt);
            } catch (const FileOperationError &error) {
                failures.append(UndoError::moveFailed(error.description()));
            }
        }
    }
    return failures;
}

} // namespace

// Marks the store busy for as long as one command runs, however it ends.
class HistoryStore::BusyScope
{
public:
    explicit BusyScope(HistoryStore *store)
        : m_store(store)
    {
        store->setBusy(true);
    }
    ~BusyScope()
    {
        if (m_store)
            m_store->setBusy(false);
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    QPointer<HistoryStore> m_store;
};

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

void HistoryStore::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<HistoryStore::Outcome> HistoryStore::moveBatch(QList<RenameRecord> records, bool back)
{
    QList<QUrl> accessed;
    for (const RenameRecord &record : std::as_const(records)) {
        for (const QUrl &file : {record.newURL, record.originalURL}) {
            const QUrl folder = QUrl::fromLocalFile(folderOf(file));
            if (m_settings.accessCoveringFolder(folder, false))
                accessed.append(folder);
        }
    }
    // The settings are read here, as they live on this thread; the settings and the file
    // operations outlive the store, so they are safe to use after the await even without it.
    KivoSettingsStore *settings = &m_settings;
    FileOperations *files = &m_files;
    const QStringList keptFolders = back ? protectedFolders() : QStringList();

    // An exception left inside a QFuture would never reach this coroutine, so the worker hands
    // it over as a value.
    struct Moved
    {
        QList<std::optional<UndoError>> failures;
        std::exception_ptr error;
    };
    auto working = QtConcurrent::run([records, back, keptFolders, files]() -> Moved {
        try {
            return {moveFiles(records, back, keptFolders, *files), nullptr};
        } catch (...) {
            return {{}, std::current_exception()};
        }
    });
    const Moved moved = co_await working;
    for (const QUrl &folder : std::as_const(accessed))
        settings->stopAccessingCoveringFolder(folder);
    if (moved.error)
        std::rethrow_exception(moved.error);

    Outcome outcome;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const std::optional<UndoError> &failure = moved.failures.at(i);
        if (!failure) {
            outcome.first.append(records.at(i));
            continue;
        }
        const QUrl from = back ? records.at(i).newURL : records.at(i).originalURL;
        AppLogger::shared().error(u"%1 for item %2 failed: %3"_s.arg(
            back ? u"Undo"_s : u"Redo"_s, QFileInfo(from.toLocalFile()).fileName(),
            failure->description));
        outcome.second.append(*failure);
    }
    co_return outcome;
}

QList<RenameRecord> HistoryStore::settleUndone(const QList<RenameRecord> &batch,
                                               const QList<RenameRecord> &moved)
{
    auto [settled, remaining] = UndoSettlement::split(batch, moved);
    for (const RenameRecord &record : std::as_const(settled))
        m_recentPairs.remove(MovePair {record.originalURL, record.newURL});
    if (!settled.isEmpty())
        m_undoneRecords.append(settled);
    return remaining;
}

QCoro::Task<std::optional<HistoryStore::Outcome>> HistoryStore::undoLast()
{
    if (m_busy || m_records.isEmpty())
        co_return std::nullopt;
    const QPointer<HistoryStore> self(this);
    const BusyScope busy(this);
    const QList<RenameRecord> batch = m_records.takeLast();
    Outcome outcome = co_await moveBatch(reversed(batch), true);
    if (!self)
        co_return std::nullopt;
    const QList<RenameRecord> remaining = settleUndone(batch, outcome.first);
    // The part that could not be moved is again the next to undo; with nothing moved the batch
    // is simply back where it was.
    if (!remaining.isEmpty())
        m_records.append(remaining);
    if (!outcome.first.isEmpty()) {
        emit recordsChanged();
        emit undoneRecordsChanged();
    }
    co_return outcome;
}

QCoro::Task<std::optional<HistoryStore::Outcome>> HistoryStore::undoAll()
{
    if (m_busy || m_records.isEmpty())
        co_return std::nullopt;
    const QPointer<HistoryStore> self(this);
    const BusyScope busy(this);
    QList<QList<RenameRecord>> pending = std::exchange(m_records, {});
    Outcome outcome;
    QList<QList<RenameRecord>> keptAside;
    while (!pending.isEmpty()) {
        const QList<RenameRecord> batch = pending.takeLast();
        const Outcome part = co_await moveBatch(reversed(batch), true);
        if (!self)
            co_return std::nullopt;
        outcome.first.append(part.first);
        outcome.second.append(part.second);
        const QList<RenameRecord> remaining = settleUndone(batch, part.first);
        if (!remaining.isEmpty())
            keptAside.prepend(remaining);
    }
    // Batches recorded while the files moved are newer than every one kept aside.
    m_records = keptAside + m_records;
    emit recordsChanged();
    emit undoneRecordsChanged();
    co_return outcome;
}

QCoro::Task<std::optional<HistoryStore::Outcome>> HistoryStore::redo()
{
    if (m_busy || m_undoneRecords.isEmpty())
        co_return std::nullopt;
    const QPointer<HistoryStore> self(this);
    const BusyScope busy(this);
    const QList<RenameRecord> batch = m_undoneRecords.takeLast();
    Outcome outcome = co_await moveBatch(batch, false);
    if (!self)
        co_return std::nullopt;
    const auto split = UndoSettlement::split(batch, outcome.first);
    if (!split.first.isEmpty())
        m_records.append(split.first);
    if (!split.second.isEmpty())
        m_undoneRecords.append(split.second);
    if (!outcome.first.isEmpty()) {
        emit recordsChanged();
        emit undoneRecordsChanged();
    }
    co_return outcome;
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

} // namespace kivora
