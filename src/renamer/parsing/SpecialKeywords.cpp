#include "renamer/parsing/SpecialKeywords.h"

#include "renamer/parsing/RegexTools.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct SpecialPatterns
{
    // OVA, NCOP and NCED have no letter on either side. SP is a keyword only with its number.
    // "Special" is an ordinary word that starts many titles, so it counts only where what follows
    // makes it a tag: a number, an S00-style tag, a bracket, a dash or the end of the name.
    // Runs of blanks are taken whole (possessive): giving blanks back could never help a match,
    // and trying every split of a long run costs time that grows with the square of its length.
    QRegularExpression keyword = safeRegex(
        uR"re((?<!\p{L})(?:(?:ova|ncop|nced)(?!\p{L})|sp(?=\s*+e?\s*+\d)|special(?=[\s._]*+(?:e?\d|s\d|[\[\(\-–]|$)|\.\w{2,4}$)))re"_s,
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpression episode =
        safeRegex(uR"re((?<!\p{L})(?:ova|ncop|nced|sp|special)\s*+e?\s*+(\d{1,2}))re"_s,
                  QRegularExpression::CaseInsensitiveOption);
};

const SpecialPatterns &specialPatterns()
{
    static const SpecialPatterns patterns;
    return patterns;
}

} // namespace

bool containsSpecialKeyword(const QString &name)
{
    return specialPatterns().keyword.match(name).hasMatch();
}

std::optional<int> specialEpisodeNumber(const QString &name)
{
    const QRegularExpressionMatch m = specialPatterns().episode.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return capturedNumber(m, 1);
}

} // namespace kivora
