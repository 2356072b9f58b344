#include "ui/shared/SearchText.h"

#include <QTextBoundaryFinder>

namespace kivora::ui {

namespace {

bool startsLineBreak(QStringView character)
{
    switch (character.front().unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<QString> flattenedLineBreaks(const QString &text)
{
    QString flat;
    bool changed = false;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (characters.toNextBoundary() != -1) {
        const qsizetype end = characters.position();
        const QStringView character = QStringView(text).sliced(start, end - start);
        if (startsLineBreak(character)) {
            flat += u' ';
            changed = true;
        } else {
            flat += character;
        }
        start = end;
    }
    if (!changed)
        return std::nullopt;
    return flat;
}

} // namespace kivora::ui
