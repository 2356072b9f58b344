#include "core/Text.h"

#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>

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
    qsizetype length = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        buffer[length++] = static_cast<char>(c.unicode());
    }
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value);
    if (error != std::errc() || end != buffer + length || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString trimmedSpacesAndTabs(const QString &text)
{
    auto isBlank = [](QChar c) {
        return c == u'\t' || c.category() == QChar::Separator_Space;
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace kivora::text
