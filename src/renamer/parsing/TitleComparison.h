#pragma once

#include <QString>
#include <QStringList>

// Comparing a file name with titles without asking the AI: the watchlist lookup by file name is
// built from these. Pure; safe on any thread.
namespace kivora {

// Brackets and parentheses with their contents, dots and underscores become single spaces; the
// result is trimmed and lower-cased. The extension stays as the last word.
QString simplifiedNameForComparison(const QString &name);

// Whether two lower-case, normalised titles name the same thing: equal, or the shorter (at least
// 12 characters and 70 % of the longer) lies inside the longer and carries a real word, not only
// release tags and numbers.
bool isFuzzyTitleMatch(const QString &a, const QString &b);

// Whether `rest`, the part of a lower-case file name after a title, starts with what release names
// put after a title (a number, a season or episode tag, a resolution, source or codec) or is empty.
bool isReleaseSuffix(const QString &rest);

// The maximal runs of letters and numbers of `text`, in order; empty pieces are dropped.
QStringList splitOnNonAlphanumerics(const QString &text);

} // namespace kivora
