#include "renamer/confirm/MatchCorrections.h"

#include "backend/OpenAIClientProtocol.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/FinalResolution.h"
#include "renamer/parsing/FilenameParser.h"
#include "renamer/parsing/ReleaseText.h"
#include "renamer/scoring/ParsedInfoFromAI.h"
#include "tmdb/TMDBClient.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

MatchInfo matchInfoOf(const TMDBSearchResult &result)
{
    return {result.id, result.title, result.year, result.kind};
}

} // namespace

QCoro::Task<RenamerResult> MatchCorrections::rematch(RenamerResult earlier,
                                                     TMDBSearchResult candidate)
{
    const QString fileName = earlier.originalURL.fileName();
    AppLogger::shared().info(u"User initiated re-match for '%1'. Selected: '%2' (%3)"_s.arg(
        fileName, candidate.title, QString::number(candidate.id)));
    const ParsedInfo parsed = co_await rematchParsedInfo(fileName, candidate);
    RenamerResult result = co_await m_resolution.finalizeResult(
        candidate, earlier.alternativeResults, earlier.originalURL, parsed,
        earlier.securityScopedURL, std::nullopt);
    UserRematchRecord record;
    record.triggerTitle = earlier.parsedInfo.title;
    record.originalMatch = matchInfoOf(earlier.chosenMatch);
    record.overrideMatch = matchInfoOf(candidate);
    m_engine.settings().recordUserRematch(record);
    co_return result;
}

QCoro::Task<RenamerResult> MatchCorrections::manualMatch(QUrl fileURL, QUrl scopeURL,
                                                         ParsedInfo parsed,
                                                         TMDBSearchResult candidate)
{
    AppLogger::shared().info(u"User initiated MANUAL match for '%1'. Selected: '%2' (%3)"_s.arg(
        fileURL.fileName(), candidate.title, QString::number(candidate.id)));
    const QList<TMDBSearchResult> alternatives {candidate};
    co_return co_await m_resolution.finalizeResult(candidate, alternatives, fileURL, parsed,
                                                   scopeURL, std::nullopt);
}

QCoro::Task<QList<TMDBSearchResult>> MatchCorrections::searchTMDB(QString query, bool isSeries)
{
    if (isSeries)
        co_return co_await m_engine.tmdb().searchTV(query, std::nullopt);
    co_return co_await m_engine.tmdb().searchMovies(query, std::nullopt);
}

QCoro::Task<ParsedInfo> MatchCorrections::rematchParsedInfo(QString fileName,
                                                            TMDBSearchResult selection)
{
    ParsedInfo parsed;
    parsed.title = selection.title;
    parsed.year = selection.year;
    parsed.releaseGroup = releaseGroup(fileName);
    if (selection.kind == TMDBMediaKind::movie) {
        parsed.mediaType = MediaType::movie;
        co_return parsed;
    }

    const std::optional<LocalEpisodeParse> local = parseLocalEpisode(fileName);
    if (!local || (!local->episode && !local->absoluteEpisode && !local->airDate)) {
        const std::pair<AICleanupResult, QString> answer = co_await m_ai.parseFilename(fileName);
        co_return parsedInfoFromAI(answer.first);
    }
    parsed.mediaType = MediaType::series;
    parsed.season = local->season;
    parsed.episode = local->episode ? local->episode : local->absoluteEpisode;
    parsed.endEpisode = local->episode ? local->endEpisode : local->absoluteEndEpisode;
    parsed.airDate = local->airDate;
    parsed.seasonExplicitInFilename = local->season.has_value();
    parsed.seasonFromSxxExxPattern = local->season.has_value();
    co_return parsed;
}

} // namespace kivora
