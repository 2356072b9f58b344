#pragma once

#include "core/models/TMDBSearchResult.h"
#include "media/AudioTrackLanguages.h"
#include "renamer/RenamerResult.h"
#include "renamer/episodes/EpisodeHandOver.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class AppRenamerEngine;

// `url` itself when it is an existing folder, else the folder that holds it.
QUrl containingDirectory(const QUrl &url);

// The Sonarr series of a match, from the request items the batch knows: the Sonarr id of the first
// item with the match's TMDB id, by source title in sort order so the answer never depends on hash
// order. Nothing when that item has no Sonarr id or no item has the TMDB id.
std::optional<qint64> sonarrSeriesID(AppRenamerEngine &engine, const TMDBSearchResult &match);

// The last stage of a file's resolution: its new name, its folder (the kind's library folder with
// series and season folders, an existing series folder in the other library, a film's sort folder,
// or the folder it was found in) and its audio languages, as one result. Moves nothing and makes
// no folder. Main thread; the engine must be alive when it is called (nothing of it is used after
// the first wait).
QCoro::Task<RenamerResult> placeFile(AppRenamerEngine *engine, EpisodeHandOver file,
                                     AudioLanguageLookup audio);

} // namespace kivora
