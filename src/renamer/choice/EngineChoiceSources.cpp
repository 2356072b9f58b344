#include "renamer/choice/EngineChoiceSources.h"

#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/EpisodeTitles.h"
#include "renamer/episodes/SeasonResolution.h"
#include "tmdb/TMDBClient.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QCoro::Task<TMDB::TMDBEpisode> EngineChoiceSources::episodeDetails(qint64 seriesID, qint64 season,
                                                                   qint64 episode)
{
    co_return co_await m_engine.tmdb().episodeDetails(seriesID, season, episode, u"en-US"_s);
}

QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
EngineChoiceSources::allSeasonDetails(qint64 seriesID, TMDB::TMDBTVDetails details)
{
    co_return co_await kivora::allSeasonDetails(&m_engine, seriesID, std::move(details));
}

QCoro::Task<TMDB::TMDBAlternativeTitles> EngineChoiceSources::alternativeTitles(qint64 seriesID)
{
    co_return co_await m_engine.tmdb().alternativeTitles(seriesID);
}

QCoro::Task<std::optional<QString>>
EngineChoiceSources::episodeOverview(qint64 seriesID, qint64 season, qint64 episode)
{
    const std::optional<EpisodeMatchResult> found =
        co_await episodeTitle(&m_engine, seriesID, season, episode);
    co_return found ? found->overview : std::nullopt;
}

} // namespace kivora
