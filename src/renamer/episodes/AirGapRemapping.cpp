#include "renamer/episodes/AirGapRemapping.h"

#include "core/AppLogger.h"
#include "core/models/TMDBError.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/AirGapStrategies.h"
#include "renamer/episodes/EpisodeGroups.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Season = TMDB::TMDBTVDetails::Season;

enum class DirectCheck { titled, trusted, rejected };

AirGapRemapResult given(qint64 season, qint64 episode, std::optional<QString> title = {})
{
    AirGapRemapResult result;
    result.season = season;
    result.episode = episode;
    result.title = std::move(title);
    return result;
}

void trace(LogLevel level, const QString &category, const QString &message)
{
    AppLogger::shared().log(level, message, category);
}

// Only TMDB saying it has no such episode counts against the numbers; a failure to ask (network,
// decoding, another status) is no verdict on them.
bool isMissingEpisode(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TMDB::TMDBError &error) {
        return error.errorCase() == TMDB::TMDBError::Case::requestFailed
            && error.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

} // namespace

std::optional<Season> latestSeason(const QList<Season> &seasons)
{
    std::optional<Season> latest;
    for (const Season &season : seasons) {
        if (!latest || season.seasonNumber.value_or(0) > latest->seasonNumber.value_or(0))
            latest = season;
    }
    return latest;
}

QCoro::Task<AirGapRemapResult> remapAnimeEpisode(AppRenamerEngine *engine, qint64 seriesID,
                                                 TMDB::TMDBTVDetails details, qint64 season,
                                                 qint64 episode, bool remapToTMDB)
{
    const QPointer<AppRenamerEngine> self(engine);
    trace(LogLevel::debug, u"ER.1"_s, u"Episode mapping started"_s);
    const QList<Season> seasons = details.seasons.value_or(QList<Season>());

    const auto listed = std::find_if(seasons.cbegin(), seasons.cend(), [season](const Season &s) {
        return s.seasonNumber == season;
    });
    if (listed != seasons.cend() && listed->episodeCount.value_or(0) >= 1
        && episode <= *listed->episodeCount) {
        std::optional<TMDB::TMDBEpisode> record;
        std::exception_ptr failure;
        try {
            record = co_await engine->tmdb().episodeDetails(seriesID, season, episode, u"en-US"_s);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return given(season, episode);
        if (record && record->name && !record->name->isEmpty())
            co_return given(season, episode, record->name);
        // A later season may simply not be filled in at TMDB yet; season 1 numbers TMDB does not
        // know are more likely counted another way.
        if ((failure && !isMissingEpisode(failure)) || season >= 2) {
            trace(LogLevel::warning, u"ER.2"_s, u"Episode match accepted with missing title"_s);
            co_return given(season, episode);
        }
        trace(LogLevel::warning, u"ER.3"_s, u"Direct episode match invalid, trying alternatives"_s);
    }

    QList<Season> regular;
    qint64 highest = 0;
    for (const Season &entry : seasons) {
        if (entry.seasonNumber.value_or(0) >= 1) {
            regular.append(entry);
            highest = std::max(highest, *entry.seasonNumber);
        }
    }

    if (season > highest) {
        trace(LogLevel::debug, u"ER.4"_s,
              u"Season exceeds metadata range, checking alternate sources"_s);
        const std::optional<AirGapRemapResult> grouped =
            co_await remapViaEpisodeGroups(engine, seriesID, details, season, episode, remapToTMDB);
        if (!self)
            co_return given(season, episode);
        if (grouped) {
            trace(LogLevel::debug, u"ER.5"_s, u"Episode remapped via alternate source"_s);
            co_return *grouped;
        }
        trace(LogLevel::debug, u"ER.4"_s,
              u"Episode Groups unavailable, trying absolute episode mapping"_s);
        const std::optional<AirGapRemapResult> absolute =
            co_await remapAbsoluteEpisode(engine, seriesID, episode, details);
        if (!self)
            co_return given(season, episode);
        if (absolute) {
            trace(LogLevel::info, u"ER.10"_s, u"Merged-season absolute remap succeeded"_s);
            co_return *absolute;
        }
        const std::optional<AirGapRemapResult> aired =
            co_await remapViaAirDateGap(engine, seriesID, details, season, episode);
        if (aired) {
            trace(LogLevel::info, u"ER.12"_s,
                  u"Air-date gap remap succeeded for overflow season"_s);
            co_return *aired;
        }
        trace(LogLevel::warning, u"ER.6"_s,
              u"Season not found in any source, keeping original numbers"_s);
        co_return given(season, episode);
    }

    trace(LogLevel::debug, u"ER.7"_s, u"Trying alternate episode source"_s);
    const std::optional<AirGapRemapResult> grouped =
        co_await remapViaEpisodeGroups(engine, seriesID, details, season, episode, remapToTMDB);
    if (!self)
        co_return given(season, episode);
    if (grouped) {
        trace(LogLevel::debug, u"ER.8"_s, u"Episode remapped successfully"_s);
        co_return *grouped;
    }
    trace(LogLevel::debug, u"ER.9"_s, u"Trying sequential episode resolution"_s);
    const std::optional<AirGapRemapResult> absolute =
        co_await remapAbsoluteEpisode(engine, seriesID, episode, details);
    if (!self)
        co_return given(season, episode);
    if (absolute) {
        trace(LogLevel::debug, u"ER.10"_s, u"Episode resolved via sequential walk"_s);
        co_return *absolute;
    }
    trace(LogLevel::warning, u"ER.11"_s,
          u"Sequential resolution failed, trying date-based approach"_s);
    const std::optional<AirGapRemapResult> aired =
        co_await remapViaAirDateGap(engine, seriesID, details, season, episode);
    if (!self)
        co_return given(season, episode);
    if (aired) {
        trace(LogLevel::debug, u"ER.12"_s, u"Episode resolved via date-based approach"_s);
        co_return *aired;
    }

    const std::optional<Season> latest = latestSeason(regular);
    if (latest && episode <= latest->episodeCount.value_or(0)) {
        std::optional<QString> title;
        try {
            const TMDB::TMDBEpisode record = co_await engine->tmdb().episodeDetails(
                seriesID, *latest->seasonNumber, episode, u"en-US"_s);
            title = record.name;
        } catch (...) {
            // The latest season stands without a title.
        }
        trace(LogLevel::debug, u"ER.13"_s, u"Episode assigned to latest known season"_s);
        co_return given(*latest->seasonNumber, episode, title);
    }
    trace(LogLevel::warning, u"ER.14"_s,
          u"All episode resolution strategies exhausted, using original numbers"_s);
    co_return given(season, episode);
}

} // namespace kivora
