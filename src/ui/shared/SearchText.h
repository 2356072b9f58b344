#pragma once

#include <QString>

#include <optional>

namespace kivora::ui {

// A search query stays on one line: pasted text with line breaks has each break replaced by one
// blank. A character (as people see it, so a CR LF pair is one) is a break when its first code
// point is LF, VT, FF, CR, NEL, LINE SEPARATOR or PARAGRAPH SEPARATOR. Nothing when the text holds
// no break, so text that is already flat is never written back.
std::optional<QString> flattenedLineBreaks(const QString &text);

} // namespace kivora::ui
