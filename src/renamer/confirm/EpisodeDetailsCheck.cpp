#include "renamer/confirm/EpisodeDetailsCheck.h"

#include "core/AppLogger.h"
#include "core/models/TMDBSeasonModels.h"
#include "renamer/RenamerError.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/DurationPreScan.h"
#include "renamer/episodes/EpisodeIndex.h"
#include "renamer/episodes/NamingUtilities.h"
#include "tmdb/TMDBClient.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString english = u"en-US"_s;

// How far apart, in minutes, the file and TMDB's runtime may be for each verdict.
constexpr double matchMinutes = 5;
constexpr double nearMatchMinutes = 15;
// A TMDB episode this short against a file this much longer is an extra, not the episode.
constexpr qint64 shortExtraMinutes = 10;
constexpr double severeGapMinutes = 60;
constexpr qsizetype overviewLength = 200;

} // namespace

QCoro::Task<std::optional<qint64>> seasonNumberingCheck(AppRenamerEngine *engine, qint64 seriesID,
                                                        qint64 season, qint64 episode)
{
    TMDB::TMDBSeasonDetails details;
    try {
        details = co_await engine->tmdb().seasonDetails(seriesID, season, english);
    } catch (const std::exception &) {
        // The file keeps its numbers; the check is a refinement, not a gate.
        co_return std::nullopt;
    }
    QList<TMDB::TMDBEpisode> episodes = details.episodes.value_or(QList<TMDB::TMDBEpisode>());
    // A season that lists the file's number holds the file's episode: reading by position would
    // shift every episode of a season that starts at 0 onto its neighbour's number.
    const bool listed =
        std::any_of(episodes.cbegin(), episodes.cend(),
                    [&](const TMDB::TMDBEpisode &entry) { return entry.episodeNumber == episode; });
    if (listed || episode < 1 || episode > episodes.size())
        co_return std::nullopt;
    std::stable_sort(episodes.begin(), episodes.end(),
                     [](const TMDB::TMDBEpisode &a, const TMDB::TMDBEpisode &b) {
                         return a.episodeNumber.value_or(0) < b.episodeNumber.value_or(0);
                     });
    const std::optional<qint64> renumbered = episodes.at(episode - 1).episodeNumber;
    if (!renumbered)
        co_return std::nullopt;
    AppLogger::shared().info(
        u"TMDB seasonDetails numbering divergence: file has E%1 but seasonDetails reports E%2 at "
        u"position %3. Renaming to S%4E%5."_s.arg(
            formatEpisodeNumber(episode), formatEpisodeNumber(*renumbered),
            QString::number(episode), formatEpisodeNumber(season),
            formatEpisodeNumber(*renumbered)));
    co_return renumbered;
}

void checkEpisodeRuntime(AppRenamerEngine &engine, const EpisodeMatchResult &details,
                         const QUrl &fileURL)
{
    if (!details.runtime || *details.runtime < 1)
        return;
    const auto cached = engine.fileDurationCache().constFind(fileURL);
    if (cached == engine.fileDurationCache().cend())
        return;
    const double seconds = *cached;
    const qint64 runtime = *details.runtime;
    const double gap = std::abs(seconds - double(runtime) * 60) / 60;
    const QString file = formatSecondsAsHoursAndMinutes(seconds);
    const QString tmdb = QString::number(runtime) + u"m"_s;
    const QString gapText = QString::number(gap, 'f', 0);
    AppLogger &log = AppLogger::shared();

    if (gap <= matchMinutes) {
        log.info(u"Runtime match: file duration %1 is within 5 min of TMDB runtime %2. High "
                 u"confidence."_s.arg(file, tmdb));
    } else if (gap <= nearMatchMinutes) {
        log.info(u"Runtime near-match: file %1 vs TMDB %2 (%3 min difference)."_s.arg(file, tmdb,
                                                                                      gapText));
    } else if (runtime <= shortExtraMinutes && gap > severeGapMinutes) {
        log.error(u"SEVERE runtime mismatch: file %1 vs TMDB %2 (%3 min difference). TMDB episode "
                  u"appears to be a promo/featurette, not the actual content. This is likely a "
                  u"misclassification — the file may be a movie, not a TV episode."_s.arg(
                      file, tmdb, gapText));
        throw RenamerError::fileNotProcessable(
            u"file runs %1 but TMDB's episode runs %2, so the episode match is almost certainly "
            u"wrong"_s.arg(file, tmdb));
    } else {
        log.warning(u"Runtime MISMATCH: file %1 vs TMDB %2 (%3 min difference). Possible wrong "
                    u"episode match or director's cut."_s.arg(file, tmdb, gapText));
    }
}

void noteEpisodeOverview(const EpisodeMatchResult &details)
{
    if (!details.overview || details.overview->isEmpty())
        return;
    const QString &overview = *details.overview;
    const QString shown =
        overview.size() > overviewLength ? overview.left(overviewLength) + u"…"_s : overview;
    AppLogger::shared().debug(u"Episode overview: "_s + shown);
}

QCoro::Task<std::optional<QString>> flatEpisodeTitle(AppRenamerEngine *engine, qint64 seriesID,
                                                     qint64 flatEpisode)
{
    const std::optional<QList<AppRenamerEngine::TMDBEpisodeIndexEntry>> index =
        co_await buildEpisodeIndex(engine, seriesID);
    if (!index)
        co_return std::nullopt;
    for (const AppRenamerEngine::TMDBEpisodeIndexEntry &entry : *index)
        if (entry.flatEpisode == flatEpisode)
            co_return entry.title;
    co_return std::nullopt;
}

QCoro::Task<NumberingFallback> numberingFallback(AppRenamerEngine *engine, QString seriesTitle,
                                                 qint64 seriesID, qint64 season, qint64 episode)
{
    AppLogger &log = AppLogger::shared();
    QPointer<AppRenamerEngine> alive(engine);
    qint64 earlier = 0;
    for (qint64 number = 1; number < season; ++number) {
        try {
            const TMDB::TMDBSeasonDetails details =
                co_await engine->tmdb().seasonDetails(seriesID, number, english);
            earlier += details.episodes ? details.episodes->size() : 0;
        } catch (const std::exception &) {
            // A season TMDB cannot show counts as empty; the running number may still be found.
        }
        if (!alive)
            co_return NumberingFallback();
    }
    const qint64 flat = earlier + episode;
    const QString from =
        u"S"_s + formatEpisodeNumber(season) + u"E"_s + formatEpisodeNumber(episode);

    NumberingFallback found;
    if (earlier >= 1) {
        const std::optional<EpisodeMatchResult> details =
            co_await episodeTitle(engine, seriesID, season, flat);
        if (!alive)
            co_return NumberingFallback();
        if (details) {
            log.info(u"Continuous-numbering fallback: %1 → TMDB S%2E%3 — title: '%4'. Filename "
                     u"will use E%3."_s.arg(from, formatEpisodeNumber(season),
                                            formatEpisodeNumber(flat), details->title));
            found.details = details;
            found.episode = flat;
            found.title = details->title;
            co_return found;
        }
    }

    const std::optional<QString> title = co_await flatEpisodeTitle(engine, seriesID, flat);
    if (title) {
        log.info(u"Flat-number fallback: %1 → flat episode %2 — title: '%3'. Filename will use "
                 u"E%4."_s.arg(from, QString::number(flat), *title, formatEpisodeNumber(flat)));
        found.episode = flat;
        found.title = title;
        co_return found;
    }
    warnNoUsableEpisodeTitle(seriesTitle, seriesID, season, episode);
    co_return found;
}

void warnNoUsableEpisodeTitle(const QString &seriesTitle, qint64 seriesID, qint64 season,
                              qint64 episode)
{
    AppLogger::shared().warning(
        u"⚠️ No usable episode title for '%1' S%2E%3 (TMDB ID: %4) — TMDB has none, or only "
        u"a "
        u"placeholder. Naming the file without one; it will not be revisited if TMDB publishes "
        u"one later. If the numbering also looks wrong, the series match may be."_s.arg(
            seriesTitle, formatEpisodeNumber(season), formatEpisodeNumber(episode),
            QString::number(seriesID)));
}

} // namespace kivora
