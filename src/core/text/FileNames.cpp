#include "core/text/FileNames.h"

#include "core/text/VisibleText.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString kFallbackFileName = u"Untitled"_s;

// Line breaks and tabs become blanks rather than vanishing, so "Part\nTwo" stays two words; every
// other control character is dropped. A name must never carry either.
QString withoutControlCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x09 && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
            out.append(u' ');
        else if (c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out;
}

QString slashRunsToHyphen(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c != u'/')
            out.append(c);
        else if (!out.endsWith(u'/'))
            out.append(u'/');
    }
    out.replace(u'/', u'-');
    return out;
}

QString withoutForbiddenCharacters(const QString &text)
{
    static const QString forbidden = u":\\*?\"<>|"_s;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!forbidden.contains(c))
            out.append(c);
    }
    return out;
}

// Two or more white-space characters in a row become one blank; a lone one is kept as it is.
QString collapsedWhiteSpaceRuns(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text.at(i).isSpace()) {
            out.append(text.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text.at(end).isSpace())
            ++end;
        out.append(end - i >= 2 ? QChar(u' ') : text.at(i));
        i = end;
    }
    return out;
}

QString trimmedOfSpaceAndDots(const QString &text)
{
    return text::trimmedWhere(text, [](QChar c) { return c.isSpace() || c == u'.'; });
}

} // namespace

QString sanitizedFileName(const QString &text)
{
    QString name = withoutControlCharacters(text);
    name = slashRunsToHyphen(name);
    name = withoutForbiddenCharacters(name);
    name = collapsedWhiteSpaceRuns(name);
    name = trimmedOfSpaceAndDots(name);
    return name.isEmpty() ? kFallbackFileName : name;
}

} // namespace kivora
