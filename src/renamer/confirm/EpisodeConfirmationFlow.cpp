#include "renamer/confirm/EpisodeConfirmationFlow.h"

#include "renamer/RenamerError.h"
#include "renamer/confirm/AirDateEpisode.h"
#include "renamer/confirm/EpisodeDetailsCheck.h"
#include "renamer/confirm/Placement.h"
#include "renamer/confirm/SeasonZeroSpecials.h"
#include "renamer/confirm/SonarrCrossValidation.h"

namespace kivora {

QCoro::Task<RenamerResult> EpisodeConfirmationFlow::confirmAndPlace(EpisodeHandOver file)
{
    if (!file.parsed.episode || file.match.kind == TMDBMediaKind::movie)
        co_return co_await placeFile(&m_engine, file, m_audio);
    co_return co_await confirmEpisode(file);
}

QCoro::Task<RenamerResult> EpisodeConfirmationFlow::confirmEpisode(EpisodeHandOver file)
{
    ParsedInfo &working = file.working;
    const ParsedInfo &parsed = file.parsed;
    const qint64 seriesID = file.match.id;
    // The pair TMDB was asked about; the checks name the file by it even after a renumbering.
    const qint64 season = working.season.value_or(0);
    const qint64 episode = working.episode.value_or(0);

    std::optional<EpisodeMatchResult> details = file.episodeDetails;
    std::optional<QString> foundTitle;
    if (details) {
        const std::optional<qint64> renumbered =
            co_await seasonNumberingCheck(&m_engine, seriesID, season, episode);
        if (renumbered) {
            working.episode = int(*renumbered);
            working.tmdbEpisodeNumber = int(*renumbered);
        }
    } else if (!file.titleInHand && working.mediaType == MediaType::anime && season >= 2
               && parsed.seasonExplicitInFilename) {
        const NumberingFallback fallback =
            co_await numberingFallback(&m_engine, file.match.title, seriesID, season, episode);
        if (fallback.episode) {
            working.episode = int(*fallback.episode);
            working.tmdbEpisodeNumber = int(*fallback.episode);
            working.episodeTitle = fallback.title;
        }
        details = fallback.details;
        foundTitle = fallback.title;
    }
    if (details) {
        checkEpisodeRuntime(m_engine, *details, file.fileURL);
        noteEpisodeOverview(*details);
    }

    const std::optional<QString> title =
        details ? std::optional(details->title) : (foundTitle ? foundTitle : file.titleInHand);
    crossValidateWithSonarr(m_engine, file.match, season, episode, title, working.mediaType);

    // A season the series does not have, and that the name did not spell out, means the match
    // is the wrong series.
    if (file.seasonCount > 0 && file.seasonCount < season && !parsed.seasonFromSxxExxPattern
        && !parsed.seasonExplicitInFilename)
        throw RenamerError::tmdbLookupFailed(working);

    co_return co_await placeFile(&m_engine, file, m_audio);
}

QCoro::Task<std::optional<RenamerResult>>
EpisodeConfirmationFlow::seasonZeroTitleMatch(EpisodeHandOver file)
{
    const std::optional<SeasonZeroMatch> found = co_await matchSeasonZeroEpisode(
        &m_engine, file.working.episodeTitle.value_or(QString()), file.match.id);
    if (!found)
        co_return std::nullopt;
    file.working.episode = int(found->episode);
    file.working.episodeTitle = found->title;
    co_return co_await placeFile(&m_engine, file, m_audio);
}

QCoro::Task<RenamerResult> EpisodeConfirmationFlow::airDateLookup(EpisodeHandOver file)
{
    file.working = co_await resolveAirDateEpisode(&m_engine, file.match.id, file.working);
    co_return co_await placeFile(&m_engine, file, m_audio);
}

} // namespace kivora
