#pragma once

#include "renamer/engine/FinalResolution.h"
#include "renamer/episodes/EpisodeHandOver.h"

namespace kivora {

class AppRenamerEngine;

// Settles the season, episode and media type of a matched file, then hands it to the confirmation
// stage. A file without an episode number is placed as it is, looked up by its special's title or
// air date, or refused. A series file's season is checked against TMDB: a season beyond the
// series' count may belong to a later revival entry of the same title or to a season TMDB merged;
// a missing season is found by walking TMDB's seasons. Main thread; the engine and the
// confirmation stage must outlive every call.
class ResolutionFlow final : public FinalResolution
{
public:
    ResolutionFlow(AppRenamerEngine &engine, EpisodeConfirmation &confirmation)
        : m_engine(engine)
        , m_confirmation(confirmation)
    { }

    QCoro::Task<RenamerResult> finalizeResult(TMDBSearchResult match,
                                              QList<TMDBSearchResult> alternatives, QUrl fileURL,
                                              ParsedInfo parsed, QUrl scopeURL,
                                              std::optional<AudioTrackLanguages> tracks) override;

    struct State;

private:
    QCoro::Task<RenamerResult> withoutEpisode(EpisodeHandOver file);
    QCoro::Task<RenamerResult> seriesEpisode(EpisodeHandOver file);
    QCoro::Task<State> remapRevival(State state);
    QCoro::Task<State> resolveFlat(State state);
    QCoro::Task<State> mergedSeason(State state);
    QCoro::Task<State> commonTail(State state);

    AppRenamerEngine &m_engine;
    EpisodeConfirmation &m_confirmation;
};

} // namespace kivora
