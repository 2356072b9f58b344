#pragma once

#include "media/AudioTrackLanguages.h"
#include "renamer/scoring/CandidateScoring.h"

namespace kivora {

class AppRenamerEngine;

// The scoring's sources in the running program: series details through the engine's TMDB client,
// the engine's season check, and the file's track languages. The engine must outlive this.
class EngineScoringSources final : public CandidateScoringSources
{
public:
    // `lookup` says who asks and where the backend is; its title and year hints are replaced by
    // the parse of each file.
    EngineScoringSources(AppRenamerEngine &engine, AudioLanguageLookup lookup);

    QCoro::Task<TMDB::TMDBTVDetails> tvDetails(qint64 seriesID) override;
    QCoro::Task<bool> needsSeasonResolution(qint64 seriesID, TMDB::TMDBTVDetails details,
                                            qint64 episode) override;
    QCoro::Task<std::optional<AudioTrackLanguages>>
    audioTrackLanguages(QUrl fileURL, QString title, std::optional<QString> year) override;

private:
    AppRenamerEngine &m_engine;
    AudioLanguageLookup m_lookup;
};

} // namespace kivora
