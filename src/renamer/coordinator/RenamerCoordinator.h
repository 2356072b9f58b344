#pragma once

#include "core/models/MediaType.h"
#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "platform/CancellationToken.h"
#include "renamer/RenamerResult.h"
#include "renamer/coordinator/BeforeAfterItem.h"
#include "renamer/coordinator/ManualMatchInfo.h"
#include "renamer/coordinator/MediaWalk.h"
#include "renamer/coordinator/RematchIndex.h"
#include "renamer/coordinator/RenamerNotices.h"
#include "renamer/engine/FilePair.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "renamer/files/ConflictDetector.h"
#include "renamer/history/HistoryStore.h"
#include "renamer/history/RenameRecord.h"
#include "renamer/history/UndoSettlement.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kivora {

class AnalyticsManager;
class AudioLanguageCheck;
class FileOperations;
class FolderAccessPrompt;
class MatchCorrectionSource;
class RowDesktop;
class StatisticsStore;
class KivoSettingsStore;
class RenameHistoryBatches;
class RenameProcessor;
class RenameStatistics;
class RenamerBatchSource;
class RequestItemSource;

namespace platform {
class Clock;
} // namespace platform

// The model behind the renamer window: the files dropped or chosen there, each with the engine's
// answer and a display row, and the operations that identify and rename them. One row per file;
// the view binds to the rows through the roles below. Main thread only.
//
// A run that awaits (an apply, a batch) holds on to its rows by their ids and finds their index
// again before every read or write, so rows the user removes meanwhile never shift its work onto
// other rows.
class RenamerCoordinator final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool processing READ processing NOTIFY processingChanged)
    Q_PROPERTY(bool isShowingFileImporter READ isShowingFileImporter WRITE setIsShowingFileImporter
                   NOTIFY isShowingFileImporterChanged)
    Q_PROPERTY(bool isExpandingFolders READ isExpandingFolders NOTIFY isExpandingFoldersChanged)
    Q_PROPERTY(int expandedFileCount READ expandedFileCount NOTIFY expandedFileCountChanged)
    Q_PROPERTY(QList<int> selectedIndices READ selectedIndices WRITE setSelectedIndices NOTIFY
                   selectedIndicesChanged)
    Q_PROPERTY(bool isDragTargeted READ isDragTargeted WRITE setIsDragTargeted NOTIFY
                   isDragTargetedChanged)
    Q_PROPERTY(
        QDateTime lastUserActionDate READ lastUserActionDate NOTIFY lastUserActionDateChanged)
    Q_PROPERTY(
        int sessionCompletedCount READ sessionCompletedCount NOTIFY sessionCompletedCountChanged)
    Q_PROPERTY(int sessionTrashedCount READ sessionTrashedCount NOTIFY sessionTrashedCountChanged)
    Q_PROPERTY(bool isAwaitingRetry READ isAwaitingRetry NOTIFY isAwaitingRetryChanged)
    Q_PROPERTY(
        int retryCountdownSeconds READ retryCountdownSeconds NOTIFY retryCountdownSecondsChanged)

public:
    enum Role {
        idRole = Qt::UserRole + 1,
        beforeURLRole,
        scopeURLRole,
        afterURLRole,
        outcomeRole,
        messageRole,
        stateRole,
        mediaTypeRole,
        audioLanguagesRole,
        languageMismatchRole,
        remappingNoteRole,
        retriesOnNextScanRole,
    };
    Q_ENUM(Role)

    // The engine's answer for a row's file: its result, or the error that ended it.
    struct RowResult
    {
        std::optional<RenamerResult> result;
        std::exception_ptr error; // set when result is not

        bool succeeded() const { return result.has_value(); }
    };

    // Everything the coordinator talks to; each must outlive it. `analytics` and `files` may be
    // left null for the application's own.
    struct Services
    {
        RenamerBatchSource *engine = nullptr;
        RenameProcessor *processor = nullptr;
        AudioLanguageCheck *languages = nullptr;
        RenameHistoryBatches *history = nullptr; // where applied renames are recorded
        HistoryStore *historyStore = nullptr; // what undo and redo work on
        MatchCorrectionSource *corrections = nullptr;
        StatisticsStore *statisticsStore = nullptr; // counts re-matches and manual searches
        RowDesktop *desktop = nullptr;
        RenameStatistics *statistics = nullptr;
        RenamerNotices *notices = nullptr;
        RequestItemSource *requestItems = nullptr;
        FolderAccessPrompt *folderAccess = nullptr;
        KivoSettingsStore *settings = nullptr;
        platform::Clock *clock = nullptr;
        AnalyticsManager *analytics = nullptr;
        FileOperations *files = nullptr;
    };

    // Where the automatic retry's countdown starts, every time it is armed: thirty minutes.
    static constexpr int retryDelaySeconds = 1800;

    // Starts no work and watches nothing.
    explicit RenamerCoordinator(const Services &services, QObject *parent = nullptr);
    ~RenamerCoordinator() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Removes rows with their results; the selection follows the rows that stay.
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    QList<BeforeAfterItem> beforeAfter() const;
    QList<RowResult> results() const;

    // --- bringing files in

    // Walks the dropped or chosen items for video files, then starts a batch with them.
    QCoro::Task<> importItems(QList<QUrl> urls);
    // Every video file under the items, each paired with the item it was found under, in item
    // order; each item's folder is granted access on the way.
    QCoro::Task<QList<FilePair>> expandToMediaFiles(QList<QUrl> urls);
    // Walks one item: the file itself, or every file at any depth of the folder, hidden ones and
    // hidden folders left out. `progress` is told the count of files found at every 25th file.
    // Blocks on the disk: runs off the main thread.
    static MediaWalk walkMedia(const QUrl &url, const QSet<QString> &extensions,
                               const std::function<void(int)> &progress);
    // Identifies the files that are not listed yet and adds a row for each answer as it comes;
    // applies them as the settings say.
    QCoro::Task<> processFiles(QList<FilePair> pairs);

    // The local files among dropped items, in drop order; anything else is passed over.
    static QList<QUrl> fileURLs(const QList<QUrl> &dropped);

    // --- single rows and the list

    // A row the download-folder watcher made for a file it handled; nothing happens when the
    // file is listed already. A completed row counts in the session summary.
    void addWatcherResult(RowResult answer, BeforeAfterItem item);
    // Empties the list, the selection and the session summary and stops a pending automatic
    // retry. Files and the rename history stay as they are.
    void clearAll();
    // Both keep the selection on the rows that stay; the second empties it.
    void removeItem(int index);
    void removeSelected();
    // The row's file as it is now named: its new place once known, else where it was found.
    void copyFileName(int index);
    void copyFilePath(int index);
    void copyOriginalName(int index);
    // Shows the renamed file once the row is completed, else the file as it was found.
    void revealInFinder(int index);
    // Opens the feedback form (the "ShowSendFeedback" notice, its text under "text") with what
    // the row's file was matched as, for the user to name the right match.
    void reportIncorrectMatch(int index);
    // Opens the re-match sheet for an identified row with at least two candidates.
    void showRematch(int index);
    // Identifies the row's file again as `match`, one of its candidates, and replaces the row
    // with the outcome; a failure keeps the row's earlier result. The row is followed by its id
    // while the engine works; a row removed meanwhile is left gone.
    QCoro::Task<> rematch(int index, TMDBSearchResult match);
    // The same for a title the user found by hand, with the name read as `parsedInfo`; works on
    // failed rows too.
    QCoro::Task<> manualMatch(int index, ParsedInfo parsedInfo, TMDBSearchResult match);

    // --- acting on rows

    // Renames the files of the selected ready rows, one after another, and records the moves as
    // one history batch. Empties the selection.
    QCoro::Task<> applySelected();
    // The row exists and waits to be applied.
    bool isReady(int index) const;
    // Hands a row whose audio misses the preferred language to the language check instead of
    // renaming it, and shows the outcome on the row. `item` is the row as the caller saw it.
    QCoro::Task<> resolveLanguageMismatch(BeforeAfterItem item, RowResult result, int index);
    // Looks for naming conflicts among the successful results.
    void refreshConflicts();

    // --- files the renaming service could not take

    // The failed rows, ascending, whose file failed because the AI service was down or
    // overloaded.
    QList<int> serviceUnavailableRowIndices() const;
    // Those of them, ascending, whose file the pending automatic retry will queue again.
    QList<int> rowsAwaitingAutoRetry() const;
    // Arms the automatic retry for the rows that failed for want of the service, starting the
    // countdown afresh; with no such row, a running countdown goes on untouched.
    void scheduleServiceUnavailableRetry();
    // Takes every row that failed for want of the service out of the list at once, armed or
    // not, and identifies its file again.
    QCoro::Task<> retryNow();
    // Stops a pending automatic retry; the rows keep their last text.
    void cancelRetry();

    // --- undo and redo

    // Moves the files of the last recorded batch back, once every folder involved is writable,
    // and sets their rows ready again.
    QCoro::Task<> undo();
    // The same for every recorded batch, newest first.
    QCoro::Task<> undoAll();
    // Moves the files of the last undone batch to their new places again.
    QCoro::Task<> redo();

    // --- folder access

    // Makes sure the program may write in `folder`, which need not exist yet: a stored folder
    // that covers it must pass a write test, else the user is asked to pick it. True when the
    // folder is usable; false when the user cancelled or picked a folder that does not hold it.
    QCoro::Task<bool> requestFolderAccess(QUrl folder);
    // Before an undo or a redo (`isRedo`) moves the records' files: asks for each folder they
    // leave or enter that no stored folder covers. False, once the user has been told, as soon
    // as one is refused. `action` is the command's label: "Undo", "Undo All" or "Redo".
    QCoro::Task<bool> ensureHistoryFolderAccess(QList<RenameRecord> records, bool isRedo,
                                                QString action);

    // The row offered for a re-match: the one selected row, identified with alternatives.
    std::optional<int> selectedRematchIndex() const;
    // The row offered for a manual match: the one selected row, failed for a reason a match
    // can mend.
    std::optional<ManualMatchInfo> selectedManualMatchInfo() const;

    // --- state the views observe

    bool processing() const { return m_processing; }
    bool isShowingFileImporter() const { return m_isShowingFileImporter; }
    void setIsShowingFileImporter(bool showing);
    bool isExpandingFolders() const { return m_isExpandingFolders; }
    int expandedFileCount() const { return m_expandedFileCount; }
    // Ascending.
    QList<int> selectedIndices() const;
    void setSelectedIndices(const QList<int> &indices);
    bool isDragTargeted() const { return m_isDragTargeted; }
    void setIsDragTargeted(bool targeted);
    // Invalid when none.
    QDateTime lastUserActionDate() const { return m_lastUserActionDate; }
    int sessionCompletedCount() const { return m_sessionCompletedCount; }
    int sessionTrashedCount() const { return m_sessionTrashedCount; }
    std::optional<RematchIndex> itemIndexToRematch() const { return m_itemIndexToRematch; }
    void setItemIndexToRematch(const std::optional<RematchIndex> &index);
    std::optional<ManualMatchInfo> itemIndexToManuallyMatch() const
    {
        return m_itemIndexToManuallyMatch;
    }
    void setItemIndexToManuallyMatch(const std::optional<ManualMatchInfo> &info);
    std::optional<MediaType> activeMediaTypeFilter() const { return m_activeMediaTypeFilter; }
    void setActiveMediaTypeFilter(const std::optional<MediaType> &filter);
    ConflictDetector &conflictDetector() { return m_conflictDetector; }
    bool isAwaitingRetry() const { return m_isAwaitingRetry; }
    // Seconds left before the automatic retry; 0 when none is pending.
    int retryCountdownSeconds() const { return m_retryCountdownSeconds; }

signals:
    void processingChanged();
    void isShowingFileImporterChanged();
    void isExpandingFoldersChanged();
    void expandedFileCountChanged();
    void selectedIndicesChanged();
    void isDragTargetedChanged();
    void lastUserActionDateChanged();
    void sessionCompletedCountChanged();
    void sessionTrashedCountChanged();
    void itemIndexToRematchChanged();
    void itemIndexToManuallyMatchChanged();
    void activeMediaTypeFilterChanged();
    void isAwaitingRetryChanged();
    void retryCountdownSecondsChanged();

private:
    struct Row
    {
        BeforeAfterItem item;
        RowResult result;
    };
    struct Batch;
    // What one apply run has done so far.
    struct ApplyRun
    {
        QList<RenameRecord> records;
        QSet<QUuid> completedRows;
        int successCount = 0;
        int failureCount = 0;
    };

    QCoro::Task<> takeBatchElement(std::shared_ptr<Batch> batch, RenamerBatchElement element);
    QCoro::Task<> finishBatch(std::shared_ptr<Batch> batch);
    QCoro::Task<> applyRow(std::shared_ptr<ApplyRun> run, QUuid rowId);
    QCoro::Task<> requestFolderAccessAndRetry(std::shared_ptr<ApplyRun> run, RenamerResult result,
                                              QUrl folder, QUuid rowId);
    QCoro::Task<> reportFilenamesAfterDelay(QList<QPair<QString, QString>> renamed);
    QCoro::Task<> applyRowAlone(QUuid rowId);
    QCoro::Task<> notify(QString body, RenamerNotices::Kind kind);
    QCoro::Task<> runAutoRetryCountdown(platform::CancellationToken token);
    // The folder check for the records, then the history's own move; nothing when the user
    // refused a folder or there was nothing to move.
    QCoro::Task<std::optional<HistoryStore::Outcome>> moveHistory(QList<RenameRecord> records,
                                                                  HistoryAction action);
    QCoro::Task<> finishUndo(QList<RenameRecord> moved, QList<UndoError> failures,
                             HistoryAction action, QString feature);
    QCoro::Task<> reportHistoryOutcome(QList<RenameRecord> moved, QList<UndoError> failures,
                                       HistoryAction action);

    // Awaits a re-match or manual match of `row` and writes its outcome into the row, found
    // again by its id; true when the correction gave a result.
    QCoro::Task<bool> settleCorrection(QCoro::Task<RenamerResult> correction, BeforeAfterItem row,
                                       QString successText, QString failurePrefix,
                                       std::optional<MediaType> failedKind);
    // The row a corrected match gives, in place of `row`.
    static BeforeAfterItem correctedRow(const BeforeAfterItem &row, const RenamerResult &result,
                                        const QString &message);
    static BeforeAfterItem uncorrectedRow(const BeforeAfterItem &row, const QString &message,
                                          std::optional<MediaType> mediaType);
    BeforeAfterItem failedRow(const RenamerBatchElement &element, const QUrl &scope,
                              bool trashed) const;
    BeforeAfterItem identifiedRow(const RenamerResult &result, MediaType kind) const;
    MediaType kindOf(const RenamerResult &result) const;
    bool trashShortFile(const RenamerBatchElement &element);

    // The row's current index; -1 once it is gone.
    int indexOf(const QUuid &rowId) const;
    void appendRow(Row row);
    // Removes the rows and renumbers the selection; no other follow-up.
    void eraseRows(int row, int count);
    // Removes each listed row; any order.
    void eraseRowsAt(QList<int> indices);
    // A countdown no row waits for any more has nothing to retry.
    void cancelRetryIfNothingAwaits();
    void setRowMessage(int index, const QString &message);
    void rowChanged(int index);
    void markApplied(const RenameRecord &record, const QUuid &rowId);
    void markFailed(std::exception_ptr error, const QUuid &rowId);

    void setProcessing(bool processing);
    void setIsExpandingFolders(bool expanding);
    void setExpandedFileCount(int count);
    void setLastUserActionDate(const QDateTime &date);
    void setSessionCompletedCount(int count);
    void setSessionTrashedCount(int count);
    void setIsAwaitingRetry(bool awaiting);
    void setRetryCountdownSeconds(int seconds);

    Services m_services;
    QList<Row> m_rows;
    ConflictDetector m_conflictDetector;

    bool m_processing = false;
    bool m_isShowingFileImporter = false;
    bool m_isExpandingFolders = false;
    int m_expandedFileCount = 0;
    QSet<int> m_selectedIndices;
    bool m_isDragTargeted = false;
    QDateTime m_lastUserActionDate;
    int m_sessionCompletedCount = 0;
    int m_sessionTrashedCount = 0;
    std::optional<RematchIndex> m_itemIndexToRematch;
    std::optional<ManualMatchInfo> m_itemIndexToManuallyMatch;
    std::optional<MediaType> m_activeMediaTypeFilter;

    // The files (beforeURL) the pending automatic retry queues again.
    QSet<QUrl> m_retryURLs;
    bool m_isAwaitingRetry = false;
    int m_retryCountdownSeconds = 0;
    // Set while a countdown runs, and left set once it has fired.
    std::optional<platform::CancellationSource> m_retryTask;
};

} // namespace kivora
