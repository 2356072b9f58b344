#pragma once

#include <QString>

// The file name the AI parsing service is asked about.
namespace kivora {

// The longest base name, in characters as the user sees them, that goes to the AI service; a
// longer one is cut, its extension kept.
inline constexpr qsizetype maximumAIFileNameLength = 200;

// `fileName` (a file's last path component) made ready for the AI service: the "{tmdb-N}" token
// our own naming writes is removed with the blanks before it, one doubled video extension
// ("x.mkv.mkv", "x.mkv.part") loses its inner copy, blanks around the base name go, and a base
// name longer than maximumAIFileNameLength is cut to it (logged), so the service is never sent
// an unbounded name.
QString sanitizedFilenameForAI(const QString &fileName);

} // namespace kivora
