#pragma once

#include "renamer/RenamerResult.h"

#include <qcoro/qcorotask.h>

namespace kivora {

class AppLogger;
class PipelineEvents;
class PlacedFiles;
class PlexItemResolution;
class ReGrabWindowAccess;
class RequestItems;
namespace platform {
class Clock;
} // namespace platform

// Tells the household that a file from a watched folder or the import reconciliation is in the
// library: the request item it fulfils moves to organized (with its Plex rating key when Plex
// already shows the file, else the file goes into the placed-file ledger), and a new episode of
// an organized series gets a ready-to-watch event, unless it was announced before and only its
// file was replaced. Lives on the main thread and must outlive every call; the references must
// outlive it. Never throws.
class WatchlistAnnouncement
{
public:
    WatchlistAnnouncement(RequestItems &requestItems, PlexItemResolution &plex,
                          PlacedFiles &placedFiles, ReGrabWindowAccess &reGrabWindows,
                          PipelineEvents &events, platform::Clock &clock, AppLogger &logger);

    // `result` carries the file's final location.
    QCoro::Task<> announceWatchlistMatch(RenamerResult result);

private:
    RequestItems &m_requestItems;
    PlexItemResolution &m_plex;
    PlacedFiles &m_placedFiles;
    ReGrabWindowAccess &m_reGrabWindows;
    PipelineEvents &m_events;
    platform::Clock &m_clock;
    AppLogger &m_logger;
};

} // namespace kivora
