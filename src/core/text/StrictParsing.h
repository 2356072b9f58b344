#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Strict reading of text from outside (peers, files, stored values): the whole input must be
// well-formed, or there is no value. Never locale-dependent.
namespace kivora::text {

// A whole decimal integer: an optional "+" or "-", then ASCII digits only, nothing around it.
// No value when the text is anything else or does not fit in 64 bits.
std::optional<qint64> parseInteger(QStringView text);

// A whole finite decimal number as a floating-point reader takes it ("12", "-3.5", "1e9", an
// optional leading "+"); no blanks, no locale, and no infinities or NaN.
std::optional<double> parseFiniteDouble(QStringView text);

// A whole floating-point number of the wider grammar some peers use for delays: an optional "+"
// or "-", then a decimal number ("12", "1.5", ".5", "2e3"), a hexadecimal one after "0x" or "0X"
// ("0x1p3", "0x.8"), or "inf", "infinity" or "nan" in any case. No blanks and nothing else around
// it, no locale. A value too large for a double gives no value.
std::optional<double> parseFloatingPoint(QStringView text);

// UTF-8 bytes as text. Any invalid or truncated sequence, anywhere, gives no value; a leading
// byte-order mark is dropped.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

} // namespace kivora::text
