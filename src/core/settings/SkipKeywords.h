#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kivora {

// The keywords every skip list holds, in the order they are added back to a stored list that
// lacks them.
QStringList requiredSkipKeywords();

// The first of `keywords` (as written in the list) found in the name of the file at `filePath`,
// its extension removed. A keyword matches as a whole word, ignoring letter case, and may be
// followed by digits: "ncop" matches "show.ncop2" and "ep01-ncop12", not "ncopies". Any thread
// (the compiled patterns are cached for the process).
std::optional<QString> matchingSkipKeyword(const QStringList &keywords, const QString &filePath);

} // namespace kivora
