#include "renamer/coordinator/RenamerCoordinator.h"

#include "backend/AnalyticsManager.h"
#include "backend/OpenAIError.h"
#include "core/AppLogger.h"
#include "core/ProcessingNotices.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/PathCoverage.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "renamer/RenamerError.h"
#include "renamer/confirm/UserFacingErrorMessage.h"
#include "renamer/coordinator/AudioLanguageCheck.h"
#include "renamer/coordinator/FolderAccessPrompt.h"
#include "renamer/coordinator/MatchCorrectionSource.h"
#include "renamer/coordinator/RenameHistoryBatches.h"
#include "renamer/coordinator/RenamerBatchSource.h"
#include "renamer/coordinator/RenamerNotices.h"
#include "renamer/coordinator/RowDesktop.h"
#include "renamer/files/MediaFileKinds.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/history/HistoryStore.h"
#include "renamer/history/RenameRecord.h"
#include "renamer/history/StatisticsStore.h"
#include "renamer/processing/RenameProcessor.h"
#include "renamer/processing/RenameStatistics.h"
#include "renamer/shortcut/RequestItemSource.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr int kWalkProgressStep = 25;
constexpr std::chrono::seconds kFilenameReportDelay {2};

// Files are compared as their path reads without "." and ".." segments; links stay unresolved.
QString standardizedPath(const QUrl &url)
{
    return url.adjusted(QUrl::NormalizePathSegments).toString();
}

QUrl folderOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
}

const RenamerError *renamerErrorOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RenamerError &renamer) {
        // The exception object lives as long as `error` holds it.
        return &renamer;
    } catch (...) {
        return nullptr;
    }
}

bool isServiceUnavailableFailure(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const OpenAIError &ai) {
        return OpenAIError::isServiceUnavailable(ai);
    } catch (...) {
        return false;
    }
}

// The folder itself when it exists, else its nearest existing ancestor; the root at worst.
QUrl nearestExistingFolder(const QUrl &folder)
{
    QString path = QDir::cleanPath(folder.toLocalFile());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return QUrl::fromLocalFile(path);
}

// A real write rather than a look at the permission bits, so a read-only mount, a full disk or
// an ACL all count; the probe is gone again at once.
bool passesWriteTest(const QString &folder)
{
    QTemporaryFile probe(folder + u"/.kivora-write-test-XXXXXX"_s);
    return probe.open() && probe.write("k", 1) == 1 && probe.flush();
}

MatchInfo matchInfoOf(const TMDBSearchResult &result)
{
    return {result.id, result.title, result.year, result.kind};
}

QString labelOf(HistoryAction action)
{
    switch (action) {
    case HistoryAction::undo:
        return u"Undo"_s;
    case HistoryAction::undoAll:
        return u"Undo All"_s;
    case HistoryAction::redo:
        break;
    }
    return u"Redo"_s;
}

// "29m 59s", "1m 0s", "59s".
QString countdownText(int seconds)
{
    if (seconds < 60)
        return u"%1s"_s.arg(seconds);
    return u"%1m %2s"_s.arg(QString::number(seconds / 60), QString::number(seconds % 60));
}

FileOperations &defaultFileOperations()
{
    static FileOperations files;
    return files;
}

} // namespace

// One batch's context and counters, shared by the steps that read its stream.
struct RenamerCoordinator::Batch
{
    QHash<QUrl, QUrl> scopeByFile;
    int newCount = 0;
    std::chrono::nanoseconds startTime {};
    QList<QUuid> rowIds; // the rows this batch added, in order
    int processedCount = 0;
    int successCount = 0;
    int failureCount = 0;
    int movieCount = 0;
    int seriesCount = 0;
    int animeCount = 0;
};

RenamerCoordinator::RenamerCoordinator(const Services &services, QObject *parent)
    : QAbstractListModel(parent)
    , m_services(services)
{
    if (!m_services.analytics)
        m_services.analytics = &AnalyticsManager::shared();
    if (!m_services.files)
        m_services.files = &defaultFileOperations();
}

RenamerCoordinator::~RenamerCoordinator()
{
    // Lets a sleeping countdown end now rather than at its next second.
    if (m_retryTask)
        m_retryTask->cancel();
}

// --- the model

int RenamerCoordinator::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RenamerCoordinator::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BeforeAfterItem &item = m_rows.at(index.row()).item;
    switch (role) {
    case Qt::DisplayRole:
        return item.beforeURL.fileName();
    case idRole:
        return item.id;
    case beforeURLRole:
        return item.beforeURL;
    case scopeURLRole:
        return item.scopeURL;
    case afterURLRole:
        return item.afterURL ? QVariant(*item.afterURL) : QVariant();
    case outcomeRole:
        return json::rawValue(item.outcome);
    case messageRole:
        return item.message;
    case stateRole:
        return json::rawValue(item.state);
    case mediaTypeRole:
        return item.mediaType ? QVariant(json::rawValue(*item.mediaType)) : QVariant();
    case audioLanguagesRole:
        return item.audioLanguages;
    case languageMismatchRole:
        return item.languageMismatch;
    case remappingNoteRole:
        return item.remappingNote ? QVariant(*item.remappingNote) : QVariant();
    case retriesOnNextScanRole:
        return item.retriesOnNextScan ? QVariant(*item.retriesOnNextScan) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> RenamerCoordinator::roleNames() const
{
    return {{Qt::DisplayRole, "display"},
            {idRole, "id"},
            {beforeURLRole, "beforeURL"},
            {scopeURLRole, "scopeURL"},
            {afterURLRole, "afterURL"},
            {outcomeRole, "outcome"},
            {messageRole, "message"},
            {stateRole, "state"},
            {mediaTypeRole, "mediaType"},
            {audioLanguagesRole, "audioLanguages"},
            {languageMismatchRole, "languageMismatch"},
            {remappingNoteRole, "remappingNote"},
            {retriesOnNextScanRole, "retriesOnNextScan"}};
}

bool RenamerCoordinator::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rows.size())
        return false;
    eraseRows(row, count);
    cancelRetryIfNothingAwaits();
    return true;
}

void RenamerCoordinator::eraseRows(int row, int count)
{
    beginRemoveRows({}, row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    QSet<int> kept;
    for (const int index : std::as_const(m_selectedIndices)) {
        if (index < row)
            kept.insert(index);
        else if (index >= row + count)
            kept.insert(index - count);
    }
    if (kept != m_selectedIndices) {
        m_selectedIndices = kept;
        emit selectedIndicesChanged();
    }
}

void RenamerCoordinator::eraseRowsAt(QList<int> indices)
{
    // From the last row up, so the indices still to go keep naming their rows.
    std::sort(indices.begin(), indices.end(), std::greater<>());
    for (const int index : std::as_const(indices)) {
        if (index >= 0 && index < m_rows.size())
            eraseRows(index, 1);
    }
}

QList<BeforeAfterItem> RenamerCoordinator::beforeAfter() const
{
    QList<BeforeAfterItem> items;
    items.reserve(m_rows.size());
    for (const Row &row : m_rows)
        items.append(row.item);
    return items;
}

QList<RenamerCoordinator::RowResult> RenamerCoordinator::results() const
{
    QList<RowResult> results;
    results.reserve(m_rows.size());
    for (const Row &row : m_rows)
        results.append(row.result);
    return results;
}

int RenamerCoordinator::indexOf(const QUuid &rowId) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).item.id == rowId)
            return int(i);
    }
    return -1;
}

void RenamerCoordinator::appendRow(Row row)
{
    const int index = int(m_rows.size());
    beginInsertRows({}, index, index);
    m_rows.append(std::move(row));
    endInsertRows();
}

void RenamerCoordinator::rowChanged(int index)
{
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed);
}

void RenamerCoordinator::setRowMessage(int index, const QString &message)
{
    m_rows[index].item.message = message;
    rowChanged(index);
}

// --- single rows and the list

QList<QUrl> RenamerCoordinator::fileURLs(const QList<QUrl> &dropped)
{
    QList<QUrl> files;
    for (const QUrl &url : dropped) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

void RenamerCoordinator::addWatcherResult(RowResult answer, BeforeAfterItem item)
{
    const QString path = standardizedPath(item.beforeURL);
    for (const Row &row : std::as_const(m_rows)) {
        if (standardizedPath(row.item.beforeURL) == path)
            return;
    }
    const bool completed = item.state == ProcessingState::completed;
    appendRow(Row {std::move(item), std::move(answer)});
    if (completed) {
        setSessionCompletedCount(m_sessionCompletedCount + 1);
        setLastUserActionDate(m_services.clock->now());
    }
}

void RenamerCoordinator::clearAll()
{
    cancelRetry();
    beginResetModel();
    m_rows.clear();
    endResetModel();
    setSelectedIndices({});
    setLastUserActionDate({});
    setSessionCompletedCount(0);
    setSessionTrashedCount(0);
    m_conflictDetector.clear();
}

void RenamerCoordinator::removeItem(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    eraseRows(index, 1);
    cancelRetryIfNothingAwaits();
}

void RenamerCoordinator::removeSelected()
{
    eraseRowsAt(selectedIndices());
    setSelectedIndices({});
    cancelRetryIfNothingAwaits();
}

void RenamerCoordinator::copyFileName(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const BeforeAfterItem item = m_rows.at(index).item;
    m_services.desktop->copyText(item.afterURL.value_or(item.beforeURL).fileName());
}

void RenamerCoordinator::copyFilePath(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const BeforeAfterItem item = m_rows.at(index).item;
    m_services.desktop->copyText(item.afterURL.value_or(item.beforeURL).toLocalFile());
}

void RenamerCoordinator::copyOriginalName(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_services.desktop->copyText(m_rows.at(index).item.beforeURL.fileName());
}

void RenamerCoordinator::revealInFinder(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const BeforeAfterItem item = m_rows.at(index).item;
    m_services.desktop->revealFile(item.state == ProcessingState::completed && item.afterURL
                                       ? *item.afterURL
                                       : item.beforeURL);
}

void RenamerCoordinator::reportIncorrectMatch(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const BeforeAfterItem item = m_rows.at(index).item;
    const QString kind = item.mediaType ? json::rawValue(*item.mediaType) : u"unknown"_s;
    const QString text =
        u"Incorrect match\nOriginal filename: %1\nMatched as: %2\nMedia type: "
        u"%3\n\nThe correct match is: "_s.arg(
            item.beforeURL.fileName(), item.afterURL ? item.afterURL->fileName() : u"N/A"_s, kind);
    platform::NotificationCenter::shared().post(u"ShowSendFeedback"_s, {{u"text"_s, text}});
    const std::optional<QString> detail = kind;
    m_services.analytics->trackFeatureUsed(u"report_problem"_s, detail); // not waited for
}

void RenamerCoordinator::showRematch(int index)
{
    if (index < 0 || index >= m_rows.size() || !m_rows.at(index).result.succeeded())
        return;
    if (m_rows.at(index).result.result->alternativeResults.size() >= 2)
        setItemIndexToRematch(RematchIndex {index});
}

BeforeAfterItem RenamerCoordinator::correctedRow(const BeforeAfterItem &row,
                                                 const RenamerResult &result,
                                                 const QString &message)
{
    BeforeAfterItem item;
    item.id = row.id;
    item.beforeURL = result.originalURL;
    item.scopeURL = result.securityScopedURL;
    item.afterURL = result.newURL;
    item.outcome = BeforeAfterOutcome::renamed;
    item.message = message;
    item.state = ProcessingState::ready;
    item.mediaType = result.isAnime ? MediaType::anime : result.parsedInfo.mediaType;
    item.audioLanguages = result.audioLanguages;
    item.retriesOnNextScan = false;
    return item;
}

BeforeAfterItem RenamerCoordinator::uncorrectedRow(const BeforeAfterItem &row,
                                                   const QString &message,
                                                   std::optional<MediaType> mediaType)
{
    BeforeAfterItem item;
    item.id = row.id;
    item.beforeURL = row.beforeURL;
    item.scopeURL = row.scopeURL;
    item.outcome = BeforeAfterOutcome::failed;
    item.message = message;
    item.state = ProcessingState::ready;
    item.mediaType = mediaType;
    item.retriesOnNextScan = false;
    return item;
}

QCoro::Task<> RenamerCoordinator::rematch(int index, TMDBSearchResult match)
{
    const QPointer<RenamerCoordinator> self(this);
    if (index < 0 || index >= m_rows.size() || !m_rows.at(index).result.succeeded())
        co_return;
    const QUuid rowId = m_rows.at(index).item.id;
    const RenamerResult earlier = *m_rows.at(index).result.result;
    m_services.statisticsStore->recordRematch();
    const std::optional<QString> detail = match.title;
    co_await m_services.analytics->trackFeatureUsed(u"rematch"_s, detail);
    if (!self)
        co_return;
    // The corrections store the user's choice themselves, once the new result exists.
    const int before = indexOf(rowId);
    if (before < 0)
        co_return;
    const BeforeAfterItem row = m_rows.at(before).item;
    setProcessing(true);
    setItemIndexToRematch(std::nullopt);
    QCoro::Task<RenamerResult> correction = m_services.corrections->rematch(earlier, match);
    const QString success = u"Success (rematched)."_s;
    const QString failed = u"Rematch failed: "_s;
    const std::optional<MediaType> kind =
        earlier.isAnime ? MediaType::anime : earlier.parsedInfo.mediaType;
    const bool corrected =
        co_await settleCorrection(std::move(correction), row, success, failed, kind);
    Q_UNUSED(corrected);
}

QCoro::Task<> RenamerCoordinator::manualMatch(int index, ParsedInfo parsedInfo,
                                              TMDBSearchResult match)
{
    const QPointer<RenamerCoordinator> self(this);
    if (index < 0 || index >= m_rows.size())
        co_return;
    const QUuid rowId = m_rows.at(index).item.id;
    m_services.statisticsStore->recordManualSearch();
    const std::optional<QString> detail = parsedInfo.title;
    co_await m_services.analytics->trackFeatureUsed(u"manual_match"_s, detail);
    if (!self)
        co_return;
    const int before = indexOf(rowId);
    if (before < 0)
        co_return;
    const BeforeAfterItem row = m_rows.at(before).item;
    setProcessing(true);
    setItemIndexToManuallyMatch(std::nullopt);
    QCoro::Task<RenamerResult> correction =
        m_services.corrections->manualMatch(row.beforeURL, row.scopeURL, parsedInfo, match);
    const QString success = u"Success (manual match)."_s;
    const QString failed = u"Manual match failed: "_s;
    const bool corrected =
        co_await settleCorrection(std::move(correction), row, success, failed, std::nullopt);
    if (!self || !corrected)
        co_return;
    // Like a re-match, the choice is kept only once it gave a result.
    UserRematchRecord record;
    record.triggerTitle = parsedInfo.title;
    record.overrideMatch = matchInfoOf(match);
    m_services.settings->recordUserRematch(record);
}

QCoro::Task<bool> RenamerCoordinator::settleCorrection(QCoro::Task<RenamerResult> correction,
                                                       BeforeAfterItem row, QString successText,
                                                       QString failurePrefix,
                                                       std::optional<MediaType> failedKind)
{
    const QPointer<RenamerCoordinator> self(this);
    std::optional<RenamerResult> corrected;
    std::exception_ptr failure;
    try {
        const RenamerResult result = co_await std::move(correction);
        corrected = result;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return corrected.has_value();
    if (!corrected)
        AppLogger::shared().error(failurePrefix + describeRenamerFailure(failure));
    const int at = indexOf(row.id);
    if (at >= 0) {
        if (corrected) {
            m_rows[at].result = RowResult {corrected, {}};
            m_rows[at].item = correctedRow(row, *corrected, successText);
        } else {
            m_rows[at].item =
                uncorrectedRow(row, failurePrefix + userFacingErrorMessage(failure), failedKind);
        }
        rowChanged(at);
    }
    setProcessing(false);
    co_return corrected.has_value();
}

// --- bringing files in

QCoro::Task<> RenamerCoordinator::importItems(QList<QUrl> urls)
{
    const QPointer<RenamerCoordinator> self(this);
    setIsExpandingFolders(true);
    setExpandedFileCount(0);
    const QList<FilePair> pairs = co_await expandToMediaFiles(urls);
    if (!self)
        co_return;
    setIsExpandingFolders(false);
    co_await processFiles(pairs);
}

QCoro::Task<QList<FilePair>> RenamerCoordinator::expandToMediaFiles(QList<QUrl> urls)
{
    QList<FilePair> pairs;
    if (urls.isEmpty())
        co_return pairs;
    const QPointer<RenamerCoordinator> self(this);
    for (const QUrl &url : std::as_const(urls)) {
        const int before = int(pairs.size());
        const auto progress = [self, before](int found) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, before, found] {
                    if (self)
                        self->setExpandedFileCount(
                            std::max(self->m_expandedFileCount, before + found));
                },
                Qt::QueuedConnection);
        };
        auto walking = QtConcurrent::run([url, progress] {
            return walkMedia(url, MediaFileKinds::videoExtensions(), progress);
        });
        const MediaWalk walk = co_await walking;
        if (!self)
            co_return QList<FilePair>();
        if (walk.folderToBookmark)
            m_services.settings->grantFolderAccess(*walk.folderToBookmark);
        for (const QString &warning : walk.warnings)
            AppLogger::shared().warning(warning);
        for (const QUrl &file : walk.files)
            pairs.append(FilePair {file, url});
        setExpandedFileCount(int(pairs.size()));
    }
    co_return pairs;
}

MediaWalk RenamerCoordinator::walkMedia(const QUrl &url, const QSet<QString> &extensions,
                                        const std::function<void(int)> &progress)
{
    MediaWalk walk;
    const QString path = url.toLocalFile();
    const QFileInfo item(path);
    if (path.isEmpty() || !item.exists()) {
        walk.warnings.append(u"Could not access item at path: %1. Please verify permissions."_s.arg(
            path.isEmpty() ? url.toString() : path));
        return walk;
    }
    const bool isFolder = item.isDir();
    walk.folderToBookmark = isFolder ? url : folderOf(url);
    if (!isFolder) {
        if (extensions.contains(MediaFileKinds::extensionOf(path)))
            walk.files.append(url);
        return walk;
    }
    if (!item.isReadable() || !item.isExecutable()) {
        walk.warnings.append(u"Could not create file enumerator for folder: %1"_s.arg(path));
        return walk;
    }
    // Hidden files and folders are left out, and links to folders are not followed, so a walk
    // never leaves the dropped folder or goes round in circles.
    QList<QString> folders {path};
    while (!folders.isEmpty()) {
        const QDir folder(folders.takeFirst());
        const QFileInfoList entries =
            folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir()) {
                if (!entry.isSymLink())
                    folders.append(entry.filePath());
                continue;
            }
            if (!entry.isFile() || !extensions.contains(entry.suffix().toLower()))
                continue;
            walk.files.append(QUrl::fromLocalFile(entry.filePath()));
            if (walk.files.size() % kWalkProgressStep == 0 && progress)
                progress(int(walk.files.size()));
        }
    }
    return walk;
}

QCoro::Task<> RenamerCoordinator::processFiles(QList<FilePair> pairs)
{
    const QPointer<RenamerCoordinator> self(this);
    setLastUserActionDate({});
    setSessionCompletedCount(0);
    setSessionTrashedCount(0);
    if (pairs.isEmpty()) {
        AppLogger::shared().info(u"No media files found to process."_s);
        co_return;
    }

    QSet<QString> listed;
    for (const Row &row : std::as_const(m_rows))
        listed.insert(standardizedPath(row.item.beforeURL));
    QList<FilePair> kept;
    QSet<QString> taken;
    int alreadyListed = 0;
    for (const FilePair &pair : std::as_const(pairs)) {
        const QString path = standardizedPath(pair.fileURL);
        if (listed.contains(path)) {
            ++alreadyListed;
            continue;
        }
        // A file reached through two dropped items (a folder and a file inside it) is
        // identified once, under the item that reached it first.
        if (taken.contains(path))
            continue;
        taken.insert(path);
        kept.append(pair);
    }
    if (alreadyListed > 0) {
        const QString body = alreadyListed == 1
            ? u"1 file was already in the list and has been ignored."_s
            : u"%1 files were already in the list and have been ignored."_s.arg(alreadyListed);
        co_await notify(body, RenamerNotices::Kind::success);
        if (!self)
            co_return;
    }
    if (kept.isEmpty())
        co_return;

    AppLogger::shared().info(u"Starting processing of %1 media files."_s.arg(kept.size()));
    setProcessing(true);
    auto batch = std::make_shared<Batch>();
    batch->startTime = m_services.clock->monotonicNow();
    batch->newCount = int(kept.size());
    for (const FilePair &pair : std::as_const(kept))
        batch->scopeByFile.insert(pair.fileURL, pair.scopeURL);
    RenamerBatchStream stream = m_services.engine->processFiles(kept);

    while (true) {
        std::optional<RenamerBatchElement> element = co_await stream.next();
        if (!self)
            co_return;
        if (!element)
            break;
        co_await takeBatchElement(batch, std::move(*element));
        if (!self)
            co_return;
    }
    co_await finishBatch(batch);
}

// --- one answer of a batch

QCoro::Task<> RenamerCoordinator::takeBatchElement(std::shared_ptr<Batch> batch,
                                                   RenamerBatchElement element)
{
    const QPointer<RenamerCoordinator> self(this);
    const auto scope = batch->scopeByFile.constFind(element.fileURL);
    if (scope == batch->scopeByFile.cend())
        co_return;
    ++batch->processedCount;

    Row row;
    row.result = RowResult {element.result, element.error};
    if (!element.succeeded()) {
        ++batch->failureCount;
        m_services.statistics->recordRename(MediaType::movie, std::nullopt, 1, false);
        AppLogger::shared().warning(u"Could not rename '%1': %2"_s.arg(
            element.fileURL.fileName(), describeRenamerFailure(element.error)));
        const bool trashed = trashShortFile(element);
        row.item = failedRow(element, scope.value(), trashed);
    } else {
        ++batch->successCount;
        const MediaType kind = kindOf(*element.result);
        switch (kind) {
        case MediaType::movie:
            ++batch->movieCount;
            break;
        case MediaType::series:
            ++batch->seriesCount;
            break;
        case MediaType::anime:
            ++batch->animeCount;
            break;
        }
        row.item = identifiedRow(*element.result, kind);
    }
    const BeforeAfterItem item = row.item;
    const RowResult result = row.result;
    appendRow(std::move(row));
    batch->rowIds.append(item.id);

    co_await m_services.notices->processingProgress(batch->processedCount, batch->newCount);
    if (!self)
        co_return;
    // Read for every row, so a change of either setting applies from the next file on.
    if (!m_services.settings->autoApplyRenames()
        || m_services.settings->conflictPreferences().warnBeforeRenaming)
        co_return;
    const int index = indexOf(item.id);
    if (index < 0)
        co_return;
    if (item.languageMismatch)
        co_await resolveLanguageMismatch(item, result, index);
    else
        co_await applyRowAlone(item.id);
}

bool RenamerCoordinator::trashShortFile(const RenamerBatchElement &element)
{
    const RenamerError *renamer = renamerErrorOf(element.error);
    if (!renamer || renamer->errorCase() != RenamerError::Case::belowMinimumDuration
        || !m_services.settings->trashShortDurationFiles())
        return false;
    try {
        m_services.files->moveToTrash(element.fileURL.toLocalFile());
    } catch (const FileOperationError &failure) {
        AppLogger::shared().warning(
            u"Could not trash '%1': %2"_s.arg(element.fileURL.fileName(), failure.description()));
        return false;
    }
    AppLogger::shared().info(u"File trashed — below duration threshold"_s, u"RC.1"_s);
    return true;
}

BeforeAfterItem RenamerCoordinator::failedRow(const RenamerBatchElement &element, const QUrl &scope,
                                              bool trashed) const
{
    BeforeAfterItem item;
    item.beforeURL = element.fileURL;
    item.scopeURL = scope;
    item.outcome = BeforeAfterOutcome::failed;
    item.message = userFacingErrorMessage(element.error) + (trashed ? u" (trashed)"_s : QString());
    item.retriesOnNextScan = false;
    return item;
}

BeforeAfterItem RenamerCoordinator::identifiedRow(const RenamerResult &result, MediaType kind) const
{
    const std::optional<AudioLanguageCheck::Mismatch> mismatch =
        m_services.languages->languageMismatch(result);
    BeforeAfterItem item;
    item.beforeURL = result.originalURL;
    item.scopeURL = result.securityScopedURL;
    item.afterURL = result.newURL;
    item.outcome = BeforeAfterOutcome::renamed;
    item.languageMismatch = mismatch && !mismatch->allUndetermined;
    item.message = item.languageMismatch ? u"Audio language mismatch detected."_s : u"Success."_s;
    item.mediaType = kind;
    item.audioLanguages = result.audioLanguages;
    item.remappingNote = result.remappingNote;
    item.retriesOnNextScan = false;
    return item;
}

MediaType RenamerCoordinator::kindOf(const RenamerResult &result) const
{
    if (result.isAnime)
        return MediaType::anime;
    // A title the household requested as anime is filed as anime whatever the name suggested.
    const QList<WatchlistItem> requested = m_services.requestItems->requestItems();
    const auto item = std::find_if(requested.cbegin(), requested.cend(),
                                   [&result](const WatchlistItem &candidate) {
                                       return candidate.tmdbId == result.chosenMatch.id;
                                   });
    if (item != requested.cend() && item->mediaType == MediaType::anime)
        return MediaType::anime;
    return result.parsedInfo.mediaType;
}

// --- the end of a batch

QCoro::Task<> RenamerCoordinator::finishBatch(std::shared_ptr<Batch> batch)
{
    const QPointer<RenamerCoordinator> self(this);
    refreshConflicts();

    if (m_services.settings->autoApplyRenames()
        && m_services.settings->conflictPreferences().warnBeforeRenaming) {
        if (m_conflictDetector.hasConflicts())
            AppLogger::shared().warning(
                u"Detected %1 naming conflicts affecting %2 files — skipping auto-apply for "
                u"conflicting items."_s.arg(
                    QString::number(m_conflictDetector.conflicts().size()),
                    QString::number(m_conflictDetector.totalConflictingFiles())));
        QSet<QUrl> conflictingFiles;
        for (const ConflictGroup &group : m_conflictDetector.conflicts())
            for (const ConflictingFile &file : group.files)
                conflictingFiles.insert(file.url);

        // The rows as they stood before the first apply; each is found again by its id.
        QList<BeforeAfterItem> snapshot;
        for (const QUuid &id : std::as_const(batch->rowIds)) {
            const int index = indexOf(id);
            if (index >= 0)
                snapshot.append(m_rows.at(index).item);
        }
        for (const BeforeAfterItem &item : std::as_const(snapshot)) {
            const int index = indexOf(item.id);
            if (index < 0)
                continue;
            if (item.languageMismatch) {
                const RowResult live = m_rows.at(index).result;
                co_await resolveLanguageMismatch(item, live, index);
            } else if (item.outcome == BeforeAfterOutcome::renamed && item.afterURL
                       && !conflictingFiles.contains(item.beforeURL)) {
                co_await applyRowAlone(item.id);
            }
            if (!self)
                co_return;
        }
    }

    QList<QPair<QString, QString>> renamed;
    for (const QUuid &id : std::as_const(batch->rowIds)) {
        const int index = indexOf(id);
        if (index < 0 || !m_rows.at(index).result.succeeded())
            continue;
        const RenamerResult &result = *m_rows.at(index).result.result;
        renamed.append({result.originalURL.fileName(), result.newURL.fileName()});
    }
    if (!renamed.isEmpty())
        reportFilenamesAfterDelay(renamed); // not awaited: its failure is its own

    setProcessing(false);
    const double duration =
        std::chrono::duration<double>(m_services.clock->monotonicNow() - batch->startTime).count();
    co_await m_services.analytics->trackRenameSession(
        batch->newCount, batch->successCount, batch->failureCount, batch->movieCount,
        batch->seriesCount, batch->animeCount, duration, m_services.settings->autoApplyRenames());
    if (!self)
        co_return;
    const ProcessingResultMessage message =
        processingResultMessage(batch->successCount, batch->failureCount);
    const std::optional<QString> category = u"PROCESSING_COMPLETE"_s;
    co_await m_services.notices->sendNotification(
        message.body,
        batch->successCount == 0 ? RenamerNotices::Kind::failure : RenamerNotices::Kind::success,
        category, true);
    if (!self)
        co_return;
    if (batch->failureCount > 0)
        scheduleServiceUnavailableRetry();
}

QCoro::Task<> RenamerCoordinator::reportFilenamesAfterDelay(QList<QPair<QString, QString>> renamed)
{
    const QPointer<AnalyticsManager> analytics(m_services.analytics);
    const bool waited = co_await m_services.clock->sleep(kFilenameReportDelay);
    if (!waited || !analytics)
        co_return;
    co_await analytics->reportFilenames(renamed);
}

void RenamerCoordinator::refreshConflicts()
{
    QList<RenamerResult> identified;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.result.succeeded())
            identified.append(*row.result.result);
    }
    m_conflictDetector.detectConflicts(identified);
}

// --- files the renaming service could not take

QList<int> RenamerCoordinator::serviceUnavailableRowIndices() const
{
    QList<int> indices;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        if (row.item.outcome == BeforeAfterOutcome::failed && !row.result.succeeded()
            && isServiceUnavailableFailure(row.result.error))
            indices.append(int(i));
    }
    return indices;
}

QList<int> RenamerCoordinator::rowsAwaitingAutoRetry() const
{
    QList<int> indices = serviceUnavailableRowIndices();
    indices.removeIf(
        [this](int index) { return !m_retryURLs.contains(m_rows.at(index).item.beforeURL); });
    return indices;
}

void RenamerCoordinator::scheduleServiceUnavailableRetry()
{
    const QList<int> indices = serviceUnavailableRowIndices();
    if (indices.isEmpty())
        return;
    cancelRetry();
    for (const int index : indices)
        m_retryURLs.insert(m_rows.at(index).item.beforeURL);
    setIsAwaitingRetry(true);
    setRetryCountdownSeconds(retryDelaySeconds);
    for (const int index : indices)
        setRowMessage(index, u"Renaming service unavailable — retrying automatically"_s);
    m_retryTask.emplace();
    runAutoRetryCountdown(m_retryTask->token()); // runs on by itself, holding us weakly
}

QCoro::Task<> RenamerCoordinator::runAutoRetryCountdown(platform::CancellationToken token)
{
    const QPointer<RenamerCoordinator> self(this);
    while (m_retryCountdownSeconds > 0) {
        const bool slept = co_await m_services.clock->sleep(std::chrono::seconds(1), token);
        Q_UNUSED(slept); // a cut-short sleep is judged by the token alone
        if (!self || token.isCancelled())
            co_return;
        setRetryCountdownSeconds(m_retryCountdownSeconds - 1);
        const QString message = u"Renaming service unavailable — retrying in %1"_s.arg(
            countdownText(m_retryCountdownSeconds));
        for (const int index : rowsAwaitingAutoRetry())
            setRowMessage(index, message);
    }
    if (token.isCancelled())
        co_return;

    setIsAwaitingRetry(false);
    const QList<int> waiting = rowsAwaitingAutoRetry();
    m_retryURLs.clear();
    QList<FilePair> pairs;
    for (auto index = waiting.crbegin(); index != waiting.crend(); ++index)
        pairs.append(FilePair {m_rows.at(*index).item.beforeURL, m_rows.at(*index).item.scopeURL});
    eraseRowsAt(waiting);
    setSelectedIndices({});
    if (pairs.isEmpty())
        co_return;
    AppLogger::shared().info(
        u"Auto-retrying %1 file(s) after service unavailability."_s.arg(pairs.size()));
    co_await processFiles(pairs);
}

QCoro::Task<> RenamerCoordinator::retryNow()
{
    const QList<int> indices = serviceUnavailableRowIndices();
    if (indices.isEmpty())
        co_return;
    QList<FilePair> pairs;
    for (const int index : indices)
        pairs.append(FilePair {m_rows.at(index).item.beforeURL, m_rows.at(index).item.scopeURL});
    eraseRowsAt(indices);
    setSelectedIndices({});
    cancelRetryIfNothingAwaits();
    AppLogger::shared().info(u"User-initiated retry of %1 file(s)."_s.arg(pairs.size()));
    co_await processFiles(pairs);
}

void RenamerCoordinator::cancelRetry()
{
    if (m_retryTask) {
        m_retryTask->cancel();
        m_retryTask.reset();
    }
    m_retryURLs.clear();
    setIsAwaitingRetry(false);
    setRetryCountdownSeconds(0);
}

void RenamerCoordinator::cancelRetryIfNothingAwaits()
{
    if (m_retryTask && rowsAwaitingAutoRetry().isEmpty())
        cancelRetry();
}

// --- undo and redo

QCoro::Task<> RenamerCoordinator::undo()
{
    const QPointer<RenamerCoordinator> self(this);
    const QList<QList<RenameRecord>> &applied = m_services.historyStore->records();
    const QList<RenameRecord> batch = applied.isEmpty() ? QList<RenameRecord>() : applied.last();
    const std::optional<HistoryStore::Outcome> outcome =
        co_await moveHistory(batch, HistoryAction::undo);
    if (!self || !outcome)
        co_return;
    co_await finishUndo(outcome->first, outcome->second, HistoryAction::undo, u"undo"_s);
}

QCoro::Task<> RenamerCoordinator::undoAll()
{
    const QPointer<RenamerCoordinator> self(this);
    QList<RenameRecord> records;
    for (const QList<RenameRecord> &batch : m_services.historyStore->records())
        records.append(batch);
    const std::optional<HistoryStore::Outcome> outcome =
        co_await moveHistory(records, HistoryAction::undoAll);
    if (!self || !outcome)
        co_return;
    co_await finishUndo(outcome->first, outcome->second, HistoryAction::undoAll, u"undo_all"_s);
}

QCoro::Task<std::optional<HistoryStore::Outcome>>
RenamerCoordinator::moveHistory(QList<RenameRecord> records, HistoryAction action)
{
    const QPointer<RenamerCoordinator> self(this);
    HistoryStore *store = m_services.historyStore;
    const bool isRedo = action == HistoryAction::redo;
    const bool allowed = co_await ensureHistoryFolderAccess(records, isRedo, labelOf(action));
    if (!self || !allowed)
        co_return std::nullopt;
    // Read afresh: another command may have changed the history while the user was asked.
    std::optional<HistoryStore::Outcome> outcome;
    if (action == HistoryAction::undo)
        outcome = co_await store->undoLast();
    else if (isRedo)
        outcome = co_await store->redo();
    else
        outcome = co_await store->undoAll();
    if (!self)
        co_return std::nullopt;
    if (!outcome)
        AppLogger::shared().warning(isRedo ? u"No history to redo."_s : u"No history to undo."_s);
    co_return outcome;
}

QCoro::Task<> RenamerCoordinator::finishUndo(QList<RenameRecord> moved, QList<UndoError> failures,
                                             HistoryAction action, QString feature)
{
    const QPointer<RenamerCoordinator> self(this);
    if (!moved.isEmpty()) {
        setLastUserActionDate({});
        setSessionCompletedCount(0);
        setSessionTrashedCount(0);
        // Only the first row showing exactly this move: a second listing of the same file keeps
        // its state.
        for (const RenameRecord &record : std::as_const(moved)) {
            for (qsizetype i = 0; i < m_rows.size(); ++i) {
                BeforeAfterItem &item = m_rows[i].item;
                if (item.beforeURL != record.originalURL || item.afterURL != record.newURL)
                    continue;
                item.state = ProcessingState::ready;
                rowChanged(int(i));
                break;
            }
        }
        const std::optional<QString> detail = u"%1 files"_s.arg(moved.size());
        co_await m_services.analytics->trackFeatureUsed(feature, detail);
        if (!self)
            co_return;
    }
    co_await reportHistoryOutcome(moved, failures, action);
}

QCoro::Task<> RenamerCoordinator::redo()
{
    const QPointer<RenamerCoordinator> self(this);
    const QList<QList<RenameRecord>> &undone = m_services.historyStore->undoneRecords();
    const QList<RenameRecord> batch = undone.isEmpty() ? QList<RenameRecord>() : undone.last();
    const std::optional<HistoryStore::Outcome> outcome =
        co_await moveHistory(batch, HistoryAction::redo);
    if (!self || !outcome)
        co_return;
    const QList<RenameRecord> &moved = outcome->first;
    if (!moved.isEmpty()) {
        setLastUserActionDate(m_services.clock->now());
        setSessionCompletedCount(m_sessionCompletedCount + int(moved.size()));
        // The file's first row, whatever it shows now: the file is back at the recorded place.
        for (const RenameRecord &record : moved) {
            for (qsizetype i = 0; i < m_rows.size(); ++i) {
                BeforeAfterItem &item = m_rows[i].item;
                if (item.beforeURL != record.originalURL)
                    continue;
                item.state = ProcessingState::completed;
                item.afterURL = record.newURL;
                rowChanged(int(i));
                break;
            }
        }
        const std::optional<QString> detail = u"%1 files"_s.arg(moved.size());
        co_await m_services.analytics->trackFeatureUsed(u"redo"_s, detail);
        if (!self)
            co_return;
    }
    co_await reportHistoryOutcome(outcome->first, outcome->second, HistoryAction::redo);
}

QCoro::Task<> RenamerCoordinator::reportHistoryOutcome(QList<RenameRecord> moved,
                                                       QList<UndoError> failures,
                                                       HistoryAction action)
{
    const UndoSettlement::Summary summary = UndoSettlement::summary(action, moved, failures);
    for (const UndoError &failure : std::as_const(failures))
        AppLogger::shared().error(
            u"%1 could not move one file: %2"_s.arg(labelOf(action), failure.description));
    const QString line = u"%1: %2"_s.arg(summary.title, summary.message);
    if (summary.hasFailures)
        AppLogger::shared().error(line);
    else
        AppLogger::shared().info(line);
    co_await notify(summary.message,
                    summary.hasFailures ? RenamerNotices::Kind::failure
                                        : RenamerNotices::Kind::success);
}

// --- folder access

QCoro::Task<bool> RenamerCoordinator::requestFolderAccess(QUrl folder)
{
    const QPointer<RenamerCoordinator> self(this);
    KivoSettingsStore &settings = *m_services.settings;
    const QUrl existing = nearestExistingFolder(folder);
    const QString existingPath = existing.toLocalFile();
    if (settings.accessCoveringFolder(existing, true)) {
        AppLogger::shared().info(
            u"Found existing bookmark for %1. Verifying write access..."_s.arg(existingPath));
        if (settings.accessCoveringFolder(existing, false)) {
            const bool writable = passesWriteTest(existingPath);
            settings.stopAccessingCoveringFolder(existing);
            if (writable) {
                AppLogger::shared().info(u"Verified write access to %1"_s.arg(existingPath));
                co_return true;
            }
            AppLogger::shared().warning(
                u"Bookmark exists but write test failed for %1. Removing stale bookmark and "
                u"requesting new access."_s.arg(existingPath));
        } else {
            AppLogger::shared().warning(
                u"Failed to start accessing security-scoped resource for %1. Removing invalid "
                u"bookmark and requesting new access."_s.arg(existingPath));
        }
        settings.revokeGrantedFolders(existing);
    }

    const QString requestedPath = folder.toLocalFile();
    AppLogger::shared().info(u"Requesting user permission for directory: %1"_s.arg(requestedPath));
    FolderAccessPrompt::Request request;
    request.requestedFolder = folder;
    request.message = u"This app needs permission to access this folder. Please select the folder "
                      u"'%1' or its parent folder to grant access."_s.arg(folder.fileName());
    request.prompt = u"Grant Access"_s;
    request.startingDirectory = existing;
    const std::optional<QUrl> picked = co_await m_services.folderAccess->pickFolder(request);
    if (!self)
        co_return false;
    if (!picked || picked->isEmpty()) {
        AppLogger::shared().warning(
            u"User cancelled permission request for %1"_s.arg(requestedPath));
        co_return false;
    }
    // A folder beside the one asked for would be stored as a grant that helps nothing, and the
    // caller would take it for access.
    if (!isPath(requestedPath, *picked)) {
        AppLogger::shared().warning(
            u"Selected folder '%1' does not contain the requested directory '%2'"_s.arg(
                QDir::cleanPath(picked->toLocalFile()), QDir::cleanPath(requestedPath)));
        co_return false;
    }
    AppLogger::shared().info(u"User granted access to %1"_s.arg(picked->toLocalFile()));
    settings.grantFolderAccess(*picked);
    co_return true;
}

QCoro::Task<bool> RenamerCoordinator::ensureHistoryFolderAccess(QList<RenameRecord> records,
                                                                bool isRedo, QString action)
{
    struct Visit
    {
        QString label;
        QUrl folder;
    };
    const QPointer<RenamerCoordinator> self(this);
    for (const RenameRecord &record : std::as_const(records)) {
        const QList<Visit> visits {
            {u"source"_s, folderOf(isRedo ? record.originalURL : record.newURL)},
            {u"destination"_s, folderOf(isRedo ? record.newURL : record.originalURL)}};
        for (const Visit &visit : visits) {
            if (m_services.settings->accessCoveringFolder(visit.folder, true))
                continue;
            AppLogger::shared().warning(u"Missing access to %1 directory for %2: %3"_s.arg(
                visit.label, isRedo ? u"redo"_s : u"undo"_s, visit.folder.toLocalFile()));
            const bool granted = co_await requestFolderAccess(visit.folder);
            if (!self)
                co_return false;
            if (granted)
                continue;
            AppLogger::shared().error(u"User denied access to %1. Cannot %2."_s.arg(
                visit.folder.toLocalFile(), action.toLower()));
            const QString body = u"Permission denied for %1"_s.arg(visit.folder.fileName());
            co_await notify(body, RenamerNotices::Kind::failure);
            co_return false;
        }
    }
    co_return true;
}

// --- applying renames

QCoro::Task<> RenamerCoordinator::applyRowAlone(QUuid rowId)
{
    const int index = indexOf(rowId);
    if (index < 0)
        co_return;
    setSelectedIndices({index});
    co_await applySelected();
}

QCoro::Task<> RenamerCoordinator::applySelected()
{
    const QPointer<RenamerCoordinator> self(this);
    if (m_selectedIndices.isEmpty())
        co_return;
    auto run = std::make_shared<ApplyRun>();

    // The selected ready rows, pinned by id in ascending row order.
    QList<int> candidates = selectedIndices();
    QList<QUuid> rowIds;
    for (const int index : std::as_const(candidates)) {
        if (isReady(index))
            rowIds.append(m_rows.at(index).item.id);
    }
    for (const QUuid &rowId : std::as_const(rowIds)) {
        co_await applyRow(run, rowId);
        if (!self)
            co_return;
    }

    if (!run->records.isEmpty())
        m_services.history->addRecords(run->records);
    if (run->successCount > 0) {
        setSessionCompletedCount(m_sessionCompletedCount + run->successCount);
        setLastUserActionDate(m_services.clock->now());
    }
    for (const QUuid &rowId : std::as_const(run->completedRows)) {
        const int index = indexOf(rowId);
        if (index < 0)
            continue;
        m_rows[index].item.state = ProcessingState::completed;
        rowChanged(index);
    }
    setSelectedIndices({});

    if (run->successCount > 0) {
        co_await m_services.analytics->trackRenamesApplied(run->successCount);
        if (!self)
            co_return;
        const std::optional<QString> detail = u"%1 files"_s.arg(run->successCount);
        co_await m_services.analytics->trackFeatureUsed(u"apply_rename"_s, detail);
        if (!self)
            co_return;
        const QString body = run->failureCount > 0
            ? u"Renamed %1 file(s), but %2 failed."_s.arg(QString::number(run->successCount),
                                                          QString::number(run->failureCount))
            : u"Successfully renamed %1 file(s)."_s.arg(run->successCount);
        co_await notify(body,
                        run->failureCount > 0 ? RenamerNotices::Kind::failure
                                              : RenamerNotices::Kind::success);
    } else if (run->failureCount > 0) {
        co_await notify(
            u"Failed to rename %1 file(s). Check logs for details."_s.arg(run->failureCount),
            RenamerNotices::Kind::failure);
    }
}

bool RenamerCoordinator::isReady(int index) const
{
    return index >= 0 && index < m_rows.size()
        && m_rows.at(index).item.state == ProcessingState::ready;
}

QCoro::Task<> RenamerCoordinator::notify(QString body, RenamerNotices::Kind kind)
{
    // Notices about the list itself stay silent and offer no actions.
    const std::optional<QString> noCategory;
    co_await m_services.notices->sendNotification(body, kind, noCategory, false);
}

QCoro::Task<> RenamerCoordinator::applyRow(std::shared_ptr<ApplyRun> run, QUuid rowId)
{
    const QPointer<RenamerCoordinator> self(this);
    const int index = indexOf(rowId);
    if (index < 0 || !m_rows.at(index).result.succeeded())
        co_return;
    const RenamerResult result = *m_rows.at(index).result.result;
    if (result.originalURL == result.newURL)
        co_return;

    std::exception_ptr failure;
    try {
        const RenameRecord record =
            co_await m_services.processor->process(result, RenameSource::manual);
        if (!self)
            co_return;
        markApplied(record, rowId);
        run->records.append(record);
        run->completedRows.insert(rowId);
        ++run->successCount;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    const RenamerError *renamer = renamerErrorOf(failure);
    if (renamer && renamer->errorCase() == RenamerError::Case::securityScopeError) {
        const QUrl folder = folderOf(renamer->permission().contains(u"read"_s) ? result.originalURL
                                                                               : result.newURL);
        AppLogger::shared().warning(
            u"Security scope error (%1) for %2. Requesting access to %3."_s.arg(
                renamer->permission(), renamer->url().fileName(), folder.toLocalFile()));
        co_await requestFolderAccessAndRetry(run, result, folder, rowId);
        co_return;
    }
    AppLogger::shared().error(u"Failed to apply rename for %1: %2."_s.arg(
        result.originalURL.fileName(), describeRenamerFailure(failure)));
    markFailed(failure, rowId);
    ++run->failureCount;
}

QCoro::Task<> RenamerCoordinator::requestFolderAccessAndRetry(std::shared_ptr<ApplyRun> run,
                                                              RenamerResult result, QUrl folder,
                                                              QUuid rowId)
{
    const QPointer<RenamerCoordinator> self(this);
    const bool granted = co_await requestFolderAccess(folder);
    if (!self)
        co_return;
    if (!granted) {
        AppLogger::shared().error(
            u"User did not grant access for %1. Skipping rename."_s.arg(folder.toLocalFile()));
        markFailed(std::make_exception_ptr(RenamerError::permissionRequired(folder)), rowId);
        ++run->failureCount;
        co_return;
    }
    AppLogger::shared().info(
        u"Access granted. Retrying rename for %1."_s.arg(result.originalURL.fileName()));
    // The folder may not exist yet (a season folder still to be made): access is held on the
    // nearest one that does, for as long as the attempt runs.
    KivoSettingsStore *settings = m_services.settings;
    const QUrl reachable = nearestExistingFolder(folder);
    const bool accessing = settings->accessCoveringFolder(reachable, false);
    std::optional<RenameRecord> record;
    std::exception_ptr failure;
    try {
        const RenameRecord done =
            co_await m_services.processor->process(result, RenameSource::manual);
        record = done;
    } catch (...) {
        failure = std::current_exception();
    }
    if (accessing)
        settings->stopAccessingCoveringFolder(reachable);
    if (!self)
        co_return;
    if (record) {
        markApplied(*record, rowId);
        run->records.append(*record);
        run->completedRows.insert(rowId);
        ++run->successCount;
        co_return;
    }
    AppLogger::shared().error(u"Rename failed on retry for %1: %2."_s.arg(
        result.originalURL.fileName(), describeRenamerFailure(failure)));
    markFailed(failure, rowId);
    ++run->failureCount;
}

void RenamerCoordinator::markApplied(const RenameRecord &record, const QUuid &rowId)
{
    const int index = indexOf(rowId);
    if (index < 0 || !m_rows.at(index).result.succeeded())
        return;
    Row &row = m_rows[index];
    row.item.afterURL = record.newURL;
    row.result.result->newURL = record.newURL;
    rowChanged(index);
}

void RenamerCoordinator::markFailed(std::exception_ptr error, const QUuid &rowId)
{
    const int index = indexOf(rowId);
    if (index < 0)
        return;
    Row &row = m_rows[index];
    row.item.outcome = BeforeAfterOutcome::failed;
    row.item.afterURL.reset();
    row.item.message = describeRenamerFailure(error);
    row.result = RowResult {std::nullopt, error};
    rowChanged(index);
}

QCoro::Task<> RenamerCoordinator::resolveLanguageMismatch(BeforeAfterItem item, RowResult result,
                                                          int index)
{
    Q_UNUSED(index); // the row is found again by its id once the check is done
    if (!result.succeeded())
        co_return;
    const std::optional<AudioLanguageCheck::Mismatch> mismatch =
        m_services.languages->languageMismatch(*result.result);
    if (!mismatch)
        co_return;
    const QPointer<RenamerCoordinator> self(this);
    const AudioLanguageCheck::Outcome outcome =
        co_await m_services.languages->handleLanguageMismatch(*mismatch, *result.result,
                                                              item.beforeURL);
    if (!self)
        co_return;
    const int live = indexOf(item.id);
    if (live < 0)
        co_return;
    const bool removed = outcome.kind == AudioLanguageCheck::Outcome::Kind::removed;
    BeforeAfterItem replacement = item;
    replacement.id = QUuid::createUuid();
    replacement.message = outcome.message;
    replacement.state = removed ? ProcessingState::completed : item.state;
    replacement.languageMismatch = true;
    replacement.remappingNote.reset();
    replacement.retriesOnNextScan = false;
    m_rows[live].item = replacement;
    rowChanged(live);
    if (removed)
        setSessionTrashedCount(m_sessionTrashedCount + 1);
}

// --- selection-derived values

std::optional<int> RenamerCoordinator::selectedRematchIndex() const
{
    if (m_selectedIndices.size() != 1)
        return std::nullopt;
    const int index = *m_selectedIndices.cbegin();
    if (index < 0 || index >= m_rows.size())
        return std::nullopt;
    const Row &row = m_rows.at(index);
    if (!row.result.succeeded() || row.item.state != ProcessingState::ready
        || row.result.result->alternativeResults.size() < 2)
        return std::nullopt;
    return index;
}

std::optional<ManualMatchInfo> RenamerCoordinator::selectedManualMatchInfo() const
{
    if (m_selectedIndices.size() != 1)
        return std::nullopt;
    const int index = *m_selectedIndices.cbegin();
    if (index < 0 || index >= m_rows.size())
        return std::nullopt;
    const Row &row = m_rows.at(index);
    if (row.result.succeeded() || row.item.state != ProcessingState::ready)
        return std::nullopt;
    if (const RenamerError *renamer = renamerErrorOf(row.result.error)) {
        switch (renamer->errorCase()) {
        case RenamerError::Case::tmdbLookupFailed:
        case RenamerError::Case::matchVerificationFailed:
            return ManualMatchInfo {index, renamer->parsed()};
        case RenamerError::Case::securityScopeError:
        case RenamerError::Case::permissionRequired:
            return std::nullopt;
        default:
            break;
        }
    }
    // Nothing better is known than the file name itself.
    ParsedInfo guess;
    guess.title = QFileInfo(row.item.beforeURL.fileName()).completeBaseName();
    guess.title.replace(u'.', u' ').replace(u'_', u' ');
    guess.mediaType = MediaType::movie;
    return ManualMatchInfo {index, guess};
}

// --- state setters

namespace {

// Stores `value` when it differs from `member`; true when it did, so the caller announces it.
template <typename T>
bool assignChanged(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

void RenamerCoordinator::setProcessing(bool processing)
{
    if (assignChanged(m_processing, processing))
        emit processingChanged();
}

void RenamerCoordinator::setIsShowingFileImporter(bool showing)
{
    if (assignChanged(m_isShowingFileImporter, showing))
        emit isShowingFileImporterChanged();
}

void RenamerCoordinator::setIsExpandingFolders(bool expanding)
{
    if (assignChanged(m_isExpandingFolders, expanding))
        emit isExpandingFoldersChanged();
}

void RenamerCoordinator::setExpandedFileCount(int count)
{
    if (assignChanged(m_expandedFileCount, count))
        emit expandedFileCountChanged();
}

QList<int> RenamerCoordinator::selectedIndices() const
{
    QList<int> indices(m_selectedIndices.cbegin(), m_selectedIndices.cend());
    std::sort(indices.begin(), indices.end());
    return indices;
}

void RenamerCoordinator::setSelectedIndices(const QList<int> &indices)
{
    if (assignChanged(m_selectedIndices, QSet<int>(indices.cbegin(), indices.cend())))
        emit selectedIndicesChanged();
}

void RenamerCoordinator::setIsDragTargeted(bool targeted)
{
    if (assignChanged(m_isDragTargeted, targeted))
        emit isDragTargetedChanged();
}

void RenamerCoordinator::setLastUserActionDate(const QDateTime &date)
{
    if (m_lastUserActionDate == date && m_lastUserActionDate.isValid() == date.isValid())
        return;
    m_lastUserActionDate = date;
    emit lastUserActionDateChanged();
}

void RenamerCoordinator::setSessionCompletedCount(int count)
{
    if (assignChanged(m_sessionCompletedCount, count))
        emit sessionCompletedCountChanged();
}

void RenamerCoordinator::setSessionTrashedCount(int count)
{
    if (assignChanged(m_sessionTrashedCount, count))
        emit sessionTrashedCountChanged();
}

void RenamerCoordinator::setIsAwaitingRetry(bool awaiting)
{
    if (assignChanged(m_isAwaitingRetry, awaiting))
        emit isAwaitingRetryChanged();
}

void RenamerCoordinator::setRetryCountdownSeconds(int seconds)
{
    if (assignChanged(m_retryCountdownSeconds, seconds))
        emit retryCountdownSecondsChanged();
}

void RenamerCoordinator::setItemIndexToRematch(const std::optional<RematchIndex> &index)
{
    if (assignChanged(m_itemIndexToRematch, index))
        emit itemIndexToRematchChanged();
}

void RenamerCoordinator::setItemIndexToManuallyMatch(const std::optional<ManualMatchInfo> &info)
{
    if (assignChanged(m_itemIndexToManuallyMatch, info))
        emit itemIndexToManuallyMatchChanged();
}

void RenamerCoordinator::setActiveMediaTypeFilter(const std::optional<MediaType> &filter)
{
    if (assignChanged(m_activeMediaTypeFilter, filter))
        emit activeMediaTypeFilterChanged();
}

} // namespace kivora
