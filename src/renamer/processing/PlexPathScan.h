#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kivora {

// Asks the media server to look at the folder of a file just placed in the library. The Plex
// client implements it; problems are its own to log, nothing comes back.
class PlexPathScan
{
public:
    virtual ~PlexPathScan() = default;

    virtual QCoro::Task<> scanPath(QString path) = 0;
};

} // namespace kivora
