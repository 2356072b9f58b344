#pragma once

#include "renamer/coordinator/RenameHistoryBatches.h"
#include "renamer/history/RenameRecord.h"
#include "renamer/history/UndoSettlement.h"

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
// Moves never replace a file. Lives on the main thread.
class HistoryStore final : public QObject, public RenameHistoryBatches
{
    Q_OBJECT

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

    // Nothing when there is nothing to undo or redo.
    std::optional<Outcome> undoLast();
    std::optional<Outcome> undoAll();
    std::optional<Outcome> redo();

signals:
    void recordsChanged();
    void undoneRecordsChanged();

private:
    // Moves one record's file back to its original place (`back`) or on to its new place again,
    // making the folder it goes into; true when it moved, else the failure is in `outcome`.
    bool relocate(const RenameRecord &record, bool back, Outcome &outcome);
    // Moves the batch's records back, last first; settles the moved ones onto the redo stack
    // and returns what could not be moved.
    QList<RenameRecord> undoBatch(const QList<RenameRecord> &batch, Outcome &outcome);
    // Removes a folder left with nothing but the metadata files other systems drop.
    void cleanUpEmptyDirectory(const QString &folder);
    [[nodiscard]] QStringList protectedFolders() const;

    KivoSettingsStore &m_settings;
    FileOperations &m_files;
    BatchUpload m_upload;
    QList<QList<RenameRecord>> m_records;
    QList<QList<RenameRecord>> m_undoneRecords;
    QHash<MovePair, QDateTime> m_recentPairs;
};

size_t qHash(const HistoryStore::MovePair &pair, size_t seed = 0) noexcept;

} // namespace kivora
