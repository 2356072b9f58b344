#include "renamer/confirm/AirDateEpisode.h"

#include "core/AppLogger.h"
#include "renamer/confirm/UserFacingErrorMessage.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/EpisodeTitles.h"
#include "renamer/episodes/NamingUtilities.h"
#include "renamer/episodes/SeasonResolution.h"
#include "tmdb/TMDBClient.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString english = u"en-US"_s;

struct Aired
{
    qint64 season = 0;
    TMDB::TMDBEpisode episode;
};

// The first episode with the date, in the seasons' order (allSeasonDetails sorts them).
std::optional<Aired> firstAiredOn(const QString &date,
                                  const QList<TMDB::TMDBSeasonDetails> &seasons)
{
    for (const TMDB::TMDBSeasonDetails &season : seasons) {
        if (!season.seasonNumber)
            continue;
        for (const TMDB::TMDBEpisode &episode :
             season.episodes.value_or(QList<TMDB::TMDBEpisode>()))
            if (episode.airDate && *episode.airDate == date)
                return Aired {*season.seasonNumber, episode};
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<ParsedInfo> resolveAirDateEpisode(AppRenamerEngine *engine, qint64 seriesID,
                                              ParsedInfo parsed)
{
    AppLogger &log = AppLogger::shared();
    const QString date = parsed.airDate.value_or(QString());
    QList<TMDB::TMDBSeasonDetails> seasons;
    try {
        const TMDB::TMDBTVDetails details = co_await engine->tmdb().tvDetails(seriesID, english);
        seasons = co_await allSeasonDetails(engine, seriesID, details);
    } catch (const std::exception &error) {
        log.warning(u"📅 TMDB lookup failed for date-based episode: %1. Will use date directly in "
                    u"filename."_s.arg(describedError(error)));
        co_return parsed;
    }

    const std::optional<Aired> aired = firstAiredOn(date, seasons);
    if (!aired || !aired->episode.episodeNumber) {
        log.info(
            u"📅 No TMDB episode found for air date %1. Will use date directly in filename."_s.arg(
                date));
        co_return parsed;
    }
    std::optional<QString> title;
    if (aired->episode.name) {
        const QString trimmed = aired->episode.name->trimmed();
        if (!trimmed.isEmpty() && !isPlaceholderEpisodeTitle(trimmed))
            title = trimmed;
    }
    parsed.season = int(aired->season);
    parsed.episode = int(*aired->episode.episodeNumber);
    parsed.episodeTitle = title;
    parsed.airDate.reset();
    log.info(u"📅 Date resolved via TMDB: %1 → S%2E%3%4"_s.arg(
        date, formatEpisodeNumber(aired->season),
        formatEpisodeNumber(*aired->episode.episodeNumber), title ? u" - "_s + *title : QString()));
    co_return parsed;
}

} // namespace kivora
