#include "backend/AnalyticsManager.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "renamer/RenamerError.h"
#include "renamer/confirm/UserFacingErrorMessage.h"
#include "renamer/coordinator/RenameHistoryBatches.h"
#include "renamer/coordinator/RenamerBatchSource.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/history/RenameRecord.h"
#include "renamer/processing/LanguageMismatch.h"
#include "renamer/processing/PipelineEvents.h"
#include "renamer/processing/ProcessedSources.h"
#include "renamer/processing/RenameProcessor.h"
#include "renamer/shortcut/RequestItemSource.h"
#include "watcher/WatcherNotices.h"
#include "watcher/WatcherPaths.h"
#include "watcher/WatcherResults.h"
#include "watcher/WatcherService.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr double firstRetryCooldownSeconds = 30;
constexpr double longestRetryCooldownSeconds = 300;
constexpr std::chrono::seconds filenameReportDelay {2};

std::optional<RenamerError> renamerErrorOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RenamerError &renamerError) {
        return renamerError;
    } catch (...) {
        return std::nullopt;
    }
}

// A file whose audio tracks are all untagged is more likely an untagged disc rip than a wrong
// language, so it is renamed all the same.
bool allTracksUndetermined(const QStringList &languages)
{
    return !languages.isEmpty()
        && std::all_of(languages.cbegin(), languages.cend(), [](const QString &language) {
               return language.trimmed().compare(u"und"_s, Qt::CaseInsensitive) == 0;
           });
}

enum class RenameFailureKind {
    // The download went away before it could be moved: it has to be fetched again.
    releaseDeleted,
    // The library folder the file was going to went away meanwhile; the next scan tries again.
    destinationRemoved,
    plain,
};

// Decided by the error's case or system error code: the texts differ by language and system.
RenameFailureKind renameFailureKind(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RenamerError &renamerError) {
        if (renamerError.errorCase() == RenamerError::Case::sourceDeletedBeforeMove)
            return RenameFailureKind::releaseDeleted;
    } catch (const FileOperationError &fileError) {
        // A move into a folder that is no longer there.
        if (fileError.systemError() == ENOENT)
            return RenameFailureKind::destinationRemoved;
    } catch (...) { }
    return RenameFailureKind::plain;
}

// Sent after a pause, also when the pause is cut short, unless the analytics are gone by then.
QCoro::Task<> reportFilenamesAfterDelay(platform::Clock *clock,
                                        QPointer<AnalyticsManager> analytics,
                                        QList<QPair<QString, QString>> renamed)
{
    if (!analytics)
        co_return;
    const bool waited = co_await clock->sleep(filenameReportDelay);
    Q_UNUSED(waited);
    if (analytics)
        co_await analytics->reportFilenames(renamed);
}

BeforeAfterItem failedRow(const QUrl &file, const QUrl &watchFolder, const QString &message,
                          bool retries)
{
    BeforeAfterItem item;
    item.beforeURL = file;
    item.scopeURL = watchFolder;
    item.outcome = BeforeAfterOutcome::failed;
    item.message = message;
    item.state = ProcessingState::ready;
    item.retriesOnNextScan = retries;
    return item;
}

} // namespace

// The value a rename task ends with; it always carries the result it worked from.
struct WatcherService::RenameOutcome
{
    QUrl url;
    std::optional<RenameRecord> record;
    RenamerResult result;
    std::exception_ptr error;
    std::optional<QUrl> subfolder;
};

// One batch from the engine's stream to its end.
struct WatcherService::Batch
{
    QList<FilePair> pairs;
    QHash<QUrl, QUrl> subfolders;
    // Started in the order the stream named the files, collected in that order.
    std::vector<QCoro::Task<RenameOutcome>> renames;

    // What the renames came to.
    QList<RenameRecord> records;
    int successCount = 0;
    int failedCount = 0;
    int movieCount = 0;
    int seriesCount = 0;
    int animeCount = 0;
    // The first-level subfolders that held a renamed file, cleaned paths.
    QSet<QString> touchedSubfolders;
    bool movedOutOfFolder = false;
};

QCoro::Task<WatcherService::RenameOutcome> WatcherService::runRename(RenameProcessor *processor,
                                                                     RenamerResult result, QUrl url,
                                                                     std::optional<QUrl> subfolder)
{
    RenameOutcome outcome {url, std::nullopt, result, nullptr, subfolder};
    try {
        const RenameRecord record = co_await processor->process(result, RenameSource::watcher);
        outcome.record = record;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<> WatcherService::handOff(QUrl watchFolder, QList<Candidate> claimed)
{
    const QPointer<WatcherService> self(this);
    QList<FilePair> pairs;
    QHash<QUrl, QUrl> subfolders;
    for (const Candidate &candidate : std::as_const(claimed)) {
        pairs.append({candidate.file, watchFolder});
        if (candidate.scope && !subfolders.contains(candidate.file))
            subfolders.insert(candidate.file, *candidate.scope);
    }
    co_await processFiles(pairs, subfolders);
    if (!self)
        co_return;
    if (m_settings.subfolderScanningEnabled() && m_settings.subfolderRemoveEmptyFolders())
        sweepEmptyFolders(watcher::standardizedPath(watchFolder));
}

QCoro::Task<> WatcherService::processFiles(QList<FilePair> pairs, QHash<QUrl, QUrl> subfolders)
{
    const QPointer<WatcherService> self(this);
    if (pairs.isEmpty())
        co_return;
    if (!m_settings.autoApplyRenames()) {
        // Given back unprocessed: the next scan offers them again.
        for (const FilePair &pair : std::as_const(pairs))
            releaseClaim(pair.fileURL);
        co_return;
    }
    if (!m_engine || !m_processor)
        co_return;

    m_logger.info(u"Watcher found %1 new file(s) to process."_s.arg(QString::number(pairs.size())));
    auto batch = std::make_shared<Batch>();
    batch->pairs = pairs;
    batch->subfolders = subfolders;
    RenamerBatchStream stream = m_engine->processFiles(pairs);
    while (true) {
        std::optional<RenamerBatchElement> element = co_await stream.next();
        if (!self)
            co_return;
        if (!element)
            break;
        co_await judgeElement(batch, std::move(*element));
        if (!self)
            co_return;
    }
    co_await finishBatch(batch);
}

QCoro::Task<> WatcherService::judgeElement(std::shared_ptr<Batch> batch,
                                           RenamerBatchElement element)
{
    const QPointer<WatcherService> self(this);
    const QUrl file = element.fileURL;
    const QString name = file.fileName();
    QUrl watchFolder = file;
    for (const FilePair &pair : std::as_const(batch->pairs)) {
        if (pair.fileURL == file) {
            watchFolder = pair.scopeURL;
            break;
        }
    }
    std::optional<QUrl> subfolder;
    if (const auto found = batch->subfolders.constFind(file); found != batch->subfolders.cend())
        subfolder = *found;

    if (!element.succeeded()) {
        const std::exception_ptr error = element.error;
        const std::optional<RenamerError> renamerError = renamerErrorOf(error);
        if (!renamerError || !renamerError->minimumDurationSkipMessage()) {
            m_logger.error(
                u"Watcher failed to process %1: %2"_s.arg(name, describeRenamerFailure(error)));
            applyRetryCooldown(file);
            releaseClaim(file);
            addResultRow(failedRow(file, watchFolder, userFacingErrorMessage(error), true),
                         std::nullopt, error);
            co_return;
        }

        // A file that can never be processed is rejected for good.
        const QString path = watcher::standardizedPath(file);
        if (m_memory.permanentlyRejectedFiles.contains(path)) {
            releaseClaim(file);
            co_return;
        }
        rejectForGood(path);
        const RenamerError::Case errorCase = renamerError->errorCase();
        bool trashed = false;
        if (errorCase == RenamerError::Case::belowMinimumDuration
            && m_settings.trashShortDurationFiles()) {
            try {
                m_files.moveToTrash(file.toLocalFile());
                trashed = true;
                m_logger.info(
                    u"Watcher trashed '%1' — duration below minimum threshold"_s.arg(name));
            } catch (const FileOperationError &trashError) {
                m_logger.warning(
                    u"Watcher could not trash '%1': %2"_s.arg(name, trashError.description()));
            }
        }
        const QString suffix = trashed ? u" (trashed)"_s : u" (will not retry)"_s;
        m_logger.info(
            u"Watcher skipped %1: %2%3"_s.arg(name, describeRenamerFailure(error), suffix));
        if (errorCase == RenamerError::Case::fileNotProcessable) {
            const QString body = u"'%1' could not be identified and will not be retried. You "
                                 u"can rename it manually."_s.arg(name);
            co_await notify(body);
            if (!self)
                co_return;
        }
        releaseClaim(file);
        addResultRow(failedRow(file, watchFolder, userFacingErrorMessage(error) + suffix, false),
                     std::nullopt, error);
        co_return;
    }

    const RenamerResult result = *element.result;
    const std::optional<LanguageMismatch> mismatch =
        m_languages ? m_languages->languageMismatch(result) : std::nullopt;
    if (mismatch && allTracksUndetermined(mismatch->audioLanguages)) {
        m_logger.info(u"Watcher: skipping language mismatch action for '%1' — all audio tracks "
                      u"are 'und' (likely untagged BD rip). Proceeding with rename."_s.arg(name));
    }
    if (!mismatch || allTracksUndetermined(mismatch->audioLanguages)) {
        // The claim stays with the file until its rename is over.
        batch->renames.push_back(runRename(m_processor, result, file, subfolder));
        co_return;
    }

    const LanguageMismatch finding = *mismatch;
    const LanguageMismatchOutcome outcome =
        co_await m_languages->handleLanguageMismatch(finding, result, file);
    if (!self)
        co_return;
    BeforeAfterItem item;
    item.beforeURL = file;
    item.scopeURL = watchFolder;
    item.afterURL = result.newURL;
    item.outcome = BeforeAfterOutcome::renamed;
    item.message = outcome.message();
    item.state = ProcessingState::completed;
    item.mediaType = finding.mediaType;
    item.audioLanguages = result.audioLanguages;
    item.languageMismatch = true;
    item.retriesOnNextScan = false;
    addResultRow(item, result, nullptr);
    // A file removed, or whose removal failed, may be offered again; a kept one never.
    if (outcome.kind == LanguageMismatchOutcome::Kind::kept)
        rejectForGood(watcher::standardizedPath(file));
    releaseClaim(file);
}

QCoro::Task<> WatcherService::finishBatch(std::shared_ptr<Batch> batch)
{
    const QPointer<WatcherService> self(this);
    // Outcomes are taken in the order the renames started, whichever ended first.
    for (const QCoro::Task<RenameOutcome> &rename : batch->renames) {
        const RenameOutcome outcome = co_await rename;
        if (!self)
            co_return;
        if (outcome.record) {
            takeRenamed(*batch, outcome);
        } else if (outcome.error) {
            co_await takeFailedRename(batch, outcome);
            if (!self)
                co_return;
        }
    }

    if (!batch->records.isEmpty()) {
        if (m_history)
            m_history->addRecords(batch->records);
        QList<QPair<QString, QString>> names;
        for (const RenameRecord &record : std::as_const(batch->records))
            names.append({record.originalURL.fileName(), record.newURL.fileName()});
        // Not awaited: the report is sent on its own after a pause.
        reportFilenamesAfterDelay(&m_clock, m_analytics, names);
    }

    const int successCount = batch->successCount;
    const int failedCount = batch->failedCount;
    if (successCount > 0 || failedCount > 0) {
        if (m_analytics) {
            co_await m_analytics->trackRenameSession(
                successCount + failedCount, successCount, failedCount, batch->movieCount,
                batch->seriesCount, batch->animeCount, 0.0, true);
            if (!self)
                co_return;
        }
        if (successCount > 0) {
            if (m_analytics) {
                const std::optional<QString> detail = u"%1 files"_s.arg(successCount);
                co_await m_analytics->trackFeatureUsed(u"auto_rename"_s, detail);
                if (!self)
                    co_return;
            }
            const QString body = u"Kivora automatically renamed %1 new file(s) in your "
                                 u"monitored folder."_s.arg(successCount);
            co_await notify(body);
            if (!self)
                co_return;
        }
        if (failedCount > 0) {
            const QString body =
                u"%1 file(s) could not be renamed. They will be retried on the "
                u"next scan. Check the activity feed for details."_s.arg(failedCount);
            co_await notify(body);
            if (!self)
                co_return;
        }
    }

    if (m_cleanup.isEnabled()) {
        if (!batch->touchedSubfolders.isEmpty())
            m_cleanup.cleanSubfolders(batch->touchedSubfolders, batch->movedOutOfFolder);
        m_cleanup.cleanSiblingSubfolders(watcher::standardizedPath(batch->pairs.first().scopeURL),
                                         batch->touchedSubfolders);
    }
}

void WatcherService::takeRenamed(Batch &batch, const RenameOutcome &outcome)
{
    const RenamerResult &result = outcome.result;
    const RenameRecord &record = *outcome.record;
    batch.records.append(record);
    ++batch.successCount;

    const QString key = watcher::standardizedPath(result.originalURL);
    const bool hadRetries =
        m_memory.retryCooldowns.remove(key) + m_memory.retryFailureCounts.remove(key) > 0;
    // Where the file really is: a clash may have given it another name than planned.
    m_lastProcessedFile = record.newURL.toLocalFile();
    m_lastProcessedDate = m_clock.now();
    emit lastProcessedChanged();

    const MediaType type = decidedMediaType(result);
    switch (type) {
    case MediaType::movie:
        ++batch.movieCount;
        break;
    case MediaType::series:
        ++batch.seriesCount;
        break;
    case MediaType::anime:
        ++batch.animeCount;
        break;
    }

    BeforeAfterItem item;
    item.beforeURL = result.originalURL;
    item.scopeURL = result.securityScopedURL;
    item.afterURL = record.newURL;
    item.outcome = BeforeAfterOutcome::renamed;
    item.message = u"Auto-processed by watcher."_s;
    item.state = ProcessingState::completed;
    item.mediaType = type;
    item.audioLanguages = result.audioLanguages;
    item.retriesOnNextScan = false;
    addResultRow(item, result, nullptr);

    const QString oldName = result.originalURL.fileName();
    const QString newName = record.newURL.fileName();
    if (oldName == newName)
        m_logger.debug(u"Watcher confirmed name unchanged: '%1'"_s.arg(oldName));
    else
        m_logger.info(u"Watcher renamed '%1' → '%2'"_s.arg(oldName, newName));

    bool forgotDownloads = false;
    for (const QString &extension : unfinishedDownloadExtensions())
        forgotDownloads |= m_memory.notifiedDownloads.remove(oldName + u'.' + extension);
    if (hadRetries || forgotDownloads)
        scheduleCacheSave();

    if (outcome.subfolder)
        batch.touchedSubfolders.insert(watcher::standardizedPath(*outcome.subfolder));
    const QString from = QFileInfo(watcher::standardizedPath(result.originalURL)).path();
    const QString to = QFileInfo(watcher::standardizedPath(record.newURL)).path();
    if (from != to)
        batch.movedOutOfFolder = true;
}

QCoro::Task<> WatcherService::takeFailedRename(std::shared_ptr<Batch> batch, RenameOutcome outcome)
{
    const QPointer<WatcherService> self(this);
    const RenamerResult &result = outcome.result;
    ++batch->failedCount;

    const RenameFailureKind kind = renameFailureKind(outcome.error);
    const QString description = describeRenamerFailure(outcome.error);
    QString message;
    QString eventTail;
    switch (kind) {
    case RenameFailureKind::releaseDeleted:
        message = u"The release was deleted before it could be organized and never reached the "
                  u"library. It has to be requested again."_s;
        eventTail = u": the release was deleted before it could be organized and never reached "
                    u"your library. Request it again."_s;
        break;
    case RenameFailureKind::destinationRemoved: {
        const QString folder =
            QFileInfo(QFileInfo(watcher::standardizedPath(result.newURL)).path()).fileName();
        message =
            u"Destination folder '%1' was removed before the file could be moved. The "
            u"file remains in the watch folder and will be retried on the next scan."_s.arg(folder);
        eventTail = u": The release arrived but its destination folder was removed during "
                    u"processing. Will retry automatically."_s;
        break;
    }
    case RenameFailureKind::plain:
        message = u"Rename failed: "_s + userFacingErrorMessage(outcome.error);
        eventTail = u": Rename failed — "_s + description;
        break;
    }
    m_logger.error(u"Watcher failed to apply rename for %1: %2"_s.arg(result.originalURL.fileName(),
                                                                      description));
    applyRetryCooldown(outcome.url);
    releaseClaim(outcome.url);

    const MediaType type = decidedMediaType(result);
    std::optional<QString> episodeTag;
    if (type != MediaType::movie && result.parsedInfo.season && result.parsedInfo.episode)
        episodeTag =
            QString::asprintf("S%02dE%02d", *result.parsedInfo.season, *result.parsedInfo.episode);
    if (const std::optional<WatchlistItem> item = requestItemFor(result);
        item && m_pipelineEvents) {
        PipelineEvent event;
        event.type = PipelineEvent::EventType::error;
        event.message = item->title + u' ' + episodeTag.value_or(QString()) + eventTail;
        event.severity = kind == RenameFailureKind::releaseDeleted
            ? PipelineEvent::Severity::error
            : PipelineEvent::Severity::warning;
        event.episodeTag = episodeTag;
        event.episodeTitle = result.chosenMatch.title;
        const WatchlistItem requested = *item;
        co_await m_pipelineEvents->recordEvent(requested, event);
        if (!self)
            co_return;
    }

    BeforeAfterItem row;
    row.beforeURL = result.originalURL;
    row.scopeURL = result.securityScopedURL;
    row.afterURL = result.newURL;
    row.outcome = BeforeAfterOutcome::failed;
    row.message = message;
    row.state = ProcessingState::ready;
    row.mediaType = type;
    row.audioLanguages = result.audioLanguages;
    // A release that is gone has to be requested again; nothing is left to retry.
    row.retriesOnNextScan = kind != RenameFailureKind::releaseDeleted;
    addResultRow(row, std::nullopt, outcome.error);
}

std::optional<WatchlistItem> WatcherService::requestItemFor(const RenamerResult &result) const
{
    if (!m_requestItems)
        return std::nullopt;
    for (const WatchlistItem &item : m_requestItems->requestItems()) {
        if (item.tmdbId == result.chosenMatch.id)
            return item;
    }
    return std::nullopt;
}

MediaType WatcherService::decidedMediaType(const RenamerResult &result) const
{
    if (result.isAnime)
        return MediaType::anime;
    const std::optional<WatchlistItem> item = requestItemFor(result);
    if (item && item->mediaType == MediaType::anime)
        return MediaType::anime;
    return result.parsedInfo.mediaType;
}

QCoro::Task<> WatcherService::notify(QString body)
{
    if (m_notices)
        co_await m_notices->sendAutoProcessingNotification(body);
}

void WatcherService::applyRetryCooldown(const QUrl &file)
{
    const QString key = watcher::standardizedPath(file);
    const int failures = m_memory.retryFailureCounts.value(key, 0);
    m_memory.retryFailureCounts.insert(key, failures + 1);
    // Worked out in floating point: the count grows without bound while the file keeps failing.
    const double cooldown = std::min(longestRetryCooldownSeconds,
                                     firstRetryCooldownSeconds * std::exp2(double(failures)));
    m_memory.retryCooldowns.insert(key, m_clock.now().addMSecs(qint64(cooldown * 1000)));
    scheduleCacheSave();
}

void WatcherService::releaseClaim(const QUrl &file)
{
    if (m_processed)
        m_processed->forgetProcessed(file);
}

void WatcherService::rejectForGood(const QString &path)
{
    insertCapped(path, m_memory.permanentlyRejectedFiles, rejectedFilesCap);
    scheduleCacheSave();
}

void WatcherService::addResultRow(const BeforeAfterItem &item,
                                  const std::optional<RenamerResult> &result,
                                  std::exception_ptr error)
{
    if (m_results)
        m_results->addWatcherResult(item, RenamerCoordinator::RowResult {result, error});
}

} // namespace kivora
