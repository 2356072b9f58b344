#pragma once

// Stand-ins for what processes the watcher's claimed files: an engine answering from a script,
// a rename processor that records its calls, and recorders of the rows, notices and history.

#include "platform/Clock.h"
#include "renamer/RenamerError.h"
#include "renamer/coordinator/RenameHistoryBatches.h"
#include "renamer/coordinator/RenamerBatchSource.h"
#include "renamer/processing/RenameProcessor.h"
#include "renamer/shortcut/RequestItemSource.h"
#include "watcher/WatcherNotices.h"
#include "watcher/WatcherResults.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <exception>

namespace kivora::test {

// Answers each file of a batch with its scripted result or error, in the order handed in.
class ScriptedEngine final : public RenamerBatchSource
{
public:
    QHash<QUrl, RenamerResult> results;
    QHash<QUrl, std::exception_ptr> errors;
    QList<QList<FilePair>> batches;

    RenamerBatchStream processFiles(const QList<FilePair> &files) override
    {
        batches << files;
        RenamerBatchStream stream;
        for (const FilePair &pair : files) {
            RenamerBatchElement element;
            element.fileURL = pair.fileURL;
            if (results.contains(pair.fileURL))
                element.result = results.value(pair.fileURL);
            else
                element.error = errors.value(pair.fileURL);
            stream.writer().push(element);
        }
        stream.writer().finish();
        return stream;
    }
};

// Renames nothing: answers a record of the move the result plans, or throws the file's error;
// with a clock, a file given a delay answers that much later.
class RecordingProcessor final : public RenameProcessor
{
public:
    QHash<QUrl, std::exception_ptr> errors;
    platform::Clock *clock = nullptr;
    QHash<QUrl, std::chrono::milliseconds> delays;
    QList<std::pair<RenamerResult, RenameSource>> calls;

    QCoro::Task<RenameRecord> process(RenamerResult result, RenameSource source) override
    {
        calls.append({result, source});
        if (const auto delay = delays.constFind(result.originalURL);
            clock && delay != delays.cend()) {
            const bool slept = co_await clock->sleep(*delay);
            Q_UNUSED(slept);
        }
        if (const std::exception_ptr error = errors.value(result.originalURL))
            std::rethrow_exception(error);
        RenameRecord record;
        record.originalURL = result.originalURL;
        record.newURL = result.newURL;
        co_return record;
    }
};

class RecordingResults final : public WatcherResults
{
public:
    QList<BeforeAfterItem> rows;
    QList<RenamerCoordinator::RowResult> answers;

    void addWatcherResult(const BeforeAfterItem &item,
                          const RenamerCoordinator::RowResult &result) override
    {
        rows << item;
        answers << result;
    }
};

class RecordingNotices final : public WatcherNotices
{
public:
    QStringList bodies;

    QCoro::Task<> sendAutoProcessingNotification(QString body) override
    {
        bodies << body;
        co_return;
    }
};

class FixedRequestItems final : public RequestItemSource
{
public:
    QList<WatchlistItem> items;
    QList<WatchlistItem> requestItems() const override { return items; }
};

class RecordingHistory final : public RenameHistoryBatches
{
public:
    QList<QList<RenameRecord>> batches;

    void addRecords(const QList<RenameRecord> &records) override { batches << records; }
};

template<typename Error>
std::exception_ptr errorOf(Error error)
{
    return std::make_exception_ptr(std::move(error));
}

} // namespace kivora::test
