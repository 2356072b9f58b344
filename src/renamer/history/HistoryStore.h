#pragma once

#include "renamer/coordinator/RenameHistoryBatches.h"
#include "renamer/history/RenameRecord.h"
#include "renamer/history/UndoSettlement.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace kivora {

class FileOperations;
class KivoSettingsStore;
class RenameHistoryServerClient;

// The file moves the program made, one batch per rename run, so the user can move the last batch
// (or all of them) back and redo what was undone. Kept in memory only: every launch starts empty.
//
// Undo and redo never stop at a failing record: each record is tried, its failure collected, and
// only the records that moved change stacks, so what failed stays where it can be tried again.
// Moves never replace a file. Lives on the main thread; the moves themselves run on the thread
// pool, as a move to another disk is a whole-file copy.
class HistoryStore final : public QObject, public RenameHistoryBatches
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    // The key of the duplicate check.
    struct MovePair
    {
        QUrl original;
        QUrl renamed;

        bool operator==(const MovePair &) const = default;
    };

    // The records moved, in the order they were moved, and the failures in the same order.
    using Outcome = std::pair<QList<RenameRecord>, QList<UndoError>>;
    // Hands a recorded batch on to the backend's copy of the history; never waited for.
    using BatchUpload = std::function<void(const QList<RenameRecord> &)>;

    // The same move recorded again within this time is taken as the same event.
    static constexpr qint64 duplicateWindowSeconds = 30;

    // The application's store: the shared settings, every batch uploaded through the shared
    // rename-history client. Created on first use, on the main thread.
    static HistoryStore &shared();
    // Hands each batch to `client` without waiting for it, as moves of an unknown media type;
    // `client` must outlive every upload.
    static BatchUpload uploadTo(RenameHistoryServerClient &client);

    // `settings` and `files` must outlive the store. Deletes the history file earlier versions
    // kept, as nothing reads it any more.
    HistoryStore(KivoSettingsStore &settings, FileOperations &files, BatchUpload upload,
                 QObject *parent = nullptr);

    // The undo stack, oldest batch first; never holds an empty batch.
    [[nodiscard]] const QList<QList<RenameRecord>> &records() const { return m_records; }
    // The redo stack; the last batch is the next to redo.
    [[nodiscard]] const QList<QList<RenameRecord>> &undoneRecords() const
    {
        return m_undoneRecords;
    }
    void setUndoneRecords(const QList<QList<RenameRecord>> &batches);

    // Records one batch, less the moves already recorded within the duplicate window by an
    // earlier call, and empties the redo stack. A batch with nothing left changes nothing.
    void addRecords(const QList<RenameRecord> &batch) override;

    // Nothing when there is nothing to undo or redo, when another of these commands is still
    // running, or when the store went away meanwhile.
    QCoro::Task<std::optional<Outcome>> undoLast();
    QCoro::Task<std::optional<Outcome>> undoAll();
    QCoro::Task<std::optional<Outcome>> redo();

    // True while an undo or redo runs; another one is refused until it ends.
    [[nodiscard]] bool isBusy() const { return m_busy; }

signals:
    void recordsChanged();
    void undoneRecordsChanged();
    void busyChanged();

private:
    class BusyScope;

    void setBusy(bool busy);
    // Moves the records' files back to their original places (`back`) or on to their new places
    // again, in the order given, making the folders they go into. Runs the file work on the
    // thread pool; the records that moved and the failures, in the same order.
    QCoro::Task<Outcome> moveBatch(QList<RenameRecord> records, bool back);
    // Settles the moved records of an undone batch onto the redo stack and returns what could
    // not be moved.
    QList<RenameRecord> settleUndone(const QList<RenameRecord> &batch,
                                     const QList<RenameRecord> &moved);
    [[nodiscard]] QStringList protectedFolders() const;

    KivoSettingsStore &m_settings;
    FileOperations &m_files;
    BatchUpload m_upload;
    QList<QList<RenameRecord>> m_records;
    QList<QList<RenameRecord>> m_undoneRecords;
    QHash<MovePair, QDateTime> m_recentPairs;
    bool m_busy = false;
};

size_t qHash(const HistoryStore::MovePair &pair, size_t seed = 0) noexcept;

} // namespace kivora
