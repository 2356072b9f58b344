#include "renamer/parsing/TagNumberGuard.h"

#include "renamer/parsing/RegexTools.h"

#include <QList>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cstdlib>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// Codec names, lower case, with the version numbers written after them.
const QList<std::pair<QString, QList<int>>> &codecVersions()
{
    static const QList<std::pair<QString, QList<int>>> codecs {
        {u"h"_s, {264, 265}},
        {u"x"_s, {264, 265}},
        {u"mpeg"_s, {1, 2, 4}},
        {u"vc"_s, {1}},
    };
    return codecs;
}

// Audio formats that are written next to a channel layout, lower case.
const QStringList &audioFormats()
{
    static const QStringList formats {
        u"ddp"_s,    u"dd+"_s,  u"dts"_s,  u"aac"_s, u"ac3"_s,   u"eac3"_s,
        u"truehd"_s, u"flac"_s, u"lpcm"_s, u"pcm"_s, u"atmos"_s, u"dd"_s,
    };
    return formats;
}

bool isCodecVersion(QStringView before, int number)
{
    for (const auto &[codec, versions] : codecVersions()) {
        if (versions.contains(number) && before.endsWith(codec, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool endsWithAudioFormat(QStringView before)
{
    for (const QString &format : audioFormats()) {
        if (before.endsWith(format, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether the character that starts at `index` is numeric; any script's digits and numerals count.
bool isNumericAt(QStringView text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return false;
    qsizetype length = 0;
    return QChar::isNumber(codePointAt(text, index, &length));
}

// The index `count` characters away from `position` (back when negative), stopping at the ends.
qsizetype characterStep(QTextBoundaryFinder &finder, qsizetype position, int count)
{
    finder.setPosition(position);
    qsizetype at = position;
    for (int i = 0; i < std::abs(count); ++i) {
        const qsizetype next = count < 0 ? finder.toPreviousBoundary() : finder.toNextBoundary();
        if (next < 0)
            break;
        at = next;
    }
    return at;
}

} // namespace

TagNumberGuard tagNumberGuard(const QString &name, qsizetype separator, int number)
{
    if (separator < 0 || separator >= name.size())
        return TagNumberGuard::none;
    const QStringView before = QStringView(name).left(separator);
    if (isCodecVersion(before, number))
        return TagNumberGuard::codec;

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype last = separator > 0 ? characterStep(finder, separator, -1) : -1;
    const qsizetype secondLast = last > 0 ? characterStep(finder, last, -1) : -1;

    if (name.at(separator) == u'.' && isNumericAt(name, last))
        return TagNumberGuard::audioLayout;
    qsizetype digitsEnd = separator + 1;
    while (digitsEnd < name.size() && name.at(digitsEnd).unicode() >= u'0'
           && name.at(digitsEnd).unicode() <= u'9')
        ++digitsEnd;
    if (digitsEnd < name.size() && name.at(digitsEnd) == u'.' && isNumericAt(name, digitsEnd + 1)
        && endsWithAudioFormat(before))
        return TagNumberGuard::audioLayout;

    if (number <= 8 && secondLast >= 0
        && (isNumericAt(name, last) || isNumericAt(name, secondLast))) {
        const qsizetype from = characterStep(finder, separator, -17);
        const qsizetype to = characterStep(finder, separator, 5);
        const QString window = name.mid(from, to - from).toLower();
        for (const QString &format : audioFormats()) {
            if (window.contains(format))
                return TagNumberGuard::spacedAudioLayout;
        }
    }
    return TagNumberGuard::none;
}

} // namespace kivora
