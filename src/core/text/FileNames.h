#pragma once

#include <QString>

namespace kivora {

// Makes `text` usable as one file or folder name: runs of "/" become "-", ":" and the characters
// \ * ? " < > | are removed, runs of white space collapse to one blank, and white space and dots
// are trimmed from both ends. Line breaks and tabs count as white space; every other control
// character (NUL included) is dropped. The result is never empty, "." or "..": when nothing is
// left it is "Untitled", so a caller can always append it to a folder safely.
QString sanitizedFileName(const QString &text);

} // namespace kivora
