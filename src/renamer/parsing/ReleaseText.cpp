#include "renamer/parsing/ReleaseText.h"

#include "core/models/TMDBDetails.h"
#include "core/text/VisibleText.h"
#include "renamer/RenamerError.h"
#include "renamer/parsing/RegexTools.h"
#include "renamer/parsing/TitleComparison.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct ReleasePatterns
{
    QRegularExpression leadingBracketGroup = safeRegex(uR"re(^\[([^\]]+)\])re"_s);
    QRegularExpression trailingDashGroup = safeRegex(uR"re(-([A-Za-z0-9]+)$)re"_s);
    QRegularExpression leadingDashGroup = safeRegex(uR"re(^([a-zA-Z0-9]{2,6})-)re"_s);
    // A lone trailing "I" is too often a word ("Part I" aside) to count.
    QRegularExpression trailingRomanNumeral =
        safeRegex(uR"re(\b(II|III|IV|V|VI|VII|VIII|IX|X)\b\s*$)re"_s,
                  QRegularExpression::CaseInsensitiveOption);
    // Only the prefix ignores case: a numeral inside a title must be written in capitals.
    QRegularExpression romanNumeralAnywhere = safeRegex(
        uR"re((?i:(?:\b(?:season|part|book)\s+|[\s\[\(\.]))(VIII|VII|VI|IV|IX|III|II|V|X|I)(?:\s|\]|\)|\.|[-]|$))re"_s);
};

const ReleasePatterns &releasePatterns()
{
    static const ReleasePatterns patterns;
    return patterns;
}

// Quality, codec and source tags that end many names where a group would stand.
const QSet<QString> &releaseGroupTagExclusions()
{
    static const QSet<QString> tags {
        u"720p"_s,  u"1080p"_s,  u"2160p"_s, u"480p"_s,   u"264"_s,   u"265"_s,    u"hevc"_s,
        u"h264"_s,  u"h265"_s,   u"x264"_s,  u"x265"_s,   u"aac"_s,   u"flac"_s,   u"opus"_s,
        u"ac3"_s,   u"dts"_s,    u"atmos"_s, u"bluray"_s, u"web"_s,   u"hdtv"_s,   u"webrip"_s,
        u"bdrip"_s, u"dvdrip"_s, u"remux"_s, u"dual"_s,   u"multi"_s, u"proper"_s, u"repack"_s,
    };
    return tags;
}

const QHash<QString, int> &romanNumerals()
{
    static const QHash<QString, int> numerals {
        {u"I"_s, 1},  {u"II"_s, 2},  {u"III"_s, 3},  {u"IV"_s, 4}, {u"V"_s, 5},
        {u"VI"_s, 6}, {u"VII"_s, 7}, {u"VIII"_s, 8}, {u"IX"_s, 9}, {u"X"_s, 10},
    };
    return numerals;
}

const QSet<QString> &acronymStopWords()
{
    static const QSet<QString> words {
        u"the"_s, u"a"_s,   u"an"_s,  u"of"_s, u"in"_s,   u"on"_s,  u"at"_s,
        u"to"_s,  u"for"_s, u"and"_s, u"or"_s, u"part"_s, u"arc"_s, u"season"_s,
    };
    return words;
}

const QSet<QString> &significantWordStopWords()
{
    static const QSet<QString> words {
        u"the"_s, u"a"_s,   u"an"_s, u"of"_s,  u"in"_s,     u"on"_s,   u"at"_s,      u"to"_s,
        u"for"_s, u"and"_s, u"or"_s, u"arc"_s, u"season"_s, u"part"_s, u"chapter"_s,
    };
    return words;
}

std::vector<QStringView> graphemes(const QString &text)
{
    std::vector<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            result.push_back(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

std::optional<QString> yearOfDate(const std::optional<QString> &date)
{
    if (!date)
        return std::nullopt;
    return text::graphemePrefix(*date, 4);
}

} // namespace

std::optional<QString> releaseGroup(const QString &fileName)
{
    const QString base = deletingPathExtension(fileName);
    const ReleasePatterns &p = releasePatterns();

    if (!base.startsWith(u'[') && !base.contains(u'-'))
        return std::nullopt;

    if (const QRegularExpressionMatch m = p.leadingBracketGroup.match(base); m.hasMatch()) {
        const QString group = m.capturedView(0).mid(1).chopped(1).trimmed().toString();
        if (!group.isEmpty() && text::graphemeCount(group) <= 30)
            return group;
    }
    if (const QRegularExpressionMatch m = p.trailingDashGroup.match(base); m.hasMatch()) {
        const QString group = m.capturedView(0).mid(1).toString();
        if (!releaseGroupTagExclusions().contains(group.toLower()) && group.size() >= 2
            && group.size() <= 20)
            return group;
    }
    if (const QRegularExpressionMatch m = p.leadingDashGroup.match(base); m.hasMatch())
        return m.capturedView(0).chopped(1).toString();
    return std::nullopt;
}

TMDBSearchResult searchResult(const TMDBDetails &details, bool isSeries)
{
    // Both kinds of details name their common members alike.
    const auto row = [](const auto &d, const QString &title, const std::optional<QString> &date,
                        TMDBMediaKind kind) {
        TMDBSearchResult result;
        result.id = d.id;
        result.title = title;
        result.year = yearOfDate(date);
        result.posterPath = d.posterPath;
        result.overview = d.overview;
        result.voteCount = d.voteCount.value_or(0);
        result.kind = kind;
        result.originalLanguage = d.originalLanguage;
        return result;
    };
    if (isSeries) {
        const auto *series = std::get_if<TMDB::TMDBTVDetails>(&details);
        if (!series)
            throw RenamerError::fileNotProcessable(u"Expected TMDBTVDetails"_s);
        return row(*series, series->name, series->firstAirDate, TMDBMediaKind::series);
    }
    const auto *film = std::get_if<TMDB::TMDBMovieDetails>(&details);
    if (!film)
        throw RenamerError::fileNotProcessable(u"Expected TMDBMovieDetails"_s);
    return row(*film, film->title, film->releaseDate, TMDBMediaKind::movie);
}

std::optional<int> romanNumeralSeason(const QString &text)
{
    const ReleasePatterns &p = releasePatterns();
    if (const QRegularExpressionMatch m = p.trailingRomanNumeral.match(text); m.hasMatch()) {
        const auto it = romanNumerals().constFind(m.captured(1).toUpper());
        if (it != romanNumerals().cend())
            return *it;
        return std::nullopt;
    }

    // The last numeral decides: "Book II ... Part III" is the third.
    std::vector<QString> numerals;
    for (QRegularExpressionMatchIterator it = p.romanNumeralAnywhere.globalMatch(text);
         it.hasNext();)
        numerals.push_back(it.next().captured(1));
    for (auto it = numerals.crbegin(); it != numerals.crend(); ++it) {
        const auto found = romanNumerals().constFind(*it);
        if (found != romanNumerals().cend())
            return *found;
    }
    return std::nullopt;
}

int editDistance(const QString &a, const QString &b)
{
    const std::vector<QStringView> left = graphemes(a);
    const std::vector<QStringView> right = graphemes(b);
    if (left.empty())
        return int(right.size());
    if (right.empty())
        return int(left.size());

    std::vector<int> previous(right.size() + 1);
    std::vector<int> current(right.size() + 1);
    for (size_t j = 0; j <= right.size(); ++j)
        previous[j] = int(j);
    for (size_t i = 1; i <= left.size(); ++i) {
        current[0] = int(i);
        for (size_t j = 1; j <= right.size(); ++j) {
            const int substitution = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[right.size()];
}

bool isAcronym(const QString &acronym, const QString &phrase)
{
    const QString wanted = acronym.toUpper();
    const qsizetype wantedLength = text::graphemeCount(wanted);
    if (wantedLength < 2 || wantedLength > 6)
        return false;

    QStringList pieces;
    qsizetype start = 0;
    auto takePiece = [&](qsizetype end) {
        const QString piece = phrase.mid(start, end - start).trimmed();
        if (!piece.isEmpty() && text::graphemeCount(piece) > 1
            && !acronymStopWords().contains(piece.toLower()))
            pieces.append(piece);
    };
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        const QChar c = phrase.at(i);
        if (c == u' ' || c == u'-' || c == u'\u2013' || c == u'\u2014') {
            takePiece(i);
            start = i + 1;
        }
    }
    takePiece(phrase.size());

    if (pieces.size() < wantedLength)
        return false;

    QString initials;
    for (const QString &piece : std::as_const(pieces))
        initials += text::graphemePrefix(piece, 1).toUpper();

    if (initials == wanted || initials.contains(wanted))
        return true;
    return wantedLength >= 4 && editDistance(initials, wanted) < 2;
}

QStringList significantWords(const QString &text)
{
    QStringList words;
    for (const QString &piece : splitOnNonAlphanumerics(text)) {
        const QString word = piece.toLower();
        if (text::graphemeCount(word) >= 3 && !significantWordStopWords().contains(word))
            words.append(word);
    }
    return words;
}

} // namespace kivora
