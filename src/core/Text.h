#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Small text rules shared by the models: lengths as people see them, and strict reading of
// numbers that the program itself wrote into a line of text.
namespace kivora::text {

// Number of grapheme clusters ("characters as the user sees them"): an emoji with a skin tone
// or a letter with a combining accent counts once.
qsizetype graphemeCount(QStringView text);

// The first `count` grapheme clusters of `text` (all of it when it is shorter); never splits a
// cluster or a surrogate pair.
QString graphemePrefix(const QString &text, qsizetype count);

// A whole decimal integer: an optional "+" or "-", then ASCII digits only, nothing around it.
// No value when the text is anything else or does not fit in 64 bits.
std::optional<qint64> parseInteger(QStringView text);

// A whole finite decimal number as a floating-point reader takes it ("12", "-3.5", "1e9", an
// optional leading "+"); no blanks, no locale, and no infinities or NaN.
std::optional<double> parseFiniteDouble(QStringView text);

// Trims spaces (Unicode space separators) and tabs at both ends, leaving line breaks alone.
QString trimmedSpacesAndTabs(const QString &text);

} // namespace kivora::text
