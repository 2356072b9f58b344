#include "renamer/shortcut/ArrRequestShortcut.h"

#include "arr/DownloadCompletionLedger.h"
#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "backend/SharedResult.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "renamer/RenamerError.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/FinalResolution.h"
#include "renamer/parsing/MatchingPredicates.h"
#include "renamer/parsing/ReleaseText.h"
#include "renamer/shortcut/RequestItemMatching.h"
#include "renamer/shortcut/RequestItemSource.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QString errorText(const std::exception_ptr &error)
{
    return describeRenamerFailure(error);
}

bool isTransient(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &thrown) {
        return isTMDBUnreachable(thrown);
    } catch (...) {
        return false;
    }
}

// A group of concurrent fetches: it ends when the last one has finished.
struct FetchGroup
{
    qsizetype pending = 0;
    SharedResult<bool> done;

    void finishOne()
    {
        if (--pending == 0)
            done.set(true);
    }
};

QCoro::Task<> fetchSonarrHistory(std::shared_ptr<FetchGroup> group,
                                 std::shared_ptr<ArrRequestShortcut::Histories> histories,
                                 QPointer<AppRenamerEngine> engine, SonarrConnection connection)
{
    try {
        if (engine) {
            QList<SonarrHistoryRecord> records =
                co_await engine->sonarrService().history(std::nullopt, connection);
            histories->sonarr = std::move(records);
        }
    } catch (...) { }
    group->finishOne();
}

QCoro::Task<> fetchRadarrHistory(std::shared_ptr<FetchGroup> group,
                                 std::shared_ptr<ArrRequestShortcut::Histories> histories,
                                 QPointer<AppRenamerEngine> engine, RadarrConnection connection)
{
    try {
        if (engine) {
            QList<RadarrHistoryRecord> records =
                co_await engine->radarrService().fetchHistory(std::nullopt, connection);
            histories->radarr = std::move(records);
        }
    } catch (...) { }
    group->finishOne();
}

QCoro::Task<> prewarmSonarrList(std::shared_ptr<FetchGroup> group,
                                QPointer<AppRenamerEngine> engine, WatchlistItem item,
                                SonarrConnection connection)
{
    try {
        if (engine) {
            const qint64 seriesId = *item.sonarrId;
            QList<SonarrFullEpisode> episodes =
                co_await engine->sonarrService().episodes(seriesId, connection);
            const qsizetype count = episodes.size();
            if (engine)
                engine->sonarrEpisodeCache().insert(seriesId, std::move(episodes));
            AppLogger::shared().info(
                u"⚡ Pre-warmed Sonarr episode cache: %1 episodes for '%2' (seriesId=%3)"_s.arg(
                    QString::number(count), item.title, QString::number(seriesId)));
        }
    } catch (...) { }
    group->finishOne();
}

QCoro::Task<> prewarmTmdbDetails(std::shared_ptr<FetchGroup> group,
                                 QPointer<AppRenamerEngine> engine, WatchlistItem item)
{
    try {
        if (engine) {
            if (item.mediaType == MediaType::movie)
                co_await engine->tmdb().movieDetails(item.tmdbId);
            else
                co_await engine->tmdb().tvDetails(item.tmdbId, u"en-US"_s);
        }
    } catch (...) { }
    group->finishOne();
}

} // namespace

ArrRequestShortcut::ArrRequestShortcut(AppRenamerEngine &engine, RequestItemSource &items,
                                       FinalResolution &finalization,
                                       DownloadCompletionLedger &ledger, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_items(items)
    , m_finalization(finalization)
    , m_ledger(ledger)
{ }

std::optional<SonarrConnection> ArrRequestShortcut::usableSonarr() const
{
    std::optional<SonarrConnection> connection = m_engine.settings().realSonarrConnection();
    if (!connection || !connection->isConnected)
        return std::nullopt;
    return connection;
}

std::optional<RadarrConnection> ArrRequestShortcut::usableRadarr() const
{
    std::optional<RadarrConnection> connection = m_engine.settings().realRadarrConnection();
    if (!connection || !connection->isConnected)
        return std::nullopt;
    return connection;
}

// --- The release map ---

QCoro::Task<> ArrRequestShortcut::refreshReleaseMap()
{
    const QPointer<ArrRequestShortcut> self(this);
    const QList<WatchlistItem> linked = arrKnownItems(m_items.requestItems());
    const std::optional<SonarrConnection> sonarr = usableSonarr();
    const std::optional<RadarrConnection> radarr = usableRadarr();

    QHash<QString, WatchlistItem> &map = m_engine.sourceTitleToWatchlistItem();
    std::optional<std::chrono::nanoseconds> &builtAt = m_engine.sourceTitleCacheTime();
    // Monotonic time: a clock set back must not keep a stale map alive.
    if (builtAt) {
        const auto age = std::chrono::duration_cast<std::chrono::seconds>(
            m_engine.clock().monotonicNow() - *builtAt);
        const std::chrono::seconds lifetime = map.isEmpty() ? emptyMapLifetime : filledMapLifetime;
        if (age < lifetime) {
            AppLogger::shared().debug(
                u"Watchlist bypass: reusing cached %1 sourceTitle→item mappings (age: %2s)"_s.arg(
                    QString::number(map.size()), QString::number(age.count())));
            co_return;
        }
    }
    map.clear();
    if (linked.isEmpty() || (!sonarr && !radarr))
        co_return;

    const Histories histories = co_await fetchGrabHistories(sonarr, radarr);
    if (!self)
        co_return;

    QHash<qint64, WatchlistItem> bySeries;
    QHash<qint64, WatchlistItem> byMovie;
    for (const WatchlistItem &item : linked) {
        if (item.sonarrId)
            bySeries.insert(*item.sonarrId, item);
        if (item.radarrId)
            byMovie.insert(*item.radarrId, item);
    }
    QHash<QString, WatchlistItem> &filled = m_engine.sourceTitleToWatchlistItem();
    for (const SonarrHistoryRecord &record :
         histories.sonarr.value_or(QList<SonarrHistoryRecord>())) {
        if (record.eventType != u"grabbed"_s || !record.sourceTitle || record.sourceTitle->isEmpty()
            || !bySeries.contains(record.seriesId))
            continue;
        filled.insert(record.sourceTitle->toLower(), bySeries.value(record.seriesId));
    }
    for (const RadarrHistoryRecord &record :
         histories.radarr.value_or(QList<RadarrHistoryRecord>())) {
        if (record.eventType != u"grabbed"_s || !record.sourceTitle || record.sourceTitle->isEmpty()
            || !byMovie.contains(record.movieId))
            continue;
        filled.insert(record.sourceTitle->toLower(), byMovie.value(record.movieId));
    }
    m_engine.sourceTitleCacheTime() = m_engine.clock().monotonicNow();
    AppLogger::shared().info(
        u"Watchlist bypass: built %1 sourceTitle→item mappings from Sonarr/Radarr history."_s.arg(
            filled.size()));
}

QCoro::Task<ArrRequestShortcut::Histories>
ArrRequestShortcut::fetchGrabHistories(std::optional<SonarrConnection> sonarr,
                                       std::optional<RadarrConnection> radarr)
{
    auto histories = std::make_shared<Histories>();
    auto group = std::make_shared<FetchGroup>();
    group->pending = qsizetype(sonarr.has_value()) + qsizetype(radarr.has_value());
    if (group->pending == 0)
        co_return Histories();
    const QPointer<AppRenamerEngine> engine(&m_engine);
    if (sonarr)
        fetchSonarrHistory(group, histories, engine, *sonarr);
    if (radarr)
        fetchRadarrHistory(group, histories, engine, *radarr);
    co_await group->done.wait();
    co_return Histories(*histories);
}

QCoro::Task<std::optional<WatchlistItem>> ArrRequestShortcut::itemForFileName(QString fileName)
{
    co_return requestItemForFileName(fileName, m_engine.sourceTitleToWatchlistItem(),
                                     m_items.requestItems());
}

QCoro::Task<> ArrRequestShortcut::prewarmEpisodeLists(QList<WatchlistItem> items)
{
    auto group = std::make_shared<FetchGroup>();
    const QPointer<AppRenamerEngine> engine(&m_engine);
    const std::optional<SonarrConnection> sonarr = usableSonarr();
    // Counted before any fetch starts, so a fetch that ends at once cannot end the group early.
    group->pending = 1;
    for (const WatchlistItem &item : std::as_const(items)) {
        if (sonarr && item.sonarrId && item.mediaType != MediaType::movie
            && !m_engine.sonarrEpisodeCache().find(*item.sonarrId)) {
            ++group->pending;
            prewarmSonarrList(group, engine, item, *sonarr);
        }
        ++group->pending;
        prewarmTmdbDetails(group, engine, item);
    }
    group->finishOne();
    co_await group->done.wait();
}

// --- Validation ---

bool ArrRequestShortcut::shouldRejectBypass(const WatchlistItem &item, const QString &fileName)
{
    if (hasAnimeIndicators(fileName) && item.mediaType == MediaType::series) {
        AppLogger::shared().debug(
            u"Bypass validation: filename '%1' has anime indicators but "
            u"watchlist item '%2' is .series (not .anime)."_s.arg(fileName, item.title));
        return true;
    }
    const std::optional<int> episode = fileEpisodeNumber(fileName);
    if (!episode || !item.sonarrId)
        return false;
    const QList<SonarrFullEpisode> *episodes = m_engine.sonarrEpisodeCache().find(*item.sonarrId);
    if (!episodes)
        return false;
    const qint64 highest = highestEpisodeNumber(*episodes);
    if (highest < 1 || 2 * highest >= *episode)
        return false;
    AppLogger::shared().debug(
        u"Bypass validation: episode %1 far exceeds '%2' max episode %3. Likely wrong series."_s
            .arg(QString::number(*episode), item.title, QString::number(highest)));
    return true;
}

// --- The film branch ---

QCoro::Task<ArrRequestShortcut::FilmReading>
ArrRequestShortcut::readFilm(QString fileName, WatchlistItem item, RadarrConnection connection)
{
    const QPointer<ArrRequestShortcut> self(this);
    AppLogger &log = AppLogger::shared();
    FilmReading reading {item.title,
                         item.year ? std::optional(QString::number(*item.year)) : std::nullopt,
                         std::nullopt, false};
    // Radarr naming another film means the name fits the request's title but is another film
    // of that title (an original and its remake): filing it under the request would be wrong.
    const auto refuse = [&](qint64 otherTmdbId) {
        log.info(u"⚡ Radarr names another film (TMDB ID: %1) for '%2' than '%3' (TMDB ID: %4). "
                 u"Falling back to AI."_s.arg(QString::number(otherTmdbId), fileName, item.title,
                                              QString::number(item.tmdbId)));
        reading.refused = true;
    };

    std::optional<RadarrService::GrabMatch> grab;
    std::exception_ptr historyError;
    try {
        grab =
            co_await m_engine.radarrService().grabbedHistory(fileName, *item.radarrId, connection);
    } catch (...) {
        historyError = std::current_exception();
    }
    if (!self)
        co_return reading;
    if (historyError)
        log.debug(u"⚡ Radarr history lookup failed for '%1': %2"_s.arg(fileName,
                                                                       errorText(historyError)));
    if (grab) {
        m_ledger.recordCompleted(u"Radarr"_s, grab->downloadId, m_engine.clock().now());
        if (grab->year)
            reading.year = QString::number(*grab->year);
        log.info(u"⚡ Radarr history confirmed '%1' → '%2' (%3)"_s.arg(
            fileName, grab->title, grab->year ? QString::number(*grab->year) : u"?"_s));
        if (grab->tmdbId > 0 && grab->tmdbId != item.tmdbId) {
            refuse(grab->tmdbId);
            co_return reading;
        }
        if (grab->title != item.title) {
            reading.title = grab->title;
            co_return reading;
        }
        reading.title = grab->title;
    }

    std::optional<RadarrParseResult> parsed;
    std::exception_ptr parseError;
    try {
        parsed = co_await m_engine.radarrService().parse(fileName, connection);
    } catch (...) {
        parseError = std::current_exception();
    }
    if (!self)
        co_return reading;
    if (parseError) {
        log.debug(u"⚡ Radarr parse failed for '%1': %2"_s.arg(fileName, errorText(parseError)));
        co_return reading;
    }
    if (!parsed)
        co_return reading;
    if (parsed->movieTitle)
        reading.title = *parsed->movieTitle;
    if (parsed->year) {
        reading.year = QString::number(*parsed->year);
        reading.releaseYear = parsed->year;
    }
    log.info(u"⚡ Radarr parse confirmed '%1' → '%2' (%3)"_s.arg(
        fileName, parsed->movieTitle.value_or(u"?"_s),
        parsed->year ? QString::number(*parsed->year) : u"?"_s));
    if (parsed->tmdbId && *parsed->tmdbId > 0 && *parsed->tmdbId != item.tmdbId)
        refuse(*parsed->tmdbId);
    co_return reading;
}

// --- The TMDB match ---

QCoro::Task<std::pair<TMDBSearchResult, QList<TMDBSearchResult>>>
ArrRequestShortcut::bypassMatch(WatchlistItem item, std::optional<qint64> releaseYear)
{
    TMDBSearchResult match;
    if (item.mediaType == MediaType::movie) {
        const TMDB::TMDBMovieDetails details = co_await m_engine.tmdb().movieDetails(item.tmdbId);
        match = searchResult(TMDBDetails(details), false);
        const std::optional<QString> year = TMDBSearchResult::earlierYear(match.year, releaseYear);
        if (year != match.year) {
            AppLogger::shared().info(
                u"⚡ '%1': TMDB year %2 is a later re-release; naming with the release's year %3 "
                u"so Plex matches the original film."_s.arg(
                    match.title, match.year.value_or(u"?"_s), year.value_or(u"?"_s)));
            match = match.withYear(year);
        }
    } else {
        const TMDB::TMDBTVDetails details =
            co_await m_engine.tmdb().tvDetails(item.tmdbId, u"en-US"_s);
        match = searchResult(TMDBDetails(details), true);
    }
    co_return std::pair(match, QList<TMDBSearchResult> {match});
}

// --- One file ---

QCoro::Task<RequestListShortcut::Outcome> ArrRequestShortcut::identify(FilePair file,
                                                                       WatchlistItem item)
{
    const QPointer<ArrRequestShortcut> self(this);
    AppLogger &log = AppLogger::shared();
    const QString fileName = file.fileURL.fileName();

    if (shouldRejectBypass(item, fileName)) {
        log.info(u"⚡ Watchlist bypass rejected for '%1' — anime/episode-count mismatch with '%2' "
                 u"(TMDb ID: %3). Falling back to AI."_s.arg(fileName, item.title,
                                                             QString::number(item.tmdbId)));
        co_return Outcome {};
    }

    EpisodeInfo episode;
    if (item.mediaType != MediaType::movie) {
        const std::optional<EpisodeInfo> resolved = co_await resolveBypassEpisode(item, fileName);
        if (!self || !resolved)
            co_return Outcome {};
        episode = *resolved;
    }

    FilmReading film {item.title,
                      item.year ? std::optional(QString::number(*item.year)) : std::nullopt,
                      std::nullopt, false};
    if (item.mediaType == MediaType::movie && item.radarrId) {
        if (const std::optional<RadarrConnection> radarr = usableRadarr()) {
            film = co_await readFilm(fileName, item, *radarr);
            if (!self || film.refused)
                co_return Outcome {};
        }
    }

    ParsedInfo parsed;
    parsed.title = film.title;
    parsed.year = film.year;
    parsed.season = episode.season;
    parsed.episode = episode.episode;
    parsed.endEpisode = episode.endEpisode;
    parsed.episodeTitle = episode.episodeTitle;
    parsed.airDate = episode.airDate;
    parsed.mediaType = item.mediaType;
    parsed.seasonExplicitInFilename = episode.seasonExplicit;
    parsed.seasonFromSxxExxPattern = episode.seasonExplicit;
    parsed.releaseGroup = releaseGroup(fileName);

    QString matched =
        u"⚡ Watchlist bypass: '%1' matched to '%2' (TMDb ID: %3). Skipping AI "
        u"classification and search."_s.arg(fileName, item.title, QString::number(item.tmdbId));
    if (episode.seasonExplicit)
        matched += u" Season %1 is explicit from filename."_s.arg(episode.season.value_or(0));
    if (parsed.releaseGroup)
        matched += u" Release group: "_s + *parsed.releaseGroup;
    log.info(matched);

    std::optional<RenamerResult> result;
    std::exception_ptr error;
    try {
        const std::pair<TMDBSearchResult, QList<TMDBSearchResult>> match =
            co_await bypassMatch(item, film.releaseYear);
        if (!self)
            co_return Outcome {};
        result = co_await m_finalization.finalizeResult(match.first, match.second, file.fileURL,
                                                        parsed, file.scopeURL, std::nullopt);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return Outcome {};
    if (error) {
        if (isTransient(error)) {
            log.warning(
                u"⚡ Watchlist bypass could not reach TMDB for '%1': %2. Not sent to AI."_s.arg(
                    fileName, errorText(error)));
            co_return Outcome {std::nullopt, error};
        }
        log.warning(u"⚡ Watchlist bypass failed for '%1': %2. Falling back to AI."_s.arg(
            fileName, errorText(error)));
        co_return Outcome {};
    }
    log.info(u"⚡ Watchlist bypass succeeded for '%1'. New name: '%2'"_s.arg(
        fileName, result->newURL.fileName()));
    co_return Outcome {result, {}};
}

} // namespace kivora
