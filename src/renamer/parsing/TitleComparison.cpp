#include "renamer/parsing/TitleComparison.h"

#include "core/text/VisibleText.h"
#include "renamer/parsing/RegexTools.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct ComparisonPatterns
{
    QRegularExpression bracketGroup = safeRegex(uR"re(\[[^\]]*\])re"_s);
    QRegularExpression parenthesisGroup = safeRegex(uR"re(\([^\)]*\))re"_s);
    QRegularExpression whitespaceRun = safeRegex(uR"re(\s+)re"_s);
    QRegularExpression releaseSuffix = safeRegex(
        uR"re(^(?:\d{1,4}(?:\b|x\d)|s\d{1,2}(?:e\d{1,4})?\b|(?:e|ep)\s?\d{1,4}\b|-\s*\d|(?:\d{3,4}p|4k|uhd|web|web-dl|webrip|bluray|blu-ray|bdrip|brrip|hdtv|dvdrip|remux|hdr|x264|x265|h264|hevc|complete|multi|dual|proper|repack)\b))re"_s);
};

const ComparisonPatterns &comparisonPatterns()
{
    static const ComparisonPatterns patterns;
    return patterns;
}

// Words of release names that say nothing about the title.
const QSet<QString> &releaseNoiseWords()
{
    static const QSet<QString> words {
        u"web"_s,    u"dl"_s,       u"webrip"_s, u"bluray"_s, u"bdrip"_s,    u"brrip"_s, u"hdtv"_s,
        u"dvdrip"_s, u"remux"_s,    u"hdr"_s,    u"hevc"_s,   u"uhd"_s,      u"aac"_s,   u"ddp"_s,
        u"dts"_s,    u"atmos"_s,    u"proper"_s, u"repack"_s, u"internal"_s, u"multi"_s, u"dual"_s,
        u"audio"_s,  u"complete"_s, u"amzn"_s,   u"nf"_s,     u"dsnp"_s,     u"hmax"_s,  u"atvp"_s,
        u"season"_s, u"episode"_s,  u"mkv"_s,    u"mp4"_s,    u"avi"_s,
    };
    return words;
}

bool consistsOfLetters(const QString &piece)
{
    for (qsizetype i = 0, length = 0; i < piece.size(); i += length) {
        if (!isLetterOrMark(codePointAt(piece, i, &length)))
            return false;
    }
    return true;
}

} // namespace

QStringList splitOnNonAlphanumerics(const QString &text)
{
    QStringList pieces;
    qsizetype start = -1;
    for (qsizetype at = 0, length = 0; at < text.size(); at += length) {
        if (isAlphanumeric(codePointAt(text, at, &length))) {
            if (start < 0)
                start = at;
        } else if (start >= 0) {
            pieces.append(text.mid(start, at - start));
            start = -1;
        }
    }
    if (start >= 0)
        pieces.append(text.mid(start));
    return pieces;
}

QString simplifiedNameForComparison(const QString &name)
{
    const ComparisonPatterns &p = comparisonPatterns();
    QString text = name;
    text.replace(p.bracketGroup, u" "_s);
    text.replace(p.parenthesisGroup, u" "_s);
    text.replace(u'.', u' ');
    text.replace(u'_', u' ');
    text.replace(p.whitespaceRun, u" "_s);
    // Only single spaces are left as white space, so trimming spaces trims everything but breaks.
    return text::trimmedWhere(text, [](QChar c) { return c == u' '; }).toLower();
}

bool isFuzzyTitleMatch(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const qsizetype lengthA = text::graphemeCount(a);
    const qsizetype lengthB = text::graphemeCount(b);
    const bool aIsShorter = lengthA <= lengthB;
    const QString &shorter = aIsShorter ? a : b;
    const QString &longer = aIsShorter ? b : a;
    const qsizetype shortLength = aIsShorter ? lengthA : lengthB;
    const qsizetype longLength = aIsShorter ? lengthB : lengthA;

    if (shortLength < 12)
        return false;
    if (10 * shortLength < 7 * longLength)
        return false;
    if (!longer.contains(shorter))
        return false;

    for (const QString &piece : splitOnNonAlphanumerics(shorter)) {
        if (text::graphemeCount(piece) < 2 || !consistsOfLetters(piece))
            continue;
        if (!releaseNoiseWords().contains(piece))
            return true;
    }
    return false;
}

bool isReleaseSuffix(const QString &rest)
{
    if (rest.isEmpty())
        return true;
    if (rest.front() != u' ')
        return false;
    qsizetype start = 0;
    while (start < rest.size() && rest.at(start) == u' ')
        ++start;
    if (start == rest.size())
        return true;
    return comparisonPatterns().releaseSuffix.match(QStringView(rest).mid(start)).hasMatch();
}

} // namespace kivora
