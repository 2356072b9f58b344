#include "renamer/parsing/FilenameParser.h"

#include "renamer/parsing/RegexTools.h"
#include "renamer/parsing/TagNumberGuard.h"

#include <QHash>
#include <QSet>

#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// Every pattern is case-sensitive: where both letter cases are wanted the pattern spells them out.
struct EpisodePatterns
{
    // Ranges inside one season: S01E01-E03 / S01E01-03, S01E01E02, 1x05-06.
    QRegularExpression seasonEpisodeDashRange =
        safeRegex(uR"re([._ -][Ss](\d{1,2})[Ee](\d{1,3})-[Ee]?(\d{1,3}))re"_s);
    QRegularExpression seasonEpisodePairRange =
        safeRegex(uR"re([._ -][Ss](\d{1,2})[Ee](\d{1,3})[Ee](\d{1,3}))re"_s);
    QRegularExpression crossEpisodeRange =
        safeRegex(uR"re([._ -](\d{1,2})[Xx](\d{1,3})-(\d{1,3}))re"_s);
    // One episode: S01E05, 1x05.
    QRegularExpression seasonEpisode = safeRegex(uR"re([._ -][Ss](\d{1,2})[Ee](\d{1,3}))re"_s);
    QRegularExpression crossEpisode = safeRegex(uR"re([._ -](\d{1,2})[Xx](\d{1,3}))re"_s);
    // "S1 - 05", with an optional v2-style revision.
    QRegularExpression seasonHint =
        safeRegex(uR"re([._ -][Ss](\d{1,2})[._ ]-[._ ](\d{1,3})(?:v\d)?(?:[._ \[]|$))re"_s);
    // "102-03": one season digit, two episode digits, a two-digit end.
    QRegularExpression compactRange =
        safeRegex(uR"re((?:^|[._ -])(\d{1})(\d{2})-(\d{2})(?:[._ \[]|$))re"_s);
    // "Show - 01-13" and "Show - 07".
    QRegularExpression dashRange =
        safeRegex(uR"re([._ ]-[._ ](\d{2,4})-(\d{2,4})(?:[._ v\[]|$))re"_s);
    QRegularExpression dashNumber = safeRegex(uR"re([._ ]-[._ ](\d{2,4})(?:[._ v\[]|$))re"_s);
    QRegularExpression episodeNumber = safeRegex(uR"re([._ ][Ee](\d{2,4})(?:[._ \[]|$))re"_s);
    // "Show-01-03" and "Show-05": a word glued to the number with a hyphen.
    QRegularExpression wordDashRange =
        safeRegex(uR"re(([a-zA-Z]{2,})-(\d{1,3})-(\d{1,3})(?:\s+[\[\(]|\s*$|[._ ]))re"_s);
    QRegularExpression wordDashNumber =
        safeRegex(uR"re(([a-zA-Z]{2,})-(\d{1,3})(?:\s+[\[\(]|\s*$|[._ ]))re"_s);
};

const EpisodePatterns &episodePatterns()
{
    static const EpisodePatterns patterns;
    return patterns;
}

// Written directly before "-" and a number, these words mark a part, volume, disc or pack rather
// than an episode.
const QSet<QString> &nonEpisodeWords()
{
    static const QSet<QString> words {
        u"part"_s,  u"cour"_s, u"vol"_s,    u"volume"_s, u"disc"_s, u"disk"_s, u"cd"_s,
        u"movie"_s, u"film"_s, u"season"_s, u"batch"_s,  u"pack"_s, u"bit"_s,  u"flac"_s,
    };
    return words;
}

bool isNonEpisodeWord(QStringView word)
{
    return nonEpisodeWords().contains(word.toString().toLower());
}

struct OrdinalPatterns
{
    QRegularExpression numberedOrdinal = safeRegex(
        uR"re((?:^|[\s._ \[\(-])(1[0-9]|[1-9])\s*(?:st|nd|rd|th)\s+[Ss]eason(?:[\s._ \]\)-]|$))re"_s,
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpression wordOrdinal = safeRegex(
        uR"re((?:^|[\s._ \[\(-])(first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth)\s+[Ss]eason(?:[\s._ \]\)-]|$))re"_s,
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpression seasonNumber =
        safeRegex(uR"re((?:^|[\s._ \[\(-])[Ss]eason\s+(1[0-9]|[1-9])(?:[\s._ \]\)-]|$))re"_s,
                  QRegularExpression::CaseInsensitiveOption);
    QRegularExpression japaneseCounter = safeRegex(
        uR"re((?:^|[\s._ \[\(\-~])(ni|san|yon|shi|go|roku|nana|shichi|hachi|kyuu|ku|juu)\s+no\s+shou(?:[\s._ \]\)\-~]|$))re"_s,
        QRegularExpression::CaseInsensitiveOption);
};

const OrdinalPatterns &ordinalPatterns()
{
    static const OrdinalPatterns patterns;
    return patterns;
}

const QHash<QString, int> &ordinalSeasonWords()
{
    static const QHash<QString, int> words {
        {u"first"_s, 1}, {u"second"_s, 2},  {u"third"_s, 3},  {u"fourth"_s, 4}, {u"fifth"_s, 5},
        {u"sixth"_s, 6}, {u"seventh"_s, 7}, {u"eighth"_s, 8}, {u"ninth"_s, 9},  {u"tenth"_s, 10},
    };
    return words;
}

// There is deliberately no entry for one: "ichi no shou" never names a later season.
const QHash<QString, int> &japaneseSeasonNumerals()
{
    static const QHash<QString, int> numerals {
        {u"ni"_s, 2},    {u"san"_s, 3},  {u"yon"_s, 4},  {u"shi"_s, 4},
        {u"go"_s, 5},    {u"roku"_s, 6}, {u"nana"_s, 7}, {u"shichi"_s, 7},
        {u"hachi"_s, 8}, {u"kyuu"_s, 9}, {u"ku"_s, 9},   {u"juu"_s, 10},
    };
    return numerals;
}

std::optional<int> lookUpLowercased(const QHash<QString, int> &table,
                                    const QRegularExpressionMatch &match)
{
    const auto word = capturedText(match, 1);
    if (!word)
        return std::nullopt;
    const auto it = table.constFind(word->toString().toLower());
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// What one pass over the name shows about which rules can possibly accept it. A rule only accepts
// numbers written in ASCII digits, so each flag is a condition its patterns cannot do without;
// skipping a pattern whose condition is missing changes no result and saves most of the matching.
struct NameTraits
{
    bool digit = false; // any ASCII digit
    bool seasonTag = false; // "S" or "s" directly followed by an ASCII digit
    bool episodeTag = false; // "E" or "e" directly followed by an ASCII digit
    bool crossTag = false; // an ASCII digit directly followed by "x" or "X"
    bool hyphen = false;
    bool century = false; // "19" or "20", the start of a date's year
    // "se" or "sh" in any letter case, where "season" and "shou" start; any non-ASCII character
    // keeps the ordinal reader in play, since case-insensitive matching folds a few of those.
    bool ordinalWord = false;
    // No lone surrogate: the matcher need not check the text again for every pattern.
    bool validUtf16 = true;

    explicit NameTraits(QStringView name)
    {
        for (qsizetype i = 0; i < name.size(); ++i) {
            const QChar c = name.at(i);
            const bool nextIsDigit = i + 1 < name.size() && isAsciiDigit(name.at(i + 1));
            if (isAsciiDigit(c)) {
                digit = true;
                if (i + 1 < name.size()) {
                    const QChar next = name.at(i + 1);
                    crossTag = crossTag || next == u'x' || next == u'X';
                    century = century || (c == u'1' && next == u'9') || (c == u'2' && next == u'0');
                }
            } else if (c == u'S' || c == u's') {
                seasonTag = seasonTag || nextIsDigit;
                if (i + 1 < name.size()) {
                    const char16_t next = name.at(i + 1).toLower().unicode();
                    ordinalWord = ordinalWord || next == u'e' || next == u'h';
                }
            } else if (c.isSurrogate()) {
                ordinalWord = true;
                if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
                    ++i;
                else
                    validUtf16 = false;
            } else if (c.unicode() >= 0x80) {
                ordinalWord = true;
            } else if (c == u'E' || c == u'e') {
                episodeTag = episodeTag || nextIsDigit;
            } else if (c == u'-') {
                hyphen = true;
            }
        }
    }
};

LocalEpisodeParse seasonEpisode(std::optional<int> season, std::optional<int> episode,
                                std::optional<int> endEpisode = std::nullopt)
{
    LocalEpisodeParse result;
    result.season = season;
    result.episode = episode;
    result.endEpisode = endEpisode;
    return result;
}

// Rules 6 to 9 find a number or a range that belongs to the ordinal season when the name has one
// and counts over the whole series otherwise.
LocalEpisodeParse placed(std::optional<int> ordinalSeason, int start, std::optional<int> end)
{
    LocalEpisodeParse result;
    if (ordinalSeason) {
        result.season = ordinalSeason;
        result.episode = start;
        result.endEpisode = end;
    } else {
        result.absoluteEpisode = start;
        result.absoluteEndEpisode = end;
    }
    return result;
}

} // namespace

const QRegularExpression &airDatePattern()
{
    static const QRegularExpression pattern = safeRegex(
        uR"re((?:^|[._ -])((?:19|20)\d{2})[.\-_ ](0[1-9]|1[0-2])[.\-_ ](0[1-9]|[12]\d|3[01])(?:[._ -]|$))re"_s);
    return pattern;
}

std::optional<LocalEpisodeParse> parseLocalEpisode(const QString &fileName)
{
    if (fileName.size() > maximumParsedNameLength)
        return std::nullopt;
    const NameTraits traits(fileName);
    if (!traits.digit)
        return std::nullopt;

    const EpisodePatterns &p = episodePatterns();
    const QRegularExpression::MatchOptions options = traits.validUtf16
        ? QRegularExpression::DontCheckSubjectStringMatchOption
        : QRegularExpression::NoMatchOption;
    auto firstMatch = [&fileName, options](const QRegularExpression &re, bool possible) {
        return possible ? re.match(fileName, 0, QRegularExpression::NormalMatch, options)
                        : QRegularExpressionMatch();
    };

    // Rule 1: a range inside one season; the end must lie after the start.
    for (const auto &[re, possible] :
         {std::pair {&p.seasonEpisodeDashRange, traits.seasonTag && traits.hyphen},
          std::pair {&p.seasonEpisodePairRange, traits.seasonTag && traits.episodeTag},
          std::pair {&p.crossEpisodeRange, traits.crossTag && traits.hyphen}}) {
        const QRegularExpressionMatch m = firstMatch(*re, possible);
        if (!m.hasMatch())
            continue;
        const auto season = capturedNumber(m, 1);
        const auto episode = capturedEpisodeNumber(fileName, m, 2);
        const auto end = capturedEpisodeNumber(fileName, m, 3);
        if (season && episode && end && *episode < *end)
            return seasonEpisode(season, episode, end);
    }

    // Rules 2 and 3: one season and episode, then the "S1 - 05" hint.
    for (const auto &[re, possible] :
         {std::pair {&p.seasonEpisode, traits.seasonTag && traits.episodeTag},
          std::pair {&p.crossEpisode, traits.crossTag},
          std::pair {&p.seasonHint, traits.seasonTag && traits.hyphen}}) {
        const QRegularExpressionMatch m = firstMatch(*re, possible);
        if (!m.hasMatch())
            continue;
        const auto season = capturedNumber(m, 1);
        const auto episode = capturedEpisodeNumber(fileName, m, 2);
        if (season && episode)
            return seasonEpisode(season, episode);
    }

    // Rule 4: "102-03". No order test between episode and end here.
    if (const QRegularExpressionMatch m = firstMatch(p.compactRange, traits.hyphen); m.hasMatch()) {
        const auto season = capturedNumber(m, 1);
        const auto episode = capturedEpisodeNumber(fileName, m, 2);
        const auto end = capturedEpisodeNumber(fileName, m, 3);
        if (season && episode && end && *season >= 1 && *season <= 9 && *episode >= 1
            && *episode <= 99)
            return seasonEpisode(season, episode, end);
    }

    // Rule 5: an air date, taken as written.
    if (const QRegularExpressionMatch m = firstMatch(airDatePattern(), traits.century);
        m.hasMatch()) {
        const auto year = capturedText(m, 1);
        const auto month = capturedText(m, 2);
        const auto day = capturedText(m, 3);
        if (year && month && day) {
            LocalEpisodeParse result;
            result.airDate = year->toString() + u'-' + month->toString() + u'-' + day->toString();
            return result;
        }
    }

    const std::optional<int> ordinalSeason =
        traits.ordinalWord ? parseOrdinalSeason(fileName) : std::nullopt;

    // Rule 6: "Show - 01-13".
    if (const QRegularExpressionMatch m = firstMatch(p.dashRange, traits.hyphen); m.hasMatch()) {
        const auto start = capturedEpisodeNumber(fileName, m, 1);
        const auto end = capturedEpisodeNumber(fileName, m, 2);
        if (start && end && *start < *end)
            return placed(ordinalSeason, *start, end);
    }

    // Rule 7: "Show - 07" or "Show E07".
    for (const auto &[re, possible] : {std::pair {&p.dashNumber, traits.hyphen},
                                       std::pair {&p.episodeNumber, traits.episodeTag}}) {
        const QRegularExpressionMatch m = firstMatch(*re, possible);
        if (!m.hasMatch())
            continue;
        if (const auto number = capturedEpisodeNumber(fileName, m, 1))
            return placed(ordinalSeason, *number, std::nullopt);
    }

    if (!traits.hyphen)
        return std::nullopt;

    // Rule 8: "Show-01-03", unless the word marks a part, volume, disc or pack.
    if (const QRegularExpressionMatch m = firstMatch(p.wordDashRange, true); m.hasMatch()) {
        const auto word = capturedText(m, 1);
        const auto start = capturedEpisodeNumber(fileName, m, 2);
        const auto end = capturedEpisodeNumber(fileName, m, 3);
        if (word && start && end && *start < *end && !isNonEpisodeWord(*word))
            return placed(ordinalSeason, *start, end);
    }

    // Rule 9: "Show-05". "Movie-02" or "Part-02" is no episode, and nothing else is tried; nor
    // is a codec or sound tag such as "MPEG-2", "VC-1" or "DD-2.0".
    if (const QRegularExpressionMatch m = firstMatch(p.wordDashNumber, true); m.hasMatch()) {
        const auto word = capturedText(m, 1);
        if (!word || isNonEpisodeWord(*word))
            return std::nullopt;
        const auto number = capturedEpisodeNumber(fileName, m, 2);
        if (number
            && tagNumberGuard(fileName, m.capturedStart(2) - 1, *number) == TagNumberGuard::none)
            return placed(ordinalSeason, *number, std::nullopt);
    }

    return std::nullopt;
}

std::optional<int> parseOrdinalSeason(const QString &text)
{
    // Every form holds the word "season" or "shou".
    if (!text.contains(u"season"_s, Qt::CaseInsensitive)
        && !text.contains(u"shou"_s, Qt::CaseInsensitive))
        return std::nullopt;

    const OrdinalPatterns &p = ordinalPatterns();

    if (const QRegularExpressionMatch m = p.numberedOrdinal.match(text); m.hasMatch()) {
        if (const auto season = capturedNumber(m, 1); season && *season > 0)
            return season;
    }
    if (const QRegularExpressionMatch m = p.wordOrdinal.match(text); m.hasMatch()) {
        if (const auto season = lookUpLowercased(ordinalSeasonWords(), m))
            return season;
    }
    if (const QRegularExpressionMatch m = p.seasonNumber.match(text); m.hasMatch()) {
        if (const auto season = capturedNumber(m, 1); season && *season > 0)
            return season;
    }
    if (const QRegularExpressionMatch m = p.japaneseCounter.match(text); m.hasMatch()) {
        if (const auto season = lookUpLowercased(japaneseSeasonNumerals(), m))
            return season;
    }
    return std::nullopt;
}

} // namespace kivora
