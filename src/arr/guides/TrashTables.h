#pragma once

#include <QHash>
#include <QString>

namespace kivora {

// Which service's guide data: the same format name carries another guide id in each.
enum class TrashService { radarr, sonarr };

// Built-in guide data, one row per custom format the application scores: the guide's own id of
// the format and its default score. Lookups are by exact text; a missing key gives nothing.
// Built on first use, read-only afterwards, safe to read from any thread.
const QHash<QString, QString> &builtInTrashIDs(TrashService service); // name -> guide id
const QHash<QString, int> &builtInTrashScores(TrashService service); // guide id -> score

} // namespace kivora
