#pragma once

#include <QString>

namespace kivora::platform {

// Where Kivora keeps its files on this machine. Every folder is created on first use.
//   applicationSupport(): state files and the log ($XDG_DATA_HOME/Kivora)
//   caches():             throw-away caches ($XDG_CACHE_HOME/Kivora)
//   config():             the user-defaults file ($XDG_CONFIG_HOME/Kivora)
namespace AppPaths {

QString applicationSupport();
QString caches();
QString config();

// A folder below applicationSupport(), e.g. subfolder(u"KivoraAI"_s), created when missing.
QString applicationSupportSubfolder(const QString &name);

} // namespace AppPaths
} // namespace kivora::platform
