#pragma once

#include "core/models/WatchlistItem.h"
#include "renamer/RenamerResult.h"
#include "renamer/engine/FilePair.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace kivora {

// Identifies files the household asked for from the request list and the Sonarr and Radarr
// grab histories, without asking the AI. The batch calls it in this order: refreshReleaseMap()
// once, itemForFileName() for every remaining file, prewarmEpisodeLists() with the matched
// items, then identify() file by file. Implementations keep their state in the engine's stores.
class RequestListShortcut
{
public:
    // A result: the file is identified. An error: the file ends with it (for example TMDB was
    // unreachable). Neither: the shortcut passes the file on to the AI.
    struct Outcome
    {
        std::optional<RenamerResult> result;
        std::exception_ptr error;
    };

    virtual ~RequestListShortcut() = default;

    // Reuses or rebuilds the map from grabbed release titles to request items.
    virtual QCoro::Task<> refreshReleaseMap() = 0;
    // The request item a file of this name belongs to, if any.
    virtual QCoro::Task<std::optional<WatchlistItem>> itemForFileName(QString fileName) = 0;
    // Loads what identify() will need for these items, all at once; never fails.
    virtual QCoro::Task<> prewarmEpisodeLists(QList<WatchlistItem> items) = 0;
    // Any exception thrown passes the file on to the AI, like an empty outcome.
    virtual QCoro::Task<Outcome> identify(FilePair file, WatchlistItem item) = 0;
};

} // namespace kivora
