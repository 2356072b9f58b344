#include "renamer/choice/CandidateValidation.h"

#include "core/AppLogger.h"
#include "renamer/choice/ChoiceMeasures.h"
#include "renamer/scoring/ScoreSheet.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QCoro::Task<QList<ValidatedCandidate>> validateCandidates(MatchChoiceSources *sources,
                                                          QList<ScoredCandidate> scored,
                                                          ParsedInfo workingInfo,
                                                          QString searchTitle)
{
    AppLogger &log = AppLogger::shared();
    const QString queryKey = alphanumericKey(searchTitle);
    for (ScoredCandidate &candidate : scored) {
        TMDB::TMDBAlternativeTitles titles;
        try {
            titles = co_await sources->alternativeTitles(candidate.result.id);
        } catch (const std::exception &error) {
            log.info(u"    - Could not fetch alternative titles for '%1': %2"_s.arg(
                candidate.result.title, QString::fromUtf8(error.what())));
            continue;
        }
        ScoreSheet sheet;
        sheet.score = candidate.score;
        applyAlternativeTitleBonus(sheet, titles, queryKey, searchTitle);
        candidate.score = sheet.score;
        for (const ScoreSheet::Line &line : sheet.lines)
            log.log(line.level, line.text);
    }

    std::stable_sort(
        scored.begin(), scored.end(),
        [](const ScoredCandidate &a, const ScoredCandidate &b) { return a.score > b.score; });
    QList<ScoredCandidate> toValidate;
    std::copy_if(scored.cbegin(), scored.cend(), std::back_inserter(toValidate),
                 [](const ScoredCandidate &candidate) { return candidate.score >= 0; });
    if (toValidate.isEmpty()) {
        log.warning(u"All candidates had negative scores. Falling back to full sorted list for "
                    u"validation."_s);
        toValidate = scored;
    }

    const qint64 episode = workingInfo.episode.value_or(0);
    QList<ValidatedCandidate> validated;
    for (const ScoredCandidate &candidate : std::as_const(toValidate)) {
        if (candidate.usesFlatNumbering)
            log.info(u"    - '%1' uses flat numbering. Skipping SxxExx validation (TMDB Season "
                     u"Resolution will handle it)."_s.arg(candidate.result.title));
        else if (!workingInfo.season)
            log.info(u"    - Validating '%1' for flat episode %2..."_s.arg(
                candidate.result.title, QString::number(episode)));
        // Each candidate is checked against the file's own season: one candidate's reading of an
        // unnamed season 0 as season 1 says nothing about the next.
        const EpisodeValidation check =
            co_await validateEpisode(sources, candidate, workingInfo, episode);
        if (check.passed)
            validated.append({candidate.result, candidate.score, check.upgradesToSeasonOne});
    }
    co_return validated;
}

} // namespace kivora
