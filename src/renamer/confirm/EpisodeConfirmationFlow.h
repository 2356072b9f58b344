#pragma once

#include "media/AudioTrackLanguages.h"
#include "renamer/episodes/EpisodeHandOver.h"

namespace kivora {

class AppRenamerEngine;

// What follows the season and episode resolution of a file, always in this order: TMDB's season
// numbering, the runtime, the synopsis, the Sonarr cross-check and the season-count gate for a
// series episode; then the new name, folder and result. A film, and a file without an episode
// number, go straight to the placement. Main thread; the engine must outlive every call.
class EpisodeConfirmationFlow final : public EpisodeConfirmation
{
public:
    // `audio` reads a file's audio languages when the caller did not bring them.
    EpisodeConfirmationFlow(AppRenamerEngine &engine, AudioLanguageLookup audio)
        : m_engine(engine)
        , m_audio(std::move(audio))
    { }

    QCoro::Task<RenamerResult> confirmAndPlace(EpisodeHandOver file) override;
    QCoro::Task<std::optional<RenamerResult>> seasonZeroTitleMatch(EpisodeHandOver file) override;
    QCoro::Task<RenamerResult> airDateLookup(EpisodeHandOver file) override;

private:
    QCoro::Task<RenamerResult> confirmEpisode(EpisodeHandOver file);

    AppRenamerEngine &m_engine;
    AudioLanguageLookup m_audio;
};

} // namespace kivora
