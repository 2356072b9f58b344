#pragma once

#include "core/models/ReleaseDiscardPath.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kivora {

// The removal notice a request item keeps in its status line for a day after a release was
// removed: "Release removed: <path>; at <unix seconds>[; then: <what the line said next>]".
namespace ReleaseDiscardWait {

struct Marker
{
    ReleaseDiscardPath path;
    QDateTime at;
    std::optional<QString> then;

    bool operator==(const Marker &) const = default;
};

// A notice counts as fresh for this long.
inline constexpr qint64 freshSeconds = 86400;

// The longest line read as a notice. Ours are a sentence or two, but status lines come back from
// the backend, and a line of notices nested thousands deep is no status anyone wrote.
inline constexpr qsizetype maxLineLength = 4096;

// The time is written as whole seconds since 1970, the fraction dropped; `then` only when present
// and not empty.
QString marker(ReleaseDiscardPath path, const QDateTime &at, const std::optional<QString> &then);

// None when the line is no notice or is longer than maxLineLength.
std::optional<Marker> parse(const QString &line);

// The text after "; then: ", or none when the line is no marker or has none.
std::optional<QString> thenText(const QString &line);

// The line to store when `newLine` replaces `previous`: a fresh notice stays in front, with
// `newLine` as its following text; anything else gives `newLine` as it is.
QString carryForward(const std::optional<QString> &previous, const QString &newLine,
                     const QDateTime &now);

// Explains the notice; `explainThen` explains the following text (the explanation chain). A
// notice that follows another is read here, so `explainThen` only ever gets text that is no
// notice.
std::optional<QString>
explanation(const QString &line, const QDateTime &now,
            const std::function<std::optional<QString>(const QString &)> &explainThen);

} // namespace ReleaseDiscardWait
} // namespace kivora
