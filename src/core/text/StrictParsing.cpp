#include "core/text/StrictParsing.h"

#include <QStringDecoder>

#include <charconv>
#include <cctype>
#include <cmath>
#include <limits>

namespace kivora::text {

namespace {

// `text` (at most 64 characters) as ASCII bytes in `buffer`: its length, or -1 when a character
// is not ASCII.
qsizetype toAscii(QStringView text, char (&buffer)[64])
{
    qsizetype length = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return -1;
        buffer[length++] = static_cast<char>(c.unicode());
    }
    return length;
}

} // namespace

std::optional<qint64> parseInteger(QStringView text)
{
    char buffer[24];
    qsizetype length = 0;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        if (text.front() == u'-')
            buffer[length++] = '-';
        text = text.mid(1);
    }
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        buffer[length++] = static_cast<char>(u);
    }
    qint64 value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value);
    if (error != std::errc() || end != buffer + length)
        return std::nullopt;
    return value;
}

std::optional<double> parseFiniteDouble(QStringView text)
{
    if (text.startsWith(u'+') && !text.mid(1).startsWith(u'-'))
        text = text.mid(1);
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    char buffer[64];
    const qsizetype length = toAscii(text, buffer);
    if (length < 0)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value);
    if (error != std::errc() || end != buffer + length || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseFloatingPoint(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.compare(u"inf", Qt::CaseInsensitive) == 0
        || text.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (text.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();

    std::chars_format format = std::chars_format::general;
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        format = std::chars_format::hex;
        text = text.mid(2);
    }
    // from_chars takes a sign of its own and "inf"/"nan" spellings: only digits, a point and an
    // exponent may be left here.
    if (text.isEmpty() || text.size() > 64
        || !(text.front().isDigit() || text.front() == u'.'
             || (format == std::chars_format::hex && isxdigit(text.front().toLatin1()))))
        return std::nullopt;
    char buffer[64];
    const qsizetype length = toAscii(text, buffer);
    if (length < 0)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value, format);
    if (error != std::errc() || end != buffer + length)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Stateless, so a character cut off at the end is an error rather than held back for more
    // input; a leading byte-order mark is dropped, as every reader of these texts expects.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless
                               | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace kivora::text
