#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "renamer/RenamerError.h"
#include "renamer/confirm/UserFacingErrorMessage.h"
#include "renamer/coordinator/RenamerBatchSource.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/history/RenameRecord.h"
#include "renamer/processing/LanguageMismatch.h"
#include "renamer/processing/ProcessedSources.h"
#include "renamer/processing/RenameProcessor.h"
#include "watcher/WatcherNotices.h"
#include "watcher/WatcherPaths.h"
#include "watcher/WatcherResults.h"
#include "watcher/WatcherService.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr double firstRetryCooldownSeconds = 30;
constexpr double longestRetryCooldownSeconds = 300;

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
        if (errorCase == RenamerError::Case::fileNotProcessable && m_notices) {
            const QString body = u"'%1' could not be identified and will not be retried. You "
                                 u"can rename it manually."_s.arg(name);
            co_await m_notices->sendAutoProcessingNotification(body);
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
    for (const QCoro::Task<RenameOutcome> &rename : batch->renames) {
        const RenameOutcome outcome = co_await rename;
        if (!self)
            co_return;
        Q_UNUSED(outcome);
    }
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
