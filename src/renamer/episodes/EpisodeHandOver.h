#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSearchResult.h"
#include "media/AudioTrackLanguages.h"
#include "renamer/RenamerResult.h"
#include "renamer/episodes/EpisodeTitles.h"

#include <QList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// Everything the resolution settled for one file, as the naming and placement stage receives it.
struct EpisodeHandOver
{
    TMDBSearchResult match; // the series or film the file belongs to, after any revival remap
    QList<TMDBSearchResult> alternatives;
    QUrl fileURL;
    QUrl scopeURL;
    std::optional<AudioTrackLanguages> tracks; // absent: read from the file
    ParsedInfo parsed; // as the caller gave it
    ParsedInfo working; // season, episode, end episode, episode title and media type decided
    std::optional<TMDB::TMDBTVDetails> seriesDetails; // absent for films and episodeless files
    // The seasons TMDB lists for the series (numbered ones other than 0, and unnumbered ones).
    qint64 seasonCount = 0;
    // TMDB's answer for the resolved season and episode, when the resolution asked and TMDB knew it.
    std::optional<EpisodeMatchResult> episodeDetails;
    std::optional<QString> titleInHand;
    std::optional<QString> remappingNote;
};

// The stage after season and episode resolution: it confirms the episode, renders the new name,
// picks the destination and builds the result. Implemented by the naming side.
class EpisodeConfirmation
{
public:
    virtual ~EpisodeConfirmation() = default;

    virtual QCoro::Task<RenamerResult> confirmAndPlace(EpisodeHandOver file) = 0;
    // A season 0 file without an episode number, looked up by its episode title. Nothing when the
    // request failed or no title matched (the stage logs why); the resolution then goes on.
    virtual QCoro::Task<std::optional<RenamerResult>>
    seasonZeroTitleMatch(EpisodeHandOver file) = 0;
    // A file named by its air date; always ends in a result, with or without an episode found.
    virtual QCoro::Task<RenamerResult> airDateLookup(EpisodeHandOver file) = 0;
};

} // namespace kivora
