#include "renamer/parsing/RegexTools.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <charconv>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QRegularExpression safeRegex(const QString &pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression re(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid())
        return QRegularExpression(u"(?!)"_s);
    return re;
}

const QRegularExpression &tmdbTokenPattern()
{
    static const QRegularExpression pattern = safeRegex(uR"re(\s*\{tmdb-(\d+)\})re"_s);
    return pattern;
}

std::optional<int> parseDecimal(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const int digit = u - u'0';
        if (value > (std::numeric_limits<int>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<QStringView> capturedText(const QRegularExpressionMatch &match, int group)
{
    if (!match.hasCaptured(group))
        return std::nullopt;
    const QStringView text = match.capturedView(group);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<int> capturedNumber(const QRegularExpressionMatch &match, int group)
{
    const auto text = capturedText(match, group);
    return text ? parseDecimal(*text) : std::nullopt;
}

namespace {

bool isAsciiDigitAt(QStringView text, qsizetype index)
{
    return index < text.size() && text.at(index).unicode() >= u'0'
        && text.at(index).unicode() <= u'9';
}

// Whether a dot and a single digit start at `index`: ".5", but not ".50".
bool isDotDigitAt(QStringView text, qsizetype index)
{
    return index < text.size() && text.at(index) == u'.' && isAsciiDigitAt(text, index + 1)
        && !isAsciiDigitAt(text, index + 2);
}

} // namespace

std::optional<int> capturedEpisodeNumber(QStringView subject, const QRegularExpressionMatch &match,
                                         int group)
{
    const auto number = capturedNumber(match, group);
    if (!number)
        return std::nullopt;
    const qsizetype end = match.capturedEnd(group);
    if (isDotDigitAt(subject, end) && !isDotDigitAt(subject, end + 2))
        return std::nullopt;
    return number;
}

QString deletingPathExtension(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= slash + 1 || dot == fileName.size() - 1)
        return fileName;
    return fileName.left(dot);
}

bool isLetterOrMark(char32_t codePoint)
{
    return QChar::isLetter(codePoint) || QChar::isMark(codePoint);
}

bool isAlphanumeric(char32_t codePoint)
{
    return isLetterOrMark(codePoint) || QChar::isNumber(codePoint);
}

char32_t codePointAt(QStringView text, qsizetype index, qsizetype *length)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    }
    *length = 1;
    return c.unicode();
}

} // namespace kivora
