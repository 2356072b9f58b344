#pragma once

#include "renamer/choice/CandidateValidation.h"

namespace kivora {

class AppRenamerEngine;

// The choice's sources in the running program: episodes, alternative titles and season lists
// through the engine's TMDB client and season cache, episode plots through the engine's episode
// titles. The engine must outlive this.
class EngineChoiceSources final : public MatchChoiceSources
{
public:
    explicit EngineChoiceSources(AppRenamerEngine &engine)
        : m_engine(engine)
    { }

    QCoro::Task<TMDB::TMDBEpisode> episodeDetails(qint64 seriesID, qint64 season,
                                                  qint64 episode) override;
    QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
    allSeasonDetails(qint64 seriesID, TMDB::TMDBTVDetails details) override;
    QCoro::Task<TMDB::TMDBAlternativeTitles> alternativeTitles(qint64 seriesID) override;
    QCoro::Task<std::optional<QString>> episodeOverview(qint64 seriesID, qint64 season,
                                                        qint64 episode) override;

private:
    AppRenamerEngine &m_engine;
};

} // namespace kivora
