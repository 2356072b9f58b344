#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Text operations on release names and titles that the engine shares: release groups, seasons
// written as Roman numerals and the word tools of arc-name matching. Pure; safe on any thread.
namespace kivora {

// The release group of a file name: a leading "[Group]", else a trailing "-GROUP" that is no
// quality or codec tag, else a short leading "GRP-".
std::optional<QString> releaseGroup(const QString &fileName);

// The season, 1 to 10, that a Roman numeral in a title or file name names.
std::optional<int> romanNumeralSeason(const QString &text);

// Levenshtein distance counted in user-perceived characters, case-sensitive.
int editDistance(const QString &a, const QString &b);

// Whether `acronym` (2 to 6 characters) is made of the initials of the phrase's significant words,
// allowing one slip for acronyms of four characters or more.
bool isAcronym(const QString &acronym, const QString &phrase);

// The words of `text` of at least three characters that are no stop words, lower-cased, in order
// and with repeats.
QStringList significantWords(const QString &text);

} // namespace kivora
