#include "renamer/episodes/AirGapStrategies.h"

#include "core/AppLogger.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Season = TMDB::TMDBTVDetails::Season;

// Neighbouring episodes further apart than this belong to different broadcast blocks.
constexpr qint64 longestPauseInBlockSeconds = 90 * 24 * 60 * 60;

QList<Season> countedSeasons(const TMDB::TMDBTVDetails &details)
{
    QList<Season> counted;
    for (const Season &season : details.seasons.value_or(QList<Season>())) {
        if (season.seasonNumber.value_or(0) >= 1 && season.episodeCount.value_or(0) >= 1)
            counted.append(season);
    }
    sortSeasonsByNumber(counted);
    return counted;
}

QCoro::Task<std::optional<TMDB::TMDBEpisode>>
episodeOrNothing(QPointer<AppRenamerEngine> engine, qint64 seriesID, qint64 season, qint64 episode)
{
    if (!engine)
        co_return std::nullopt;
    try {
        TMDB::TMDBEpisode record =
            co_await engine->tmdb().episodeDetails(seriesID, season, episode, u"en-US"_s);
        co_return record;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<AirGapRemapResult>> remapAbsoluteEpisode(AppRenamerEngine *engine,
                                                                   qint64 seriesID,
                                                                   qint64 absoluteEpisode,
                                                                   TMDB::TMDBTVDetails details)
{
    const QList<Season> counted = countedSeasons(details);
    if (counted.isEmpty() || absoluteEpisode < 1)
        co_return std::nullopt;
    const QPointer<AppRenamerEngine> self(engine);

    qint64 total = 0;
    for (const Season &season : counted) {
        const qint64 before = total;
        total += *season.episodeCount;
        if (total < absoluteEpisode)
            continue;
        const qint64 episode = absoluteEpisode - before;
        const std::optional<TMDB::TMDBEpisode> record =
            co_await episodeOrNothing(self, seriesID, *season.seasonNumber, episode);
        if (record && record->name && !record->name->isEmpty()) {
            AirGapRemapResult confirmed;
            confirmed.season = *season.seasonNumber;
            confirmed.episode = episode;
            confirmed.title = record->name;
            co_return confirmed;
        }
        AppLogger::shared().warning(
            u"Potential match found but details unavailable, extrapolating"_s, u"ER.16"_s);
        break;
    }

    // Counted from the end of the season before the last one, so a number past TMDB's count runs
    // on in the last season.
    const Season &last = counted.constLast();
    qint64 countedTotal = 0;
    for (const Season &season : counted)
        countedTotal += *season.episodeCount;
    const qint64 episode = absoluteEpisode - (countedTotal - *last.episodeCount);
    AppLogger::shared().debug(u"Episode beyond known range, extrapolating"_s, u"ER.17"_s);
    // A confirm that failed in an earlier season leaves no place in the last one.
    std::optional<TMDB::TMDBEpisode> record;
    if (episode >= 1)
        record = co_await episodeOrNothing(self, seriesID, *last.seasonNumber, episode);
    if (!record) {
        AppLogger::shared().warning(u"Could not resolve episode number"_s, u"ER.15"_s);
        co_return std::nullopt;
    }
    AirGapRemapResult extrapolated;
    extrapolated.season = *last.seasonNumber;
    extrapolated.episode = episode;
    extrapolated.title = record->name;
    co_return extrapolated;
}

QCoro::Task<std::optional<AirGapRemapResult>> remapViaAirDateGap(AppRenamerEngine *engine,
                                                                 qint64 seriesID,
                                                                 TMDB::TMDBTVDetails details,
                                                                 qint64 season, qint64 episode)
{
    QList<qint64> regular;
    for (const Season &entry : details.seasons.value_or(QList<Season>())) {
        if (entry.seasonNumber.value_or(0) >= 1)
            regular.append(*entry.seasonNumber);
    }
    if (regular.isEmpty())
        co_return std::nullopt;

    const QList<TMDB::TMDBEpisode> episodes = co_await fetchEpisodes(engine, seriesID, regular);
    QList<DatedEpisode> dated;
    for (const TMDB::TMDBEpisode &record : episodes) {
        if (const std::optional<QDateTime> aired =
                airDateInstant(record.airDate.value_or(QString())))
            dated.append({record, *aired});
    }
    sortByAirDate(dated);

    QList<QList<TMDB::TMDBEpisode>> blocks;
    for (qsizetype i = 0; i < dated.size(); ++i) {
        if (i == 0
            || dated.at(i - 1).second.secsTo(dated.at(i).second) > longestPauseInBlockSeconds)
            blocks.append(QList<TMDB::TMDBEpisode>());
        blocks.last().append(dated.at(i).first);
    }
    if (season < 1 || season > blocks.size())
        co_return std::nullopt;
    const QList<TMDB::TMDBEpisode> &block = blocks.at(season - 1);
    if (episode < 1 || episode > block.size())
        co_return std::nullopt;
    const TMDB::TMDBEpisode &found = block.at(episode - 1);
    if (!found.seasonNumber || !found.episodeNumber)
        co_return std::nullopt;
    AirGapRemapResult result;
    result.season = *found.seasonNumber;
    result.episode = *found.episodeNumber;
    result.title = found.name;
    co_return result;
}

} // namespace kivora
