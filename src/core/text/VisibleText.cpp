#include "core/text/VisibleText.h"

#include <QTextBoundaryFinder>

namespace kivora::text {

qsizetype graphemeCount(QStringView text)
{
    // Plain ASCII without CR never joins characters, and it is what release names and most
    // stored texts are; the boundary finder is far slower than this scan.
    bool simple = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r') {
            simple = false;
            break;
        }
    }
    if (simple)
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

QString lettersOnly(const QString &text)
{
    QString letters;
    letters.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        qsizetype length = 1;
        char32_t codePoint = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            length = 2;
            codePoint = QChar::surrogateToUcs4(c, text.at(i + 1));
        }
        if (QChar::isLetter(codePoint) || QChar::isMark(codePoint))
            letters += QStringView(text).mid(i, length);
        i += length;
    }
    return letters;
}

QString trimmedSpacesAndTabs(const QString &text)
{
    return trimmedWhere(
        text, [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}

} // namespace kivora::text
