#pragma once

// A renamer coordinator on fakes: a scripted engine stream, a recording rename processor (that
// can be held until the test lets it go), a scripted audio-language check, and recordings of the
// notices, history batches, statistics and folder-access requests. Settings come from a real
// settings store on a temporary defaults file.

#include "backend/AnalyticsManager.h"
#include "platform/ManualClock.h"
#include "renamer/RenamerError.h"
#include "renamer/coordinator/AudioLanguageCheck.h"
#include "renamer/coordinator/FolderAccessPrompt.h"
#include "renamer/coordinator/MatchCorrectionSource.h"
#include "renamer/coordinator/RenameHistoryBatches.h"
#include "renamer/coordinator/RenamerBatchSource.h"
#include "renamer/coordinator/RenamerCoordinator.h"
#include "renamer/coordinator/RenamerNotices.h"
#include "renamer/coordinator/RowDesktop.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/history/HistoryStore.h"
#include "renamer/history/StatisticsStore.h"
#include "renamer/processing/RenameProcessor.h"
#include "renamer/processing/RenameStatistics.h"
#include "renamer/shortcut/RequestItemSource.h"
#include "support/ScriptedTokenSource.h"
#include "support/SettingsStoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>

#include <chrono>
#include <memory>

namespace kivora::test {

class FakeEngine final : public RenamerBatchSource
{
public:
    QList<QList<FilePair>> batches; // what each call was given
    QList<RenamerBatchElement> scripted; // pushed as soon as a batch starts
    bool finishAtOnce = true; // else the test finishes the stream through `writer`
    std::optional<RenamerBatchStream::Writer> writer;

    RenamerBatchStream processFiles(const QList<FilePair> &files) override
    {
        batches.append(files);
        RenamerBatchStream stream;
        writer = stream.writer();
        for (const RenamerBatchElement &element : std::as_const(scripted))
            writer->push(element);
        if (finishAtOnce)
            writer->finish();
        return stream;
    }
};

// Moves nothing: the record puts the file into "/library/final/"; with `moveFiles` it really moves
// the file to the result's `newURL` and records that. A failure scripted for a file name is
// thrown once, then its later failure, if any, once. With `gate` set, every call waits a second
// on it first.
class FakeProcessor final : public RenameProcessor
{
public:
    QStringList processed; // the original file name of every call, in order
    QHash<QString, std::exception_ptr> failures;
    QHash<QString, std::exception_ptr> laterFailures;
    platform::ManualClock *gate = nullptr;
    bool moveFiles = false;

    static QUrl finalURL(const RenamerResult &result)
    {
        return QUrl::fromLocalFile(QStringLiteral("/library/final/") + result.newURL.fileName());
    }

    QCoro::Task<RenameRecord> process(RenamerResult result, RenameSource source) override
    {
        Q_UNUSED(source);
        processed.append(result.originalURL.fileName());
        if (gate) {
            const bool waited = co_await gate->sleep(std::chrono::seconds(1));
            Q_UNUSED(waited);
        }
        std::exception_ptr failure = failures.take(result.originalURL.fileName());
        if (!failure)
            failure = laterFailures.take(result.originalURL.fileName());
        if (failure)
            std::rethrow_exception(failure);
        RenameRecord record;
        record.originalURL = result.originalURL;
        record.newURL = finalURL(result);
        if (moveFiles) {
            const QString to = result.newURL.toLocalFile();
            QDir().mkpath(QFileInfo(to).path());
            if (!QFile::rename(result.originalURL.toLocalFile(), to))
                throw FileOperationError(QStringLiteral("could not move"));
            record.newURL = result.newURL;
        }
        record.tmdbId = int(result.chosenMatch.id);
        co_return record;
    }
};

class FakeLanguages final : public AudioLanguageCheck
{
public:
    QSet<QString> mismatched; // original file names whose audio misses the preference
    QSet<QString> undetermined; // ... whose audio is all "und"
    Outcome outcome {Outcome::Kind::kept, QStringLiteral("Wrong language, kept: test.")};
    QList<QUrl> handled; // the location of every handled file

    std::optional<Mismatch> languageMismatch(const RenamerResult &result) const override
    {
        const QString name = result.originalURL.fileName();
        if (!mismatched.contains(name) && !undetermined.contains(name))
            return std::nullopt;
        Mismatch mismatch;
        mismatch.audioLanguages = result.audioLanguages;
        mismatch.preferredLanguage = QStringLiteral("en");
        mismatch.allUndetermined = undetermined.contains(name);
        return mismatch;
    }

    QCoro::Task<Outcome> handleLanguageMismatch(Mismatch mismatch, RenamerResult result,
                                                QUrl location) override
    {
        Q_UNUSED(mismatch);
        Q_UNUSED(result);
        handled.append(location);
        co_return Outcome(outcome);
    }
};

class FakeHistory final : public RenameHistoryBatches
{
public:
    QList<QList<RenameRecord>> batches;
    RenameHistoryBatches *forwardTo = nullptr; // also records every batch there
    void addRecords(const QList<RenameRecord> &records) override
    {
        batches.append(records);
        if (forwardTo)
            forwardTo->addRecords(records);
    }
};

class FakeRenameStatistics final : public RenameStatistics
{
public:
    QStringList calls;
    void recordRename(MediaType mediaType, const std::optional<QString> &seriesName, int count,
                      bool success) override
    {
        calls.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(json::rawValue(mediaType), seriesName.value_or(QStringLiteral("-")),
                              QString::number(count),
                              success ? QStringLiteral("ok") : QStringLiteral("failed")));
    }
    void addHistoryEntry(const QString &, const QString &, MediaType) override { }
};

struct Notice
{
    QString body;
    RenamerNotices::Kind kind;
    std::optional<QString> category;
    bool sound;
};

class FakeNotices final : public RenamerNotices
{
public:
    QList<Notice> sent;
    QList<std::pair<int, int>> progress;

    QStringList bodies() const
    {
        QStringList texts;
        for (const Notice &notice : sent)
            texts.append(notice.body);
        return texts;
    }

    QCoro::Task<> sendNotification(QString body, Kind kind, std::optional<QString> category,
                                   bool sound) override
    {
        sent.append({body, kind, category, sound});
        co_return;
    }
    QCoro::Task<> processingProgress(int processed, int total) override
    {
        progress.append({processed, total});
        co_return;
    }
};

class FakeRequestItems final : public RequestItemSource
{
public:
    QList<WatchlistItem> items;
    QList<WatchlistItem> requestItems() const override { return items; }
};

// The folder panel: picks `pick` when set, else the folder the program asked for; cancels when
// `grant` is false.
class FakeFolderAccess final : public FolderAccessPrompt
{
public:
    bool grant = true;
    std::optional<QUrl> pick;
    QList<QUrl> asked; // the requested folder of every request
    QList<Request> requests;
    QCoro::Task<std::optional<QUrl>> pickFolder(Request request) override
    {
        asked.append(request.requestedFolder);
        requests.append(request);
        if (!grant)
            co_return std::optional<QUrl>();
        co_return std::optional<QUrl>(pick.value_or(request.requestedFolder));
    }
};

// Answers a correction with `answer`, or throws `error` when set; with `gate` set it waits a
// second on it first.
class FakeCorrections final : public MatchCorrectionSource
{
public:
    RenamerResult answer;
    std::exception_ptr error;
    platform::ManualClock *gate = nullptr;
    QStringList calls; // "rematch <file> <title>" or "manual <file> <parsed title> <title>"

    QCoro::Task<RenamerResult> rematch(RenamerResult earlier, TMDBSearchResult candidate) override
    {
        calls.append(
            QStringLiteral("rematch %1 %2").arg(earlier.originalURL.fileName(), candidate.title));
        co_return co_await reply();
    }
    QCoro::Task<RenamerResult> manualMatch(QUrl fileURL, QUrl scopeURL, ParsedInfo parsed,
                                           TMDBSearchResult candidate) override
    {
        Q_UNUSED(scopeURL);
        calls.append(QStringLiteral("manual %1 %2 %3")
                         .arg(fileURL.fileName(), parsed.title, candidate.title));
        co_return co_await reply();
    }

private:
    QCoro::Task<RenamerResult> reply()
    {
        if (gate) {
            const bool waited = co_await gate->sleep(std::chrono::seconds(1));
            Q_UNUSED(waited);
        }
        if (error)
            std::rethrow_exception(error);
        co_return RenamerResult(answer);
    }
};

class FakeDesktop final : public RowDesktop
{
public:
    QStringList copied;
    QList<QUrl> revealed;
    void copyText(const QString &text) override { copied.append(text); }
    void revealFile(const QUrl &file) override { revealed.append(file); }
};

class AlwaysConsent final : public AnalyticsManager::ConsentStore
{
public:
    std::optional<bool> analyticsEnabled() const override { return true; }
    void setAnalyticsEnabled(bool) override { }
};

// An identified file "/downloads/<name>" that would become "/library/<newName>".
inline RenamerResult identified(const QString &name, const QString &newName,
                                MediaType type = MediaType::movie, qint64 tmdbId = 100)
{
    RenamerResult result;
    result.originalURL = QUrl::fromLocalFile(QStringLiteral("/downloads/") + name);
    result.newURL = QUrl::fromLocalFile(QStringLiteral("/library/") + newName);
    result.targetDirectory = QUrl::fromLocalFile(QStringLiteral("/library"));
    result.securityScopedURL = QUrl::fromLocalFile(QStringLiteral("/downloads"));
    result.chosenMatch.id = tmdbId;
    result.parsedInfo.title = name;
    result.parsedInfo.mediaType = type;
    result.audioLanguages = {QStringLiteral("en")};
    return result;
}

inline RenamerBatchElement answer(const RenamerResult &result)
{
    return {result.originalURL, result, {}};
}

inline RenamerBatchElement failure(const QUrl &file, const RenamerError &error)
{
    return {file, std::nullopt, std::make_exception_ptr(error)};
}

inline FilePair pairOf(const QUrl &file)
{
    return {file, QUrl::fromLocalFile(QStringLiteral("/downloads"))};
}

class CoordinatorFixture
{
public:
    CoordinatorFixture()
    {
        settings.start();
        AnalyticsManager::Services analyticsServices;
        analyticsServices.clock = &settings.clock;
        analyticsServices.tokens = &tokens;
        analyticsServices.defaults = settings.defaults.get();
        analyticsServices.baseUrl = [] {
            return QUrl(QStringLiteral("http://127.0.0.1:9"));
        };
        // No signing key: nothing ever leaves the test.
        analyticsServices.signingKey = [] {
            return QString();
        };
        analyticsServices.identity = [] {
            return QVariantMap();
        };
        analyticsServices.userID = [] {
            return QStringLiteral("user");
        };
        analyticsServices.settings = settings.store.get();
        analytics = std::make_unique<AnalyticsManager>(&consent, std::move(analyticsServices));
        historyStore =
            std::make_unique<HistoryStore>(store(), fileOperations, HistoryStore::BatchUpload());
        statisticsStore = std::make_unique<StatisticsStore>(*settings.defaults, settings.clock);
        RenamerCoordinator::Services services;
        services.engine = &engine;
        services.processor = &processor;
        services.languages = &languages;
        services.history = &history;
        services.historyStore = historyStore.get();
        services.corrections = &corrections;
        services.statisticsStore = statisticsStore.get();
        services.desktop = &desktop;
        services.statistics = &statistics;
        services.notices = &notices;
        services.requestItems = &requestItems;
        services.folderAccess = &folderAccess;
        services.settings = settings.store.get();
        services.clock = &settings.clock;
        services.analytics = analytics.get();
        coordinator = std::make_unique<RenamerCoordinator>(services);
    }

    ~CoordinatorFixture()
    {
        coordinator.reset();
        historyStore.reset();
        statisticsStore.reset();
        analytics.reset();
        // Lets the delayed file-name report and the analytics timer end.
        settings.clock.advance(std::chrono::seconds(5));
        QCoreApplication::processEvents();
    }

    KivoSettingsStore &store() { return *settings.store; }

    // Automatic mode holds only while a watch folder is saved.
    void enableAutoApply()
    {
        store().addWatcherFolders({QUrl::fromLocalFile(watched.path())});
        store().setAutoApplyRenames(true);
    }

    // The event names analytics queued, in order.
    QStringList events() const
    {
        QStringList names;
        for (const QJsonObject &event : analytics->queuedEvents())
            names.append(event[QStringLiteral("event")].toString());
        return names;
    }
    QJsonObject lastEvent(const QString &name) const
    {
        QJsonObject found;
        for (const QJsonObject &event : analytics->queuedEvents())
            if (event[QStringLiteral("event")].toString() == name)
                found = event[QStringLiteral("properties")].toObject();
        return found;
    }

    SettingsStoreFixture settings;
    TempFolder watched;
    ScriptedTokenSource tokens;
    AlwaysConsent consent;
    std::unique_ptr<AnalyticsManager> analytics;
    FakeEngine engine;
    FakeProcessor processor;
    FakeLanguages languages;
    FakeHistory history;
    FileOperations fileOperations;
    std::unique_ptr<HistoryStore> historyStore; // the real one, fed only when `history` forwards
    std::unique_ptr<StatisticsStore> statisticsStore;
    FakeCorrections corrections;
    FakeDesktop desktop;
    FakeRenameStatistics statistics;
    FakeNotices notices;
    FakeRequestItems requestItems;
    FakeFolderAccess folderAccess;
    std::unique_ptr<RenamerCoordinator> coordinator;
};

} // namespace kivora::test
