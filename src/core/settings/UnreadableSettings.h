#pragma once

// The warnings about stored settings this version cannot read. Such a value is never dropped: it
// stays stored as it is, so the version that wrote it still finds it, and each warning is logged
// once per key until its text changes.

#include <QString>

namespace kivora {

class AppLogger;

// The value under `key` as a whole cannot be read; the default is used in its place.
void warnUnreadableSetting(AppLogger &logger, const QString &key);
// `count` elements of the list or dictionary under `key` cannot be read; `elements` names them in
// the warning ("rule(s)", "entry(ies)").
void warnUnreadableElements(AppLogger &logger, const QString &key, qsizetype count,
                            QStringView elements);

} // namespace kivora
