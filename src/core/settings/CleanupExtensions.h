#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kivora {

// The built-in extensions of files the watcher's clean-up may delete beside a processed video.
QStringList defaultCleanupExtensions();

// The extensions the clean-up may delete: every built-in one the user has not switched off
// (`states` maps an extension to false to switch it off; a missing entry counts as on), plus the
// user's own ones in lower case.
QSet<QString> activeCleanupExtensions(const QMap<QString, bool> &states,
                                      const QStringList &customExtensions);

} // namespace kivora
