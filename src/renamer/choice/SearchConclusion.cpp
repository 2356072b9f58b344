#include "renamer/choice/SearchConclusion.h"

#include "backend/OpenAIClientProtocol.h"
#include "core/AppLogger.h"
#include "core/text/TitleText.h"
#include "core/text/VisibleText.h"
#include "renamer/RenamerError.h"
#include "renamer/choice/AICallMemo.h"
#include "renamer/choice/CandidateValidation.h"
#include "renamer/choice/ChoiceMeasures.h"
#include "renamer/parsing/MatchingPredicates.h"
#include "renamer/scoring/CandidateScoring.h"
#include "renamer/scoring/ScoreSheet.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

using TieBreakerResult = OpenAIClientProtocol::TieBreakerResult;

// The AI sees no more films than a person would weigh at a glance.
constexpr qsizetype filmsOffered = 5;
// A special's own series is among the first few answers or not found at all.
constexpr qsizetype specialsTried = 3;
// A recorded score this high means an alternative title already vouched for the match.
constexpr qint64 confirmedScore = 300000;
constexpr qsizetype correctionWordLength = 3;

QString number(qint64 value)
{
    return QString::number(value);
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

std::optional<TMDBSearchResult> firstWithID(const QList<TMDBSearchResult> &results, qint64 id)
{
    const auto found = std::find_if(results.cbegin(), results.cend(),
                                    [id](const TMDBSearchResult &row) { return row.id == id; });
    if (found == results.cend())
        return std::nullopt;
    return *found;
}

const ValidatedCandidate *validatedWithID(const QList<ValidatedCandidate> &validated, qint64 id)
{
    const auto found =
        std::find_if(validated.cbegin(), validated.cend(),
                     [id](const ValidatedCandidate &entry) { return entry.result.id == id; });
    return found == validated.cend() ? nullptr : &*found;
}

void appendUnlessKnown(QList<TMDBSearchResult> &results, const TMDBSearchResult &row)
{
    if (!firstWithID(results, row.id))
        results.append(row);
}

QString episodeLabel(const ParsedInfo &info)
{
    const qint64 episode = info.episode.value_or(0);
    if (!info.season)
        return u"episode "_s + number(episode);
    return u"S%1E%2"_s.arg(number(*info.season), number(episode));
}

// The lower-cased words of three characters or more, each once.
QSet<QString> correctionWords(const QString &text)
{
    QSet<QString> words;
    for (const QString &word : text.toLower().split(u' ', Qt::SkipEmptyParts)) {
        if (text::graphemeCount(word) >= correctionWordLength)
            words.insert(word);
    }
    return words;
}

QString setText(const QSet<QString> &words)
{
    QStringList sorted(words.cbegin(), words.cend());
    sorted.sort();
    for (QString &word : sorted)
        word = u'"' + word + u'"';
    return u'[' + sorted.join(u", "_s) + u']';
}

// How much of the two texts, spaces removed, starts alike, counted in characters.
double commonPrefixShare(const QString &a, const QString &b)
{
    const qsizetype longest = std::max(text::graphemeCount(a), text::graphemeCount(b));
    if (longest == 0)
        return 1;
    qsizetype common = 0;
    while (common < longest
           && text::graphemePrefix(a, common + 1) == text::graphemePrefix(b, common + 1)
           && text::graphemeCount(text::graphemePrefix(a, common + 1)) == common + 1)
        ++common;
    return double(common) / double(longest);
}

// Why a corrected title is not to be trusted, or nothing when it may be searched and accepted.
// An anime's English title often shares no word with its romaji one, so only films and western
// series are held to sharing words.
std::optional<QString> correctionRejection(const QString &query, const QString &corrected,
                                           const TMDBSearchResult &first, MediaType mediaType)
{
    AppLogger &log = AppLogger::shared();
    const QSet<QString> correction = correctionWords(corrected);
    const QSet<QString> queryWords = correctionWords(query);
    const QSet<QString> shared = QSet<QString>(queryWords).intersect(correction);
    const QSet<QString> added = QSet<QString>(correction).subtract(queryWords);

    bool diverges = false;
    if (queryWords.size() < 2 || correction.size() < 2) {
        const double threshold = queryWords.size() < 2 ? 0.3 : 0.5;
        const QString a = query.toLower().remove(u' ');
        const QString b = corrected.toLower().remove(u' ');
        diverges = commonPrefixShare(a, b) < threshold;
    } else {
        diverges = shared.isEmpty();
    }
    if (diverges) {
        if (mediaType != MediaType::anime)
            return u"AI title correction rejected: '%1' diverges too much from original '%2'. "
                   u"Likely a substitution."_s.arg(corrected, query);
        log.info(u"Zero overlap but anime content — allowing potential Japanese→English "
                 u"translation through to TMDB verification."_s);
    }

    if (shared.size() == 1 && added.size() > shared.size() + 1)
        return u"AI title correction rejected: '%1' appears to be a franchise swap (new words: "
               u"%2, shared: %3). Rejecting."_s.arg(corrected, setText(added), setText(shared));

    const QSet<QString> resultWords =
        correctionWords(keptAsciiAlphanumerics(first.title.toLower()));
    if (!resultWords.intersects(correction) && !resultWords.intersects(queryWords))
        return u"AI title correction rejected: result '%1' doesn't match correction '%2' or "
               u"original '%3'."_s.arg(first.title, corrected, query);
    return std::nullopt;
}

} // namespace

bool keepsBestMatch(const TMDBSearchResult &best, const QList<ValidatedCandidate> &validated,
                    const QString &searchTitle)
{
    AppLogger &log = AppLogger::shared();
    const ValidatedCandidate *recorded = validatedWithID(validated, best.id);
    if (recorded && recorded->score >= confirmedScore) {
        log.info(
            u"Skipping deeply negative match check — match '%1' was confirmed via "
            u"alternative title scoring (score: %2)."_s.arg(best.title, number(recorded->score)));
        return true;
    }
    double overlap = 0;
    if (resemblesSearchTitle(searchTitle, best.title, overlap))
        return true;
    log.warning(u"Deeply negative match rejected: '%1' has only %2% word overlap with query "
                u"'%3'. Clearing results to try AI title correction."_s.arg(
                    best.title, number(qint64(overlap * 100)), searchTitle));
    return false;
}

struct SearchConclusion::Run
{
    TitleSearchState state;
    std::optional<TMDBSearchResult> bestMatch;
    QList<ValidatedCandidate> validated;
    std::optional<AudioTrackLanguages> audio;
};

SearchConclusion::SearchConclusion(TMDB::TMDBClient &tmdb, CandidateScoringSources &scoring,
                                   MatchChoiceSources &choice, OpenAIClientProtocol &ai,
                                   AICallMemo &memo)
    : m_searches(tmdb)
    , m_scoring(scoring)
    , m_choice(choice)
    , m_ai(ai)
    , m_memo(memo)
{ }

QCoro::Task<TitleMatchOutcome> SearchConclusion::conclude(TitleSearchState state)
{
    AppLogger &log = AppLogger::shared();
    Run run;
    run.state = state;
    if (shouldScoreCandidates(state)) {
        const CandidateScoring scoring = co_await scoreCandidates(&m_scoring, state);
        run.audio = scoring.audioTrackMetadata;
        run.validated = co_await validateCandidates(&m_choice, scoring.scoredCandidates,
                                                    state.workingInfo, state.normalizedQuery);
        run = co_await chooseValidated(run);
    } else {
        run = co_await chooseUnscored(run);
    }

    QList<TMDBSearchResult> &results = run.state.results;
    const QString &query = run.state.normalizedQuery;
    if (run.bestMatch && results.size() >= 2
        && !keepsBestMatch(*run.bestMatch, run.validated, query)) {
        run.bestMatch.reset();
        results.clear();
    }

    if (!run.bestMatch && results.isEmpty())
        run = co_await correctTitle(run);

    const std::optional<TMDBSearchResult> match = run.bestMatch
        ? run.bestMatch
        : (results.isEmpty() ? std::nullopt : std::optional(results.first()));
    const ParsedInfo &workingInfo = run.state.workingInfo;
    if (!match) {
        log.error(u"❌ No TMDB matches found for '%1'. User should try Re-Match or Manual "
                  u"Match."_s.arg(workingInfo.title));
        throw RenamerError::tmdbLookupFailed(workingInfo);
    }
    log.info(u"TMDB lookup SUCCEEDED for '%1'. Best match: '%2' (ID: %3, Year: %4)."_s.arg(
        query, match->title, number(match->id), match->year.value_or(u"N/A"_s)));
    co_return TitleMatchOutcome {*match, results, workingInfo, run.audio};
}

QCoro::Task<SearchConclusion::Run> SearchConclusion::chooseValidated(Run run)
{
    AppLogger &log = AppLogger::shared();
    ParsedInfo &workingInfo = run.state.workingInfo;
    QList<ValidatedCandidate> &validated = run.validated;

    if (validated.isEmpty()) {
        if (workingInfo.season == 0 && workingInfo.mediaType != MediaType::movie) {
            log.info(u"Season 0 validation failed for all candidates. Trying OVA/Special-specific "
                     u"TMDB search..."_s);
            run = co_await searchSpecial(run);
        }
        if (!run.bestMatch) {
            log.error(u"No candidate passed episode validation for %1. Cannot determine best "
                      u"match automatically."_s.arg(episodeLabel(run.state.workingInfo)));
            throw RenamerError::tmdbLookupFailed(run.state.workingInfo);
        }
        co_return run;
    }

    if (validated.size() == 1) {
        const ValidatedCandidate &only = validated.first();
        run.bestMatch = only.result;
        log.debug(u"Selected validated candidate '%1' with highest positive score: %2."_s.arg(
            only.result.title, number(only.score)));
    } else {
        const qint64 episode = workingInfo.episode.value_or(0);
        for (ValidatedCandidate &entry : validated) {
            const qint64 season = entry.upgradesToSeasonOne ? 1 : workingInfo.season.value_or(1);
            const std::optional<QString> overview =
                co_await m_choice.episodeOverview(entry.result.id, season, episode);
            if (!overview || overview->isEmpty())
                continue;
            ScoreSheet sheet;
            sheet.score = entry.score;
            applyOverviewBonus(sheet, overviewKeywordRelevance(*overview, run.state.fileName),
                               entry.result.title);
            entry.score = sheet.score;
            for (const ScoreSheet::Line &line : sheet.lines)
                log.log(line.level, line.text);
        }

        log.info(u"Multiple candidates passed validation (%1). Using AI tie-breaker..."_s.arg(
            number(validated.size())));
        QStringList lines;
        QList<qint64> ids;
        for (const ValidatedCandidate &entry : std::as_const(validated)) {
            lines.append(entry.result.title);
            ids.append(entry.result.id);
        }
        std::optional<TieBreakerResult> answer;
        try {
            answer =
                co_await m_memo.tieBreak(run.state.fileName, workingInfo.title, lines, ids, &m_ai);
        } catch (const std::exception &error) {
            log.warning(u"AI tie-breaker failed: %1. Falling back to score-based selection."_s.arg(
                describe(error)));
        }
        const ValidatedCandidate *chosen =
            answer ? validatedWithID(validated, answer->selectedID) : nullptr;
        if (answer && answer->confidence == u"low"_s) {
            log.warning(u"AI tie-breaker had low confidence. Rejecting — falling back to "
                        u"score-based selection."_s);
            chosen = nullptr;
        } else if (answer && !chosen) {
            log.warning(u"AI returned ID not in candidate list. Falling back to highest score."_s);
        } else if (chosen) {
            log.info(u"AI tie-breaker selected '%1' (ID: %2, confidence: %3)."_s.arg(
                chosen->result.title, number(answer->selectedID), answer->confidence));
        }
        if (!chosen) {
            // The earliest of equal scores wins: it ranked higher in the search.
            chosen =
                &*std::max_element(validated.cbegin(), validated.cend(),
                                   [](const ValidatedCandidate &a, const ValidatedCandidate &b) {
                                       return a.score < b.score;
                                   });
        }
        run.bestMatch = chosen->result;
    }

    // Only the chosen series decides what an unnamed season 0 is.
    const ValidatedCandidate *chosen = validatedWithID(validated, run.bestMatch->id);
    if (chosen && chosen->upgradesToSeasonOne)
        workingInfo.season = 1;
    co_return run;
}

QCoro::Task<SearchConclusion::Run> SearchConclusion::searchSpecial(Run run)
{
    AppLogger &log = AppLogger::shared();
    ParsedInfo &workingInfo = run.state.workingInfo;
    const qint64 episode = workingInfo.episode.value_or(0);
    const QList<TMDBSearchResult> found = co_await m_searches.searchTMDBSeries(
        run.state.normalizedQuery + u" OVA"_s, workingInfo.year);

    const QList<TMDBSearchResult> tried = found.first(std::min(specialsTried, found.size()));
    for (const TMDBSearchResult &candidate : tried) {
        try {
            co_await m_scoring.tvDetails(candidate.id);
        } catch (const std::exception &error) {
            if (isTMDBUnreachable(error))
                throw;
            log.warning(u"Could not validate OVA candidate '%1': %2"_s.arg(candidate.title,
                                                                           describe(error)));
            continue;
        }
        std::optional<qint64> season;
        const bool inSeasonOne = co_await episodeExists(&m_choice, candidate.id, 1, episode);
        if (inSeasonOne) {
            season = 1;
        } else {
            const bool inSeasonZero = co_await episodeExists(&m_choice, candidate.id, 0, episode);
            if (inSeasonZero)
                season = 0;
        }
        if (!season)
            continue;
        log.info(u"OVA search found valid match: '%1' (ID: %2) with S0%3E%4."_s.arg(
            candidate.title, number(candidate.id), number(*season), number(episode)));
        workingInfo.season = season;
        appendUnlessKnown(run.state.results, candidate);
        run.bestMatch = candidate;
        break;
    }
    co_return run;
}

QCoro::Task<SearchConclusion::Run> SearchConclusion::chooseUnscored(Run run)
{
    AppLogger &log = AppLogger::shared();
    const QList<TMDBSearchResult> &results = run.state.results;
    const ParsedInfo &workingInfo = run.state.workingInfo;

    if (workingInfo.season == 0 && results.size() >= 2) {
        const QString queryForm = ovaForm(run.state.normalizedQuery);
        qint64 bestScore = -1;
        for (const TMDBSearchResult &candidate : results) {
            const qint64 score = ovaScore(queryForm, candidate);
            log.info(u"OVA candidate '%1' → score: %2"_s.arg(candidate.title, number(score)));
            if (score > bestScore) {
                bestScore = score;
                run.bestMatch = candidate;
            }
        }
        log.info(u"OVA best match: '%1' (score: %2)"_s.arg(
            run.bestMatch ? run.bestMatch->title : u"none"_s, number(bestScore)));
    } else if (results.size() >= 2 && workingInfo.mediaType == MediaType::movie) {
        run = co_await breakFilmTie(run);
    } else if (!results.isEmpty()) {
        run.bestMatch = results.first();
    }
    co_return run;
}

QCoro::Task<SearchConclusion::Run> SearchConclusion::breakFilmTie(Run run)
{
    AppLogger &log = AppLogger::shared();
    const QList<TMDBSearchResult> &results = run.state.results;
    QStringList lines;
    QList<qint64> ids;
    const QList<TMDBSearchResult> offered = results.first(std::min(filmsOffered, results.size()));
    for (const TMDBSearchResult &film : offered) {
        lines.append(u"%1 (%2)"_s.arg(film.title, film.year.value_or(QString())));
        ids.append(film.id);
    }

    run.bestMatch = results.first();
    TieBreakerResult answer;
    try {
        answer = co_await m_memo.tieBreak(run.state.fileName, run.state.workingInfo.title, lines,
                                          ids, &m_ai);
    } catch (const std::exception &error) {
        log.warning(u"AI movie tie-breaker failed: %1. Using first result."_s.arg(describe(error)));
        co_return run;
    }
    if (answer.confidence == u"low"_s) {
        log.warning(u"AI movie tie-breaker had low confidence. Falling back to first result."_s);
        co_return run;
    }
    // The AI may name any film of the list, also one beyond those it was shown.
    const std::optional<TMDBSearchResult> chosen = firstWithID(results, answer.selectedID);
    if (!chosen) {
        log.warning(u"AI movie tie-breaker returned ID not in candidate list. Falling back to "
                    u"first result."_s);
        co_return run;
    }
    run.bestMatch = chosen;
    log.info(u"AI movie tie-breaker selected '%1' (ID: %2, confidence: %3)."_s.arg(
        chosen->title, number(answer.selectedID), answer.confidence));
    co_return run;
}

QCoro::Task<SearchConclusion::Run> SearchConclusion::correctTitle(Run run)
{
    AppLogger &log = AppLogger::shared();
    const QString query = run.state.normalizedQuery;
    const ParsedInfo workingInfo = run.state.workingInfo;
    const bool film = workingInfo.mediaType == MediaType::movie;
    const QString kind = film ? u"movie"_s : u"series/anime"_s;

    QString answer;
    try {
        answer = co_await m_memo.correctedTitle(query, run.state.fileName, kind, &m_ai);
    } catch (const std::exception &error) {
        log.info(u"AI title correction failed: %1. Proceeding to no-match."_s.arg(describe(error)));
        co_return run;
    }
    const QString corrected = text::normalizedSearchTitle(answer);
    if (corrected.toLower() == query.toLower())
        co_return run;

    log.info(u"AI title correction: '%1' → '%2'. Retrying TMDB search."_s.arg(query, corrected));
    QList<TMDBSearchResult> found;
    try {
        if (film)
            found = co_await m_searches.searchTMDBMovie(corrected, workingInfo.year);
        else
            found = co_await m_searches.searchTMDBSeries(corrected, workingInfo.year);
    } catch (const std::exception &error) {
        // An outage is no verdict on the title: the file is tried again once TMDB answers.
        if (isTMDBUnreachable(error))
            throw;
        log.info(u"AI title correction failed: %1. Proceeding to no-match."_s.arg(describe(error)));
        co_return run;
    }
    if (found.isEmpty())
        co_return run;

    const TMDBSearchResult first = found.first();
    const std::optional<QString> rejection =
        correctionRejection(query, corrected, first, workingInfo.mediaType);
    if (rejection) {
        log.warning(*rejection);
        co_return run;
    }
    run.state.results = found;
    run.bestMatch = first;
    log.info(u"AI title correction SUCCEEDED. Found '%1' (ID: %2)."_s.arg(first.title,
                                                                          number(first.id)));
    co_return run;
}

} // namespace kivora
