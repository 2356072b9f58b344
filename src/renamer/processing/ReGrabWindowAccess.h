#pragma once

#include <QtGlobal>

namespace kivora {

// The per-episode re-grab windows status polling keeps: while an episode's window is open, a
// new copy of it is expected even though an old one was already delivered.
class ReGrabWindowAccess
{
public:
    virtual ~ReGrabWindowAccess() = default;

    // Prunes expired windows when this one is closed.
    virtual bool isReGrabWindowOpen(qint64 sonarrSeriesId, int season, int episode) = 0;
    // Opens, or opens again from now, the episode's window.
    virtual void openReGrabWindow(qint64 sonarrSeriesId, int season, int episode) = 0;
};

} // namespace kivora
