#pragma once

#include <QString>
#include <QStringView>

// Text as people see it: lengths and cuts by grapheme cluster, and blanks at the ends.
namespace kivora::text {

// Number of grapheme clusters ("characters as the user sees them"): an emoji with a skin tone
// or a letter with a combining accent counts once.
qsizetype graphemeCount(QStringView text);

// The first `count` grapheme clusters of `text` (all of it when it is shorter); never splits a
// cluster or a surrogate pair.
QString graphemePrefix(const QString &text, qsizetype count);

// Trims spaces (Unicode space separators) and tabs at both ends, leaving line breaks alone.
QString trimmedSpacesAndTabs(const QString &text);

// The Unicode letters (and their combining marks) of `text`, in order.
QString lettersOnly(const QString &text);

// `text` without the characters at either end for which `trimmed(c)` holds.
template<class Predicate>
QString trimmedWhere(const QString &text, Predicate trimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmed(text.at(begin)))
        ++begin;
    while (end > begin && trimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace kivora::text
