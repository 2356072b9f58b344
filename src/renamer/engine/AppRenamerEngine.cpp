#include "renamer/engine/AppRenamerEngine.h"

#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Http.h"
#include "renamer/RenamerError.h"
#include "renamer/engine/AIClassification.h"
#include "renamer/engine/DurationPreScan.h"
#include "renamer/engine/EdgeCallMemo.h"
#include "renamer/engine/FinalProcessing.h"
#include "renamer/engine/RequestListShortcut.h"
#include "renamer/engine/SeasonDetailsGroup.h"
#include "tmdb/TMDBClient.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QString fileName(const QUrl &url)
{
    return url.fileName();
}

RenamerBatchElement success(const QUrl &fileURL, const RenamerResult &result)
{
    return {fileURL, result, {}};
}

RenamerBatchElement failure(const QUrl &fileURL, std::exception_ptr error)
{
    return {fileURL, std::nullopt, std::move(error)};
}

QCoro::Task<TMDB::TMDBSeasonDetails> seasonDetailsFrom(QPointer<TMDB::TMDBClient> tmdb,
                                                       qint64 seriesID, qint64 season)
{
    if (!tmdb)
        throw platform::HttpError::cancelled();
    co_return co_await tmdb->seasonDetails(seriesID, season, u"en-US"_s);
}

// The shortcut only ever saves work: when one of its steps fails, its files go on to the AI as
// if it had found nothing.
void logShortcutFailure(const QString &step)
{
    AppLogger::shared().warning(u"Request-list shortcut: %1 failed: %2"_s.arg(
        step, describeRenamerFailure(std::current_exception())));
}

QCoro::Task<> refreshReleaseMapOf(RequestListShortcut *shortcut)
{
    try {
        co_await shortcut->refreshReleaseMap();
    } catch (...) {
        logShortcutFailure(u"refreshing the release map"_s);
    }
}

QCoro::Task<std::optional<WatchlistItem>> requestedItem(RequestListShortcut *shortcut, QString name)
{
    try {
        co_return co_await shortcut->itemForFileName(name);
    } catch (...) {
        logShortcutFailure(u"looking up '%1'"_s.arg(name));
    }
    co_return std::nullopt;
}

QCoro::Task<> prewarmEpisodeListsOf(RequestListShortcut *shortcut, QList<WatchlistItem> items)
{
    try {
        co_await shortcut->prewarmEpisodeLists(std::move(items));
    } catch (...) {
        logShortcutFailure(u"loading episode lists"_s);
    }
}

} // namespace

size_t qHash(const AppRenamerEngine::FileCacheKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.path, key.size, key.modifiedMSecs);
}

bool AppRenamerEngine::EpisodeIndexBuilder::beginBuilding(qint64 seriesID)
{
    if (m_building.contains(seriesID))
        return false;
    m_building.insert(seriesID);
    return true;
}

void AppRenamerEngine::EpisodeIndexBuilder::finishBuilding(qint64 seriesID)
{
    m_building.remove(seriesID);
}

AppRenamerEngine::AppRenamerEngine(TMDB::TMDBClient &tmdb, OpenAIClientProtocol &openAI,
                                   platform::SecretStore &secrets, ApiKeyCache &keys,
                                   KivoSettingsStore &settings, platform::Clock &clock,
                                   QObject *parent)
    : QObject(parent)
    , m_tmdb(tmdb)
    , m_openAI(openAI)
    , m_settings(settings)
    , m_clock(clock)
    , m_sonarrService(std::make_unique<SonarrService>(secrets, keys, clock))
    , m_radarrService(std::make_unique<RadarrService>(secrets, keys, clock))
{ }

AppRenamerEngine::~AppRenamerEngine() = default;

std::optional<AppRenamerEngine::FileCacheKey> AppRenamerEngine::fileCacheKey(const QUrl &fileURL)
{
    const QString path = QDir::cleanPath(fileURL.toLocalFile());
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return std::nullopt;
    return FileCacheKey {path, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

std::optional<RenamerResult> AppRenamerEngine::cachedResult(const QUrl &fileURL)
{
    const std::optional<FileCacheKey> key = fileCacheKey(fileURL);
    return key ? m_fileCache.value(*key) : std::nullopt;
}

void AppRenamerEngine::rememberResult(const QUrl &fileURL, const RenamerResult &result)
{
    if (const std::optional<FileCacheKey> key = fileCacheKey(fileURL))
        m_fileCache.insert(*key, result);
}

void AppRenamerEngine::clearCaches()
{
    m_fileCache.removeAll();
    m_seasonDetailsCache.removeAll();
    m_episodeIndexCache.removeAll();
    if (m_stages.edgeCallMemo) {
        m_stages.edgeCallMemo->removeAllTieBreaks();
        m_stages.edgeCallMemo->removeAllTitles();
    }
    m_sourceTitleToWatchlistItem.clear();
    m_sonarrEpisodeCache.removeAll();
    m_fileDurationCache.clear();
    AppLogger::shared().info(u"In-memory file and season details cache cleared."_s);
}

void AppRenamerEngine::purgeCaches(qint64 seriesID, const QString &title)
{
    QList<FileCacheKey> matching;
    for (const FileCacheKey &key : m_fileCache.keys()) {
        const RenamerResult *result = m_fileCache.find(key);
        if (result && result->chosenMatch.id == seriesID)
            matching.append(key);
    }
    for (const FileCacheKey &key : std::as_const(matching))
        m_fileCache.remove(key);
    m_seasonDetailsCache.remove(seriesID);
    m_episodeIndexCache.remove(seriesID);
    if (m_stages.edgeCallMemo) {
        m_stages.edgeCallMemo->removeAllTieBreaks();
        m_stages.edgeCallMemo->removeAllTitles();
    }
    if (!matching.isEmpty()) {
        AppLogger::shared().info(
            u"Cleared %1 in-memory cache entries for series '%2' (TMDB ID: %3)."_s.arg(
                QString::number(matching.size()), title, QString::number(seriesID)));
    }
}

QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
AppRenamerEngine::fetchAllSeasonDetails(qint64 seriesID, QList<TMDB::TMDBTVDetails::Season> seasons)
{
    const QPointer<TMDB::TMDBClient> tmdb(&m_tmdb);
    // Named, not a temporary inside the co_await: g++ 12 destroys such a temporary twice.
    const SeasonDetailsFetch fetch = [tmdb, seriesID](qint64 season) {
        return seasonDetailsFrom(tmdb, seriesID, season);
    };
    QList<TMDB::TMDBSeasonDetails> details =
        co_await fetchSeasonDetailsGroup(std::move(seasons), fetch);
    co_return details;
}

RenamerBatchStream AppRenamerEngine::processFiles(const QList<FilePair> &files)
{
    RenamerBatchStream stream;
    // Not kept anywhere: the batch runs to its end whether or not anyone reads the stream.
    runBatch(files, stream.writer());
    return stream;
}

QCoro::Task<QList<FilePair>> AppRenamerEngine::dropShortFiles(QList<FilePair> files,
                                                              RenamerBatchStream::Writer out)
{
    const int minimumMinutes = m_settings.minimumMediaDurationMinutes();
    if (!m_settings.minimumMediaDurationEnabled() || minimumMinutes < 1)
        co_return files;

    const QPointer<AppRenamerEngine> self(this);
    const QList<DurationPreScanResult> measured =
        co_await preScanDurations(files, minimumMinutes * 60.0, &m_clock);
    if (!self)
        co_return QList<FilePair>();

    QList<FilePair> kept;
    for (const FilePair &pair : std::as_const(files)) {
        // A file listed twice takes the first measurement of its URL.
        const auto found = std::find_if(measured.cbegin(), measured.cend(),
                                        [&pair](const DurationPreScanResult &result) {
                                            return result.files.fileURL == pair.fileURL;
                                        });
        if (found == measured.cend() || !found->duration) {
            kept.append(pair);
            continue;
        }
        m_fileDurationCache.insert(pair.fileURL, *found->duration);
        if (!found->belowMinimum) {
            kept.append(pair);
            continue;
        }
        const QString duration = formatSecondsAsHoursAndMinutes(*found->duration);
        AppLogger::shared().info(
            u"Skipping '%1' — duration %2 is below minimum %3m threshold"_s.arg(
                fileName(pair.fileURL), duration, QString::number(minimumMinutes)));
        out.push(failure(
            pair.fileURL,
            std::make_exception_ptr(RenamerError::belowMinimumDuration(duration, minimumMinutes))));
    }
    co_return kept;
}

QCoro::Task<> AppRenamerEngine::runBatch(QList<FilePair> files, RenamerBatchStream::Writer out)
{
    const QPointer<AppRenamerEngine> self(this);
    AppLogger &log = AppLogger::shared();

    // Skip keywords: samples, openings and endings are no episodes.
    QList<FilePair> remaining;
    for (const FilePair &pair : std::as_const(files)) {
        const std::optional<QString> keyword = m_settings.matchingSkipKeyword(pair.fileURL);
        if (!keyword) {
            remaining.append(pair);
            continue;
        }
        log.info(
            u"Skipping '%1' — matched skip keyword '%2'"_s.arg(fileName(pair.fileURL), *keyword));
        out.push(failure(pair.fileURL,
                         std::make_exception_ptr(RenamerError::fileNotProcessable(
                             u"Skipped: matched skip keyword '%1'. Files containing NCOP, NCED, "
                             u"or sample keywords are not real episodes."_s.arg(*keyword)))));
    }

    remaining = co_await dropShortFiles(std::move(remaining), out);
    if (!self) {
        out.finish();
        co_return;
    }

    // Files identified before, unchanged since.
    QList<FilePair> unknown;
    for (const FilePair &pair : std::as_const(remaining)) {
        const std::optional<RenamerResult> cached = cachedResult(pair.fileURL);
        if (!cached) {
            unknown.append(pair);
            continue;
        }
        log.debug(u"Found in-memory cached result for '%1'. New name: '%2'"_s.arg(
            fileName(pair.fileURL), fileName(cached->newURL)));
        out.push(success(pair.fileURL, *cached));
    }

    // The request-list shortcut, before any AI request.
    QList<FilePair> filesForAI;
    RequestListShortcut *const shortcut = m_stages.requestListShortcut;
    if (!shortcut) {
        filesForAI = unknown;
    } else {
        co_await refreshReleaseMapOf(shortcut);
        if (!self) {
            out.finish();
            co_return;
        }
        QHash<QString, WatchlistItem> itemByFileName;
        QList<WatchlistItem> matchedItems;
        for (const FilePair &pair : std::as_const(unknown)) {
            const std::optional<WatchlistItem> item =
                co_await requestedItem(shortcut, fileName(pair.fileURL));
            if (!self) {
                out.finish();
                co_return;
            }
            if (!item)
                continue;
            itemByFileName.insert(fileName(pair.fileURL), *item);
            const bool known = std::any_of(
                matchedItems.cbegin(), matchedItems.cend(),
                [&item](const WatchlistItem &matched) { return matched.id == item->id; });
            if (!known)
                matchedItems.append(*item);
        }
        if (!matchedItems.isEmpty()) {
            co_await prewarmEpisodeListsOf(shortcut, matchedItems);
            if (!self) {
                out.finish();
                co_return;
            }
        }
        for (const FilePair &pair : std::as_const(unknown)) {
            std::optional<WatchlistItem> item;
            if (const auto found = itemByFileName.constFind(fileName(pair.fileURL));
                found != itemByFileName.cend()) {
                item = *found;
            } else {
                item = co_await requestedItem(shortcut, fileName(pair.fileURL));
                if (!self) {
                    out.finish();
                    co_return;
                }
            }
            if (!item) {
                filesForAI.append(pair);
                continue;
            }
            RequestListShortcut::Outcome outcome;
            try {
                outcome = co_await shortcut->identify(pair, *item);
            } catch (...) {
                outcome = {};
            }
            if (!self) {
                out.finish();
                co_return;
            }
            if (outcome.result) {
                rememberResult(pair.fileURL, *outcome.result);
                out.push(success(pair.fileURL, *outcome.result));
            } else if (outcome.error) {
                out.push(failure(pair.fileURL, outcome.error));
            } else {
                filesForAI.append(pair);
            }
        }
    }

    if (filesForAI.isEmpty()) {
        out.finish();
        co_return;
    }

    // The AI step, one file after another.
    std::shared_ptr<AIClassification::Session> session;
    std::exception_ptr setupError;
    if (!m_stages.aiClassification || !m_stages.finalProcessing) {
        setupError = std::make_exception_ptr(
            std::logic_error("the identification steps of the renamer are not set up"));
    } else {
        try {
            session = co_await m_stages.aiClassification->prepare(filesForAI);
        } catch (...) {
            setupError = std::current_exception();
        }
        if (!self) {
            out.finish();
            co_return;
        }
    }
    for (const FilePair &pair : std::as_const(filesForAI)) {
        const QString name = fileName(pair.fileURL);
        log.info(u"Starting AI processing for '%1'"_s.arg(name));
        std::exception_ptr error = setupError;
        std::optional<RenamerResult> result;
        if (!error) {
            try {
                const AINormalizationResult answer = co_await session->checkedAnswer(pair);
                if (!self) {
                    out.finish();
                    co_return;
                }
                result = co_await m_stages.finalProcessing->process(answer, pair);
            } catch (...) {
                error = std::current_exception();
            }
            if (!self) {
                out.finish();
                co_return;
            }
        }
        if (error) {
            log.error(u"Processing pipeline failed for '%1': %2"_s.arg(
                name, describeRenamerFailure(error)));
            out.push(failure(pair.fileURL, error));
            continue;
        }
        log.info(
            u"Successfully processed '%1'. New name: '%2'"_s.arg(name, fileName(result->newURL)));
        rememberResult(pair.fileURL, *result);
        out.push(success(pair.fileURL, *result));
    }
    out.finish();
}

} // namespace kivora
