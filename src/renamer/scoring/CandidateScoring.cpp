#include "renamer/scoring/CandidateScoring.h"

#include "core/AppLogger.h"
#include "core/text/TitleText.h"
#include "renamer/scoring/CoreWordPenalty.h"
#include "renamer/scoring/JapaneseOriginSignals.h"
#include "renamer/scoring/ReleaseGroupSignal.h"
#include "renamer/scoring/RemakeDetection.h"
#include "renamer/scoring/ScoreSheet.h"
#include "renamer/scoring/TitleSignals.h"
#include "renamer/scoring/WatchlistTvdbSignal.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Beyond the first few results a title search rarely holds the right series, and each one costs
// several TMDB requests.
constexpr qsizetype candidatesScored = 5;
constexpr qsizetype minimumCandidates = 2;

void writeLines(const ScoreSheet &sheet)
{
    for (const ScoreSheet::Line &line : sheet.lines)
        AppLogger::shared().log(line.level, line.text);
}

} // namespace

bool shouldScoreCandidates(const TitleSearchState &state)
{
    return state.workingInfo.episode.has_value() && state.results.size() >= minimumCandidates;
}

QCoro::Task<CandidateScoring> scoreCandidates(CandidateScoringSources *sources,
                                              TitleSearchState state)
{
    AppLogger &log = AppLogger::shared();
    log.debug(u"Multiple series matches found. Verifying candidates..."_s);
    const ParsedInfo &parsed = state.workingInfo;
    const qint64 episode = parsed.episode.value_or(0);

    CandidateScoring scoring;
    if (state.fileURL) {
        scoring.audioTrackMetadata =
            co_await sources->audioTrackLanguages(*state.fileURL, parsed.title, parsed.year);
        if (const auto &audio = scoring.audioTrackMetadata) {
            log.debug(u"Audio track metadata: %1 audio track(s), languages: %2. Subtitle "
                      u"languages: %3"_s.arg(QString::number(audio->audioTrackCount),
                                             audio->audioLanguages.join(u", "_s),
                                             audio->subtitleLanguages.join(u", "_s)));
        } else {
            log.debug(u"Could not extract audio track metadata (unsupported container or file "
                      u"not accessible)."_s);
        }
    }

    const QList<TMDBSearchResult> visited =
        state.results.first(std::min(candidatesScored, state.results.size()));
    for (const TMDBSearchResult &candidate : visited) {
        TMDB::TMDBTVDetails details;
        try {
            details = co_await sources->tvDetails(candidate.id);
        } catch (const std::exception &error) {
            log.warning(u"Could not fetch details for candidate '%1': %2"_s.arg(
                candidate.title, QString::fromUtf8(error.what())));
            continue;
        }
        const bool flat = co_await sources->needsSeasonResolution(candidate.id, details, episode);

        ScoreSheet sheet;
        sheet.score = candidate.voteCount;
        sheet.note(u"  - Candidate '%1' (ID: %2, Year: %3). Base score (votes): %4. Flat "
                   u"numbering: %5"_s.arg(candidate.title, QString::number(candidate.id),
                                          candidate.year.value_or(u"N/A"_s),
                                          QString::number(candidate.voteCount),
                                          flat ? u"true"_s : u"false"_s));
        const QString candidateTitle = text::normalizedSearchTitle(candidate.title);
        const bool remake =
            isRemakeCandidate(sheet, candidate, details, state.normalizedQuery, episode);
        applyTitleSignals(
            sheet, {remake, episode, flat, details.seasons, state.normalizedQuery, candidateTitle});
        const qint64 coreWords =
            coreWordPenalty(sheet, state.normalizedQuery, state.fileName, candidateTitle);
        applyFranchiseMismatch(sheet, coreWords);
        applyAudioLanguageSignals(sheet, details, scoring.audioTrackMetadata);
        applyReleaseGroupSignal(sheet, parsed.releaseGroup, details);
        applyWatchlistTvdbSignal(sheet, state.watchlistTvdbId, details);
        writeLines(sheet);

        scoring.scoredCandidates.append({candidate, details, sheet.score, flat});
    }
    co_return scoring;
}

} // namespace kivora
