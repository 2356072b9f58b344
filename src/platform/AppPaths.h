#pragma once

#include <QDateTime>
#include <QString>

namespace kivora::platform {

// Where Kivora keeps its files on this machine. Every folder is created on first use.
//   applicationSupport(): state files and the log ($XDG_DATA_HOME/Kivora)
//   caches():             throw-away caches ($XDG_CACHE_HOME/Kivora)
//   config():             the user-defaults file ($XDG_CONFIG_HOME/Kivora)
// In a test host applicationSupport() and caches() are "Kivora.TestHost/<pid>" below those, so a
// test run never sees the user's files nor another run's; the first look-up of each clears what
// earlier runs left (removeStaleTestHostFolders()).
namespace AppPaths {

QString applicationSupport();
QString caches();
QString config();

// A folder below applicationSupport(), e.g. subfolder(u"KivoraAI"_s), created when missing.
QString applicationSupportSubfolder(const QString &name);

// Clears `root`/Kivora.TestHost: the folder named by `ownPid` goes, so this process starts empty;
// a folder named by another process id goes only when no such process exists and the folder was
// last modified more than a day before `now`. Names that are not a process id stay.
void removeStaleTestHostFolders(const QString &root, qint64 ownPid, const QDateTime &now);

} // namespace AppPaths
} // namespace kivora::platform
