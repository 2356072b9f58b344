#include "renamer/parsing/LocalParse.h"

#include "backend/OpenAIError.h"
#include "core/AppLogger.h"
#include "core/text/VisibleText.h"
#include "renamer/RenamerError.h"
#include "renamer/parsing/FilenameParser.h"
#include "renamer/parsing/RegexTools.h"
#include "renamer/parsing/ReleaseText.h"
#include "renamer/parsing/SpecialKeywords.h"
#include "renamer/parsing/TagNumberGuard.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// The parse's lines go out without a category; the logger keeps them in call order, so the lines
// of one file follow its stages.
void logInfo(const QString &message)
{
    AppLogger::shared().info(message);
}

void logWarning(const QString &message)
{
    AppLogger::shared().warning(message);
}

void logError(const QString &message)
{
    AppLogger::shared().error(message);
}

constexpr auto caseInsensitive = QRegularExpression::CaseInsensitiveOption;

struct LocalParsePatterns
{
    // Season and episode forms; each must start the name or follow "-", ".", " " or "_".
    QRegularExpression sxxEyy =
        safeRegex(uR"re((?:^|[-. _])s(\d{1,2})e(\d{1,3})(?:[-. _]|$))re"_s, caseInsensitive);
    QRegularExpression nxNN =
        safeRegex(uR"re((?:^|[-. _])(\d{1,2})x(\d{1,3})(?:[-. _]|$))re"_s, caseInsensitive);
    QRegularExpression seasonHint =
        safeRegex(uR"re((?:^|[-. _])[Ss](\d{1,2})[._ ]-[._ ](\d{1,3})(?:v\d)?(?:[-. _\[]|$))re"_s,
                  caseInsensitive);
    QRegularExpression seasonZeroSpecial =
        safeRegex(uR"re((?:^|[-. _])s(00)[epsp. -]*(\d{1,3})(?:[-. _]|$))re"_s, caseInsensitive);
    // The last episode of a range, written right after the first: "-E02", "E02" or "-02". A
    // longer run of digits ("-1080p") is something else.
    QRegularExpression endEpisode =
        safeRegex(uR"re((?:-e?|e)(\d{1,3})(?!\d))re"_s, caseInsensitive);

    // The episode next to an ordinal season: "Season - 05", "Show - 05", "Show E05".
    QRegularExpression ordinalSeasonWordEpisode =
        safeRegex(uR"re([Ss]eason[._ ]-?[._ ](\d{1,4})(?:[._ v\[]|$))re"_s, caseInsensitive);
    QRegularExpression ordinalDashEpisode =
        safeRegex(uR"re([._ ]-[._ ](\d{1,4})(?:[._ v\[]|$))re"_s, caseInsensitive);
    QRegularExpression ordinalEEpisode =
        safeRegex(uR"re([._ ][Ee](\d{1,4})(?:[._ \[]|$))re"_s, caseInsensitive);

    // Titles of specials taken from the name. Blanks around the title are taken whole
    // (possessive), so a long run of them is not split every possible way; a title is trimmed of
    // them anyway. Blanks inside a title still cost more the longer they run, which the cap on
    // the name's length keeps small.
    QRegularExpression seasonZeroTitle =
        safeRegex(uR"re(S00E\d+\s*\(([^)]+)\))re"_s, caseInsensitive);
    QRegularExpression titleAfterKeyword = safeRegex(
        uR"re((?<!\p{L})(?:ova|special)\s++(?:e?\d++\s++)?(.+?)(?:\s*+[\[\(]|\.\w{2,4}$))re"_s,
        caseInsensitive);
    QRegularExpression titleBeforeKeyword = safeRegex(
        uR"re([-–]\s++(.+?)\s++(?:ova|special)(?:\s|[\[\(]|\.\w{2,4}$))re"_s, caseInsensitive);
    // A candidate that is one whole release tag is no title. The S00 filter also refuses BD and
    // Dual Audio; the OVA filter lets them through.
    QRegularExpression seasonZeroTagFilter = safeRegex(
        uR"re(^(?:BDRip|BD|WEBRip|BluRay|HDTV|DVDRip|\d{3,4}p|x26[45]|HEVC|AAC|FLAC|DTS|Dual[- ]?Audio|\d{1,4})$)re"_s,
        caseInsensitive);
    QRegularExpression ovaTagFilter = safeRegex(
        uR"re(^(?:BDRip|WEBRip|BluRay|HDTV|DVDRip|\d{3,4}p|x26[45]|HEVC|AAC|FLAC|DTS|\d{1,4})$)re"_s,
        caseInsensitive);

    // The keywords of an OVA as opposed to any special; tokens of their own like the special
    // keywords, so a film called "Casanova" stays a film.
    QRegularExpression ovaKeyword =
        safeRegex(uR"re((?<!\p{L})(?:ova|ncop|nced)(?!\p{L}))re"_s, caseInsensitive);

    // The acronym test: a release name of a short tag, a hyphen and a short abbreviation
    // ("abc-xyz.05.mkv"), and a title that is one word of capitals.
    QRegularExpression releasePrefix =
        safeRegex(uR"re(^[a-z0-9]{2,6}-[a-z]{2,6})re"_s, caseInsensitive);
    QRegularExpression abbreviation =
        safeRegex(uR"re(^[a-z]{2,6}(?=\d|\s|\.|$))re"_s, caseInsensitive);
    QRegularExpression allCapitals = safeRegex(uR"re(^\b[A-Z]{2,6}\b$)re"_s);

    // Two numbers joined by a hyphen: a range ("01-03") or a season and episode ("2 - 07").
    QRegularExpression hyphenPair = safeRegex(uR"re((\d{1,4})\s*+-\s*+(\d{1,4}))re"_s);

    // A bare number between separators, for a series the AI gave no episode. 720p and 1080i are
    // resolutions; so is 1920x1080, which is removed before the search.
    QRegularExpression resolution = safeRegex(uR"re(\d{3,4}x\d{3,4})re"_s);
    QRegularExpression bareNumber = safeRegex(uR"re([._ -](\d{1,4})(?!\d|p|i)[._ -]?)re"_s);

    // An episode written out as such: "Show E1999", "Show - 2001".
    QRegularExpression explicitEpisode =
        safeRegex(uR"re([-. _]e\d{3,4}|[-. _]-[-. _]\d{4})re"_s, caseInsensitive);

    // An episode title in parentheses right after the episode: "S01E02(The Return)".
    QRegularExpression sxxExxTitle =
        safeRegex(uR"re([Ss]\d{1,2}[Ee]\d{1,2}\s*+\(([^)]{2,30})\))re"_s);
};

const LocalParsePatterns &patterns()
{
    static const LocalParsePatterns p;
    return p;
}

QString numberOrZero(const std::optional<int> &number)
{
    return QString::number(number.value_or(0));
}

MediaType earlyMediaType(AICategory category)
{
    return category == AICategory::ANIME_SERIES || category == AICategory::ANIME_MOVIE
        ? MediaType::anime
        : MediaType::series;
}

// One way of reading a special's title out of the name.
struct TitleRule
{
    const QRegularExpression &pattern;
    const QRegularExpression &tagFilter;
    qsizetype minimumLength;
    bool refusesBracket; // a candidate that starts with "(" or "[" is a tag group, not a title
    QString logPrefix;
};

std::optional<QString> applyTitleRule(const TitleRule &rule, const QString &fileName)
{
    const QRegularExpressionMatch m = rule.pattern.match(fileName);
    const auto group = capturedText(m, 1);
    if (!group)
        return std::nullopt;
    const QString candidate = group->trimmed().toString();
    if (candidate.isEmpty())
        return std::nullopt;
    if (rule.refusesBracket && (candidate.startsWith(u'(') || candidate.startsWith(u'[')))
        return std::nullopt;
    if (rule.tagFilter.match(candidate).hasMatch())
        return std::nullopt;
    if (text::graphemeCount(candidate) < rule.minimumLength)
        return std::nullopt;
    logInfo(rule.logPrefix + candidate + u'\'');
    return candidate;
}

TitleRule seasonZeroTitleRule()
{
    const LocalParsePatterns &p = patterns();
    return {p.seasonZeroTitle, p.seasonZeroTagFilter, 2, false,
            u"Extracted S00 episode title from filename parenthetical: '"_s};
}

TitleRule titleAfterKeywordRule()
{
    const LocalParsePatterns &p = patterns();
    return {p.titleAfterKeyword, p.ovaTagFilter, 3, true,
            u"Extracted OVA episode title (after keyword) from filename: '"_s};
}

TitleRule titleBeforeKeywordRule()
{
    const LocalParsePatterns &p = patterns();
    return {p.titleBeforeKeyword, p.ovaTagFilter, 3, true,
            u"Extracted OVA episode title (before keyword) from filename: '"_s};
}

// The end of a range written directly after the episode, which ends at `position`. A file that
// holds two episodes is named for both, so the second must not get lost; an "end" that is not
// after the episode ("S02E05-03") is no range.
std::optional<int> endEpisodeAfter(const QString &fileName, qsizetype position, int episode)
{
    const QRegularExpressionMatch m =
        patterns().endEpisode.match(fileName, position, QRegularExpression::NormalMatch,
                                    QRegularExpression::AnchorAtOffsetMatchOption);
    const auto end = capturedEpisodeNumber(fileName, m, 1);
    if (end && *end > episode)
        return end;
    return std::nullopt;
}

// Where a pattern stage goes once it has read what it could from `m` (group 1 the season, group
// 2 the episode): with both numbers to the local result; with a season but an unreadable or
// decimal episode past the other pattern stages to the air date; without a season to `next`.
LocalParseStep handOverNumbers(LocalParseState &state, const QRegularExpressionMatch &m,
                               std::optional<int> season, std::optional<int> episode,
                               LocalParseStep next)
{
    if (!season)
        return next;
    if (!episode)
        return LocalParseStep::airDate;
    state.localSeason = season;
    state.localEpisode = episode;
    state.localEndEpisode = endEpisodeAfter(state.fileName, m.capturedEnd(2), *episode);
    return LocalParseStep::localResult;
}

LocalParseStep primaryPatternsStage(LocalParseState &state)
{
    const LocalParsePatterns &p = patterns();
    // A name with both forms is read by the SxxEyy form alone.
    QRegularExpressionMatch m = p.sxxEyy.match(state.fileName);
    if (!m.hasMatch())
        m = p.nxNN.match(state.fileName);
    if (!m.hasMatch() || !m.hasCaptured(1) || !m.hasCaptured(2))
        return LocalParseStep::seasonHint;
    state.seasonFromSxxExxPattern = true;
    return handOverNumbers(state, m, capturedNumber(m, 1),
                           capturedEpisodeNumber(state.fileName, m, 2), LocalParseStep::seasonHint);
}

LocalParseStep seasonHintStage(LocalParseState &state)
{
    const QRegularExpressionMatch m = patterns().seasonHint.match(state.fileName);
    if (!m.hasMatch() || !m.hasCaptured(1) || !m.hasCaptured(2))
        return LocalParseStep::seasonZeroSpecial;
    state.seasonFromSxxExxPattern = true;
    const auto season = capturedNumber(m, 1);
    const auto episode = capturedEpisodeNumber(state.fileName, m, 2);
    logInfo(u"Local parse found season-hint pattern: S"_s + numberOrZero(season) + u" - "_s
            + numberOrZero(episode));
    return handOverNumbers(state, m, season, episode, LocalParseStep::seasonZeroSpecial);
}

LocalParseStep seasonZeroSpecialStage(LocalParseState &state)
{
    const QRegularExpressionMatch m = patterns().seasonZeroSpecial.match(state.fileName);
    if (!m.hasMatch() || !m.hasCaptured(1) || !m.hasCaptured(2))
        return LocalParseStep::ordinalSeasonEpisode;
    const auto season = capturedNumber(m, 1);
    const auto episode = capturedEpisodeNumber(state.fileName, m, 2);
    logInfo(u"Local parse found Season 0 special: S"_s + numberOrZero(season) + u'E'
            + numberOrZero(episode));
    return handOverNumbers(state, m, season, episode, LocalParseStep::ordinalSeasonEpisode);
}

LocalParseStep ordinalSeasonEpisodeStage(LocalParseState &state)
{
    const std::optional<int> season = parseOrdinalSeason(state.fileName);
    if (!season)
        return LocalParseStep::airDate;
    const LocalParsePatterns &p = patterns();
    for (const QRegularExpression *re :
         {&p.ordinalSeasonWordEpisode, &p.ordinalDashEpisode, &p.ordinalEEpisode}) {
        const auto episode = capturedEpisodeNumber(state.fileName, re->match(state.fileName), 1);
        if (!episode)
            continue;
        logInfo(u"Local parse found ordinal season + episode: "_s + QString::number(*season)
                + u" Season, Episode "_s + QString::number(*episode) + u" from '"_s + state.fileName
                + u'\'');
        state.localSeason = season;
        state.localEpisode = episode;
        return LocalParseStep::localResult;
    }
    return LocalParseStep::airDate;
}

LocalParseHandover localResultStage(const LocalParseState &state)
{
    // Reached only with both numbers, unless a caller starts the stages here without them.
    if (!state.localSeason || !state.localEpisode)
        return LocalParseStep::airDate;
    const int season = *state.localSeason;
    const int episode = *state.localEpisode;
    const AINormalizationResult &ai = state.aiResult;
    const int aiSeason = ai.season.value_or(-1);
    const int aiEpisode = ai.episodeStart.value_or(-1);
    if (aiSeason != season || aiEpisode != episode) {
        logWarning(u"Local S%1E%2 parse contradicts AI result (season: %3, episode: %4, category: "
                   u"%5). Prioritizing local parse for season/episode numbers."_s.arg(
                       QString::number(season), QString::number(episode), QString::number(aiSeason),
                       QString::number(aiEpisode), json::rawValue(ai.category)));
    }

    std::optional<QString> seasonZeroTitle;
    if (season == 0)
        seasonZeroTitle = applyTitleRule(seasonZeroTitleRule(), state.fileName);

    ParsedInfo info;
    info.title = ai.canonicalTitle.value_or(QString());
    info.year = ai.year;
    info.season = season;
    info.episode = episode;
    info.endEpisode = state.localEndEpisode;
    info.episodeTitle = seasonZeroTitle ? seasonZeroTitle : ai.episodeTitle;
    info.mediaType = earlyMediaType(ai.category);
    info.seasonExplicitInFilename = true;
    info.seasonFromSxxExxPattern = state.seasonFromSxxExxPattern;
    return info;
}

LocalParseHandover airDateStage(LocalParseState &state)
{
    const QRegularExpressionMatch m = airDatePattern().match(state.fileName);
    const auto year = capturedText(m, 1);
    const auto month = capturedText(m, 2);
    const auto day = capturedText(m, 3);
    if (!year || !month || !day)
        return LocalParseStep::specialKeyword;

    const AINormalizationResult &ai = state.aiResult;
    state.airDate = year->toString() + u'-' + month->toString() + u'-' + day->toString();
    logInfo(u"📅 Date-based episode detected in AI path: "_s + *state.airDate
            + u". Ignoring AI episode numbers ("_s
            + (ai.episodeStart ? QString::number(*ai.episodeStart) : u"nil"_s) + u")."_s);

    // A season that a pattern stage read without a usable episode is dropped here.
    ParsedInfo info;
    info.title = ai.canonicalTitle.value_or(QString());
    info.year = ai.year;
    info.episodeTitle = ai.episodeTitle;
    info.mediaType = earlyMediaType(ai.category);
    info.airDate = state.airDate;
    return info;
}

LocalParseStep specialKeywordStage(LocalParseState &state)
{
    state.hasSpecialKeyword = containsSpecialKeyword(state.lowercasedName);
    if (!state.hasSpecialKeyword)
        return LocalParseStep::categoryMediaType;

    logInfo(u"Detected special keyword in filename. Forcing season to 0."_s);
    state.specialEpisode = specialEpisodeNumber(state.lowercasedName);
    if (state.specialEpisode) {
        logInfo(u"Extracted episode "_s + QString::number(*state.specialEpisode)
                + u" from special pattern."_s);
    }
    return LocalParseStep::seasonZeroTitle;
}

LocalParseStep seasonZeroTitleStage(LocalParseState &state)
{
    state.specialTitle.reset();
    // Without any episode number the S00 title is not tried, even when the name has one.
    if (state.specialEpisode || state.aiResult.episodeStart) {
        if (const auto title = applyTitleRule(seasonZeroTitleRule(), state.fileName))
            state.specialTitle = title;
    }
    return LocalParseStep::ovaTitle;
}

LocalParseStep ovaTitleStage(LocalParseState &state)
{
    // A special with its own number ("OVA 2") carries no title after the keyword.
    if (state.specialEpisode)
        return LocalParseStep::categoryMediaType;
    if (const auto title = applyTitleRule(titleAfterKeywordRule(), state.fileName))
        state.specialTitle = title;
    else if (!state.specialTitle) {
        if (const auto before = applyTitleRule(titleBeforeKeywordRule(), state.fileName))
            state.specialTitle = before;
    }
    return LocalParseStep::categoryMediaType;
}

LocalParseStep categoryMediaTypeStage(LocalParseState &state)
{
    const bool keyword = state.hasSpecialKeyword;
    bool filmResult = false;
    switch (state.aiResult.category) {
    case AICategory::SERIES:
        state.mediaType = MediaType::series;
        state.isSpecial = keyword;
        break;
    case AICategory::ANIME_SERIES:
        state.mediaType = MediaType::anime;
        state.isSpecial = keyword;
        break;
    case AICategory::OVA:
        state.mediaType = MediaType::anime;
        state.isSpecial = true;
        break;
    case AICategory::SPECIAL:
        if (keyword) {
            state.mediaType = MediaType::series;
            state.isSpecial = true;
        } else {
            // Without a keyword in the name the AI's season is the better guess than Season 0.
            logWarning(u"AI classified as SPECIAL but filename lacks OVA/special keyword. Treating as regular anime instead of Season 0."_s);
            state.mediaType = MediaType::anime;
            state.isSpecial = false;
        }
        break;
    case AICategory::UNKNOWN:
        if (state.aiResult.episodeStart) {
            state.mediaType = MediaType::series;
            state.isSpecial = keyword;
        } else {
            filmResult = true;
        }
        break;
    case AICategory::MOVIE:
    case AICategory::ANIME_MOVIE:
        filmResult = true;
        break;
    }

    if (filmResult) {
        state.mediaType = MediaType::movie;
        state.isSpecial = false;
        if (keyword) {
            // A film does not carry a special keyword; the name wins over the AI's category.
            const bool ova = patterns().ovaKeyword.match(state.lowercasedName).hasMatch();
            state.mediaType = ova ? MediaType::anime : MediaType::series;
            state.isSpecial = true;
            logInfo((ova ? u"OVA"_s : u"Special"_s)
                    + u" keyword detected but AI categorized as movie. Overriding to "_s
                    + (ova ? u"anime"_s : u"series"_s) + u" (Season 0)."_s);
        }
    }

    // The numbers the later stages start from. Neither the title check nor the acronym fallback
    // touches what they are made of, so they are set here once the category is settled.
    state.season = state.isSpecial ? std::optional(0) : state.aiResult.season;
    state.episode = state.specialEpisode ? state.specialEpisode : state.aiResult.episodeStart;
    state.endEpisode = state.aiResult.episodeEnd;
    return LocalParseStep::titleCheck;
}

LocalParseStep titleCheckStage(const LocalParseState &state)
{
    // Without a title nothing can be searched for; the user has to match the file by hand.
    if (state.title.isEmpty()) {
        logError(u"AI normalization returned an empty title for '"_s + state.fileName
                 + u"'. This is a critical failure and should have been caught earlier."_s);
        throw RenamerError::fileNotProcessable(
            u"AI could not extract a title from this filename. Please use 'Re-Match' or 'Manual Match'."_s);
    }
    return LocalParseStep::acronymFallback;
}

// The end of an abbreviated range completed with the start's leading digits: 101-03 ends at 103,
// 12-3 at 13. An end that is not shorter than the start stays as written.
int widenedRangeEnd(int start, int end)
{
    const QString startDigits = QString::number(start);
    const QString endDigits = QString::number(end);
    if (end >= start || endDigits.size() >= startDigits.size())
        return end;
    const qsizetype missing = startDigits.size() - endDigits.size();
    return parseDecimal(QString(startDigits.left(missing) + endDigits)).value_or(end);
}

LocalParseStep episodeRangesStage(LocalParseState &state)
{
    const QRegularExpressionMatch m = state.fileName.size() > maximumParsedNameLength
        ? QRegularExpressionMatch()
        : patterns().hyphenPair.match(state.fileName);
    const std::optional<int> start = m.hasMatch() ? capturedNumber(m, 1) : std::nullopt;
    const std::optional<int> end = m.hasMatch() ? capturedNumber(m, 2) : std::nullopt;
    if (start && end) {
        const int s = *start;
        const int w = widenedRangeEnd(s, *end);
        const QString from = QString::number(s);
        const QString to = QString::number(w);
        // A small first number well below the second is a season: "Title 2 - 07" is S2E7, while
        // "2 - 05" stays episodes 2 to 5.
        if (s <= 9 && 3 * s < w) {
            logInfo(
                u"Skipping episode range override: %1-%2 looks like 'Season %1 - Episode %2', not a multi-episode range."_s
                    .arg(from, to));
            logInfo(
                u"Range guard propagating Season %1, Episode %2 from 'Title N - Episode' pattern."_s
                    .arg(from, to));
            state.season = s;
            state.episode = w;
            return LocalParseStep::yearGuard;
        }
        if (w >= s) {
            logInfo(u"Overriding AI episode range based on local filename parse: %1-%2"_s.arg(from,
                                                                                              to));
            state.episode = s;
            state.endEpisode = w;
            return LocalParseStep::yearGuard;
        }
    }
    return state.episode ? LocalParseStep::yearGuard : LocalParseStep::missingEpisode;
}

// A series or anime left with neither episode nor season, and without a special keyword, is
// most likely a film the AI misread.
void reclassifyWithoutEpisode(LocalParseState &state)
{
    if (state.season || state.mediaType == MediaType::movie || state.hasSpecialKeyword)
        return;
    logWarning(
        u"AI classified as "_s + json::rawValue(state.mediaType)
        + u" but no episode number found after all extraction attempts. Reclassifying as movie."_s);
    state.mediaType = MediaType::movie;
}

// The last bare number of the name, unless it belongs to a codec or an audio layout.
std::optional<int> fallbackEpisode(const QString &fileName)
{
    if (fileName.size() > maximumParsedNameLength)
        return std::nullopt;
    QString cleaned = fileName;
    cleaned.remove(patterns().resolution);
    QRegularExpressionMatch last;
    for (auto it = patterns().bareNumber.globalMatch(cleaned); it.hasNext();)
        last = it.next();
    const std::optional<int> number = last.hasMatch() ? capturedNumber(last, 1) : std::nullopt;
    if (!number)
        return std::nullopt;

    const QString n = QString::number(*number);
    switch (tagNumberGuard(cleaned, last.capturedStart(0), *number)) {
    case TagNumberGuard::codec:
        logInfo(
            u"Local regex fallback rejected %1 \u2014 part of codec identifier (e.g. H.%1)"_s.arg(
                n));
        return std::nullopt;
    case TagNumberGuard::audioLayout:
        logInfo(
            u"Local regex fallback rejected %1 \u2014 part of audio channel layout (e.g. 5.%1)"_s
                .arg(n));
        return std::nullopt;
    case TagNumberGuard::spacedAudioLayout:
        logInfo(
            u"Local regex fallback rejected %1 \u2014 part of spaced audio channel layout (e.g. DDP5 %1)"_s
                .arg(n));
        return std::nullopt;
    case TagNumberGuard::none:
        break;
    }
    logInfo(u"Local regex fallback found episode: "_s + n);
    return number;
}

LocalParseStep missingEpisodeStage(LocalParseState &state)
{
    if (state.episode)
        return LocalParseStep::yearGuard;
    if (state.mediaType == MediaType::movie)
        return LocalParseStep::episodeTitle;
    logWarning(u"AI did not return an episode number for '"_s + state.fileName
               + u"'. Attempting local regex fallback."_s);
    if (const std::optional<int> episode = fallbackEpisode(state.fileName)) {
        state.episode = episode;
        return LocalParseStep::yearGuard;
    }
    reclassifyWithoutEpisode(state);
    return LocalParseStep::episodeTitle;
}

// The AI's year as a number: ASCII digits with at most one leading sign. A range or a year with
// words around it is no number.
std::optional<int> yearNumber(const std::optional<QString> &year)
{
    if (!year)
        return std::nullopt;
    QStringView digits(*year);
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    const std::optional<int> value = parseDecimal(digits);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

LocalParseStep yearGuardStage(LocalParseState &state)
{
    const int episode = *state.episode;
    if (episode < 1900 || episode > 2099)
        return LocalParseStep::seasonFromName;
    const QString e = QString::number(episode);
    if (yearNumber(state.aiResult.year) == episode) {
        logWarning(
            u"Episode number (%1) matches year (%2). This is a year, not an episode. Clearing episode."_s
                .arg(e, *state.aiResult.year));
    } else if (!state.season || *state.season == 0) {
        // An over-long name is not read, so it shows no explicit episode either.
        const bool explicitEpisode = state.fileName.size() <= maximumParsedNameLength
            && patterns().explicitEpisode.match(state.fileName).hasMatch();
        if (explicitEpisode)
            return LocalParseStep::seasonFromName;
        logWarning(
            u"Episode number (%1) is in year range (1900-2099) with no season context and no explicit episode pattern. Treating as year, not episode."_s
                .arg(e));
    } else {
        return LocalParseStep::seasonFromName;
    }
    state.episode.reset();
    state.endEpisode.reset();
    reclassifyWithoutEpisode(state);
    return LocalParseStep::episodeTitle;
}

QString seasonText(const std::optional<int> &season)
{
    return season ? QString::number(*season) : u"nil"_s;
}

// A season named in the file name, or else in the AI's title: `reader` of the name first.
template<typename Reader>
std::optional<int> seasonFromNameOrTitle(const LocalParseState &state, Reader reader)
{
    if (state.fileName.size() <= maximumParsedNameLength) {
        if (const std::optional<int> season = reader(state.fileName))
            return season;
    }
    return reader(state.aiResult.canonicalTitle.value_or(QString()));
}

LocalParseStep seasonFromNameStage(LocalParseState &state)
{
    if (state.mediaType == MediaType::movie)
        return LocalParseStep::defaultSeason;

    // Applies a season the name states: a second or later season replaces what the AI said, a
    // first season only fills a gap.
    auto apply = [&state](int found, const QString &kind) {
        const QString foundText = QString::number(found);
        if (found >= 2 && state.season != found) {
            logInfo(u"Found %1 season '%2' in '%3' or title. Overriding season (was %4)."_s.arg(
                kind, foundText, state.fileName, seasonText(state.season)));
        } else if (found < 2 && !state.season) {
            logInfo(u"Found %1 season '%2' in '%3' or title. Setting season (was nil)."_s.arg(
                kind, foundText, state.fileName));
        } else {
            return false;
        }
        state.season = found;
        state.seasonExplicitInFilename = true;
        return true;
    };

    const QString ordinalKind = u"ordinal"_s;
    if (const std::optional<int> roman = seasonFromNameOrTitle(state, romanNumeralSeason)) {
        if (apply(*roman, u"Roman numeral"_s)) {
            // "Show II 3rd Season": the ordinal is the more specific of the two.
            const std::optional<int> ordinal = seasonFromNameOrTitle(state, parseOrdinalSeason);
            if (ordinal && *ordinal >= 2 && *ordinal != *roman) {
                logInfo(
                    u"Found ordinal season '%1' in '%2' or title. Overriding season (was %3)."_s
                        .arg(QString::number(*ordinal), state.fileName, QString::number(*roman)));
                state.season = ordinal;
            }
            return LocalParseStep::episodeTitle;
        }
    }
    if (const std::optional<int> ordinal = seasonFromNameOrTitle(state, parseOrdinalSeason)) {
        apply(*ordinal, ordinalKind);
        return LocalParseStep::episodeTitle;
    }
    return LocalParseStep::defaultSeason;
}

LocalParseStep defaultSeasonStage(LocalParseState &state)
{
    if (state.season || state.mediaType == MediaType::movie)
        return LocalParseStep::episodeTitle;
    if (state.mediaType == MediaType::anime) {
        logInfo(u"Anime with no season detected for '"_s + state.fileName
                + u"'. Will resolve via TMDB Season Resolution."_s);
    } else if (*state.episode < 51) {
        // Most series without a season in the name are single-season or name the first one.
        logWarning(u"No season found for '"_s + state.fileName + u"'. Defaulting to Season 1."_s);
        state.season = 1;
    } else {
        logInfo(
            u"High episode number (%1) with no season for '%2'. Will resolve via TMDB Season Resolution."_s
                .arg(QString::number(*state.episode), state.fileName));
    }
    return LocalParseStep::episodeTitle;
}

LocalParseStep episodeTitleStage(LocalParseState &state)
{
    if (state.aiResult.episodeTitle) {
        state.episodeTitle = state.aiResult.episodeTitle;
        return LocalParseStep::fullResult;
    }
    if (state.specialTitle) {
        state.episodeTitle = state.specialTitle;
        return LocalParseStep::fullResult;
    }
    if (state.fileName.size() > maximumParsedNameLength)
        return LocalParseStep::fullResult;
    const QRegularExpressionMatch m = patterns().sxxExxTitle.match(state.fileName);
    const std::optional<QStringView> group = m.hasMatch() ? capturedText(m, 1) : std::nullopt;
    if (!group)
        return LocalParseStep::fullResult;
    const QString candidate = text::trimmedSpacesAndTabs(group->toString());
    // "(1080p)" or "(2019)" after the episode is a release tag, not a title.
    if (patterns().seasonZeroTagFilter.match(candidate).hasMatch())
        return LocalParseStep::fullResult;
    logInfo(u"Extracted episode title from parenthetical after SxxExx: '"_s + candidate + u"'"_s);
    state.episodeTitle = candidate;
    return LocalParseStep::fullResult;
}

} // namespace

bool looksLikeAcronym(const QString &title, const QString &fileName, bool hasEpisode)
{
    // Short all-capital words that name a country, a format or a versus, not a title.
    static const QStringList wholeTitleExclusions {u"TV"_s, u"HD"_s, u"SD"_s, u"US"_s, u"UK"_s,
                                                   u"JP"_s, u"KR"_s, u"CN"_s, u"DC"_s, u"PC"_s};
    static const QStringList wordExclusions = wholeTitleExclusions + QStringList {u"VS"_s};

    if (patterns().releasePrefix.match(fileName).hasMatch()) {
        const QString afterHyphen = fileName.mid(fileName.indexOf(u'-') + 1);
        if (patterns().abbreviation.match(afterHyphen).hasMatch())
            return true;
    }
    if (patterns().allCapitals.match(title).hasMatch()
        && !wholeTitleExclusions.contains(title.toUpper()))
        return true;
    const QStringList words = title.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const qsizetype length = text::graphemeCount(word);
        if (length >= 2 && length <= 6 && word == word.toUpper() && !wordExclusions.contains(word))
            return true;
    }
    // A lone lower-case word for an episode is often a shortened series name.
    if (hasEpisode && text::graphemeCount(title) <= 14 && !title.contains(u' '))
        return title == title.toLower();
    return false;
}

QCoro::Task<ParsedInfo> parseLocally(AINormalizationResult aiResult, QString fileName,
                                     OpenAIClientProtocol *ai,
                                     platform::CancellationToken cancellation)
{
    LocalParseState state(aiResult, fileName);
    const LocalParseHandover early = runLocalParseStages(state);
    if (const auto *result = std::get_if<ParsedInfo>(&early))
        co_return *result;

    // The acronym fallback. A film keeps its title as the AI wrote it; an UNKNOWN file that
    // became a film may still be a series under a short name.
    const bool mayBeSeries =
        state.mediaType != MediaType::movie || state.aiResult.category == AICategory::UNKNOWN;
    if (mayBeSeries
        && looksLikeAcronym(state.title, state.fileName, state.aiResult.episodeStart.has_value())) {
        const QString title = state.title;
        logInfo(
            u"Title '"_s + title
            + u"' still appears to be an acronym after combined AI call. Requesting dedicated expansion as fallback..."_s);
        QString expanded;
        QString failure;
        try {
            expanded = co_await ai->expandAcronym(title, state.fileName, cancellation);
        } catch (const OpenAIError &error) {
            failure = error.errorDescription();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!failure.isNull()) {
            // The AI's own title is still a usable search; the expansion only improves it.
            logWarning(u"Fallback acronym expansion failed for '"_s + title + u"': "_s + failure
                       + u". Using title as-is."_s);
        } else {
            if (expanded == title)
                logInfo(u"Fallback confirmed: '"_s + title + u"' is already in full form."_s);
            else
                logInfo(u"Fallback acronym expansion: '"_s + title + u"' \u2192 '"_s + expanded
                        + u"'"_s);
            state.title = expanded;
        }
    }

    const LocalParseHandover last = runLocalParseStages(state, LocalParseStep::episodeRanges);
    co_return std::get<ParsedInfo>(last);
}

LocalParseState::LocalParseState(const AINormalizationResult &ai, const QString &name)
    : fileName(name)
    , aiResult(ai)
    , lowercasedName(name.toLower())
    , title(ai.canonicalTitle.value_or(QString()))
{ }

LocalParseHandover runLocalParseStages(LocalParseState &state, LocalParseStep from)
{
    LocalParseStep step = from;
    if (state.fileName.size() > maximumParsedNameLength && step < LocalParseStep::categoryMediaType)
        step = LocalParseStep::categoryMediaType;
    for (;;) {
        LocalParseHandover next;
        switch (step) {
        case LocalParseStep::primaryPatterns:
            next = primaryPatternsStage(state);
            break;
        case LocalParseStep::seasonHint:
            next = seasonHintStage(state);
            break;
        case LocalParseStep::seasonZeroSpecial:
            next = seasonZeroSpecialStage(state);
            break;
        case LocalParseStep::ordinalSeasonEpisode:
            next = ordinalSeasonEpisodeStage(state);
            break;
        case LocalParseStep::localResult:
            next = localResultStage(state);
            break;
        case LocalParseStep::airDate:
            next = airDateStage(state);
            break;
        case LocalParseStep::specialKeyword:
            next = specialKeywordStage(state);
            break;
        case LocalParseStep::seasonZeroTitle:
            next = seasonZeroTitleStage(state);
            break;
        case LocalParseStep::ovaTitle:
            next = ovaTitleStage(state);
            break;
        case LocalParseStep::categoryMediaType:
            next = categoryMediaTypeStage(state);
            break;
        case LocalParseStep::titleCheck:
            next = titleCheckStage(state);
            break;
        case LocalParseStep::episodeRanges:
            next = episodeRangesStage(state);
            break;
        case LocalParseStep::missingEpisode:
            next = missingEpisodeStage(state);
            break;
        case LocalParseStep::yearGuard:
            next = yearGuardStage(state);
            break;
        case LocalParseStep::seasonFromName:
            next = seasonFromNameStage(state);
            break;
        case LocalParseStep::defaultSeason:
            next = defaultSeasonStage(state);
            break;
        case LocalParseStep::episodeTitle:
            next = episodeTitleStage(state);
            break;
        case LocalParseStep::fullResult:
            next = fullResult(state);
            break;
        default:
            return step;
        }
        if (const auto *nextStep = std::get_if<LocalParseStep>(&next))
            step = *nextStep;
        else
            return next;
    }
}

ParsedInfo fullResult(const LocalParseState &state)
{
    ParsedInfo info;
    info.title = state.title;
    info.year = state.aiResult.year;
    info.season = state.season;
    info.episode = state.episode;
    info.endEpisode = state.endEpisode;
    info.episodeTitle = state.episodeTitle;
    info.mediaType = state.mediaType;
    // A keyword in the name states Season 0 as plainly as a season number would.
    info.seasonExplicitInFilename =
        state.seasonExplicitInFilename || (state.isSpecial && state.hasSpecialKeyword);
    info.releaseGroup = releaseGroup(state.fileName);
    return info;
}

} // namespace kivora
