#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Small helpers shared by the file-name readers: pattern compilation, strict number reading and
// text measures that follow what a user sees rather than UTF-16 units.
namespace kivora {

// Compiles `pattern` with Unicode properties on, so \d, \w, \s and \b know every script. A pattern
// that does not compile is replaced by one that never matches, so a broken pattern costs a reading
// and never the whole parse.
QRegularExpression safeRegex(const QString &pattern,
                             QRegularExpression::PatternOptions options = {});

// The "{tmdb-N}" token this program writes into file names, with the blanks in front of it;
// group 1 is the id.
const QRegularExpression &tmdbTokenPattern();

// A whole run of ASCII digits as a non-negative number; anything else (a sign, blanks, other
// scripts' digits, overflow, empty text) is no number.
std::optional<int> parseDecimal(QStringView text);

// Group `group` of `match` read with parseDecimal(); absent when the group took no part or is
// empty.
std::optional<int> capturedNumber(const QRegularExpressionMatch &match, int group);

// Group `group` of `match`, a match in `subject`, read as an episode number: as capturedNumber(),
// but nothing when the digits carry a one-digit fraction ("10.5", a recap between two episodes,
// is not episode 10). A fraction that starts a layout such as ".5.1" or a longer number such as
// ".1080p" is no fraction.
std::optional<int> capturedEpisodeNumber(QStringView subject, const QRegularExpressionMatch &match,
                                         int group);

// Group `group` of `match`, or nothing when it took no part or is empty.
std::optional<QStringView> capturedText(const QRegularExpressionMatch &match, int group);

// The file name without its extension: everything before the last dot of the last path
// component. A leading dot (hidden file) or a trailing dot is no extension.
QString deletingPathExtension(const QString &fileName);

// True for a letter or a combining mark: accented letters written as letter plus mark stay one
// letter, as the user reads them.
bool isLetterOrMark(char32_t codePoint);

// True for a letter, a combining mark or a number.
bool isAlphanumeric(char32_t codePoint);

// The code point that starts at `index` (a lone surrogate stands for itself) and, through
// `length`, how many UTF-16 units it takes.
char32_t codePointAt(QStringView text, qsizetype index, qsizetype *length);

} // namespace kivora
