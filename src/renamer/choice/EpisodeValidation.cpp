#include "renamer/choice/EpisodeValidation.h"

#include "core/AppLogger.h"
#include "core/models/TMDBError.h"
#include "renamer/parsing/MatchingPredicates.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString number(qint64 value)
{
    return QString::number(value);
}

bool isMissingEpisode(const std::exception &error)
{
    const auto *tmdbError = dynamic_cast<const TMDB::TMDBError *>(&error);
    return tmdbError && tmdbError->statusCode() == 404;
}

} // namespace

QCoro::Task<bool> episodeExists(EpisodeValidationSources *sources, qint64 seriesID, qint64 season,
                                qint64 episode)
{
    try {
        co_await sources->episodeDetails(seriesID, season, episode);
    } catch (const std::exception &error) {
        if (isMissingEpisode(error))
            co_return false;
        throw;
    }
    co_return true;
}

namespace {

enum class FlatVariant { noSeason, afterSeasonCheck };

QCoro::Task<bool> flatEpisodeExists(EpisodeValidationSources *sources, ScoredCandidate candidate,
                                    qint64 episode, FlatVariant variant)
{
    AppLogger &log = AppLogger::shared();
    const QString &title = candidate.result.title;
    QList<TMDB::TMDBSeasonDetails> seasons;
    try {
        seasons = co_await sources->allSeasonDetails(candidate.result.id, candidate.details);
    } catch (const std::exception &error) {
        if (isTMDBUnreachable(error))
            throw;
        const QString description = QString::fromUtf8(error.what());
        if (variant == FlatVariant::noSeason)
            log.warning(u"    - Could not validate '%1' for flat episode %2. Error: %3"_s.arg(
                title, number(episode), description));
        else
            log.warning(u"    - Could not fetch season details for flat episode remapping of "
                        u"'%1'. Error: %2"_s.arg(title, description));
        co_return false;
    }
    const auto mapped = mapFlatEpisode(episode, seasons);
    if (!mapped) {
        if (variant == FlatVariant::noSeason)
            log.warning(
                u"    - Flat episode %1 out of range for '%2'."_s.arg(number(episode), title));
        else
            log.warning(u"    - Flat episode %1 could not be mapped to a season/episode. Out of "
                        u"range for '%2'."_s.arg(number(episode), title));
        co_return false;
    }
    const bool exists =
        co_await episodeExists(sources, candidate.result.id, mapped->first, mapped->second);
    if (exists)
        log.info(u"    - Flat episode %1 validation SUCCEEDED for '%2' (resolved to S%3E%4)."_s.arg(
            number(episode), title, number(mapped->first), number(mapped->second)));
    co_return exists;
}

} // namespace

std::optional<std::pair<qint64, qint64>>
mapFlatEpisode(qint64 flatEpisode, const QList<TMDB::TMDBSeasonDetails> &seasons)
{
    qint64 total = 0;
    for (const TMDB::TMDBSeasonDetails &season : seasons) {
        if (!season.seasonNumber)
            continue;
        const qint64 count = season.episodes ? season.episodes->size() : 0;
        const qint64 inSeason = flatEpisode - total;
        if (count > 0 && inSeason > 0 && inSeason <= count)
            return std::pair(*season.seasonNumber, inSeason);
        total += count;
    }
    return std::nullopt;
}

QCoro::Task<EpisodeValidation> validateEpisode(EpisodeValidationSources *sources,
                                               ScoredCandidate candidate, ParsedInfo workingInfo,
                                               qint64 episode)
{
    AppLogger &log = AppLogger::shared();
    const QString &title = candidate.result.title;
    const qint64 seriesID = candidate.result.id;
    EpisodeValidation validation;

    if (candidate.usesFlatNumbering) {
        validation.passed = true;
    } else if (workingInfo.season) {
        const qint64 season = *workingInfo.season;
        const bool exists = co_await episodeExists(sources, seriesID, season, episode);
        if (!exists) {
            log.debug(u"    - S%1E%2 validation failed for '%3'. Attempting flat episode "
                      u"validation."_s.arg(number(season), number(episode), title));
            validation.passed = co_await flatEpisodeExists(sources, candidate, episode,
                                                           FlatVariant::afterSeasonCheck);
        } else {
            validation.passed = true;
            if (season == 0 && !workingInfo.seasonExplicitInFilename) {
                const bool inSeasonOne = co_await episodeExists(sources, seriesID, 1, episode);
                if (inSeasonOne) {
                    log.debug(u"    - S00E%1 exists but S01E%1 also exists for '%2'. Upgrading "
                              u"from S00 to S01 (standalone series, not a special)."_s.arg(
                                  number(episode), title));
                    validation.upgradesToSeasonOne = true;
                }
            }
        }
    } else {
        validation.passed =
            co_await flatEpisodeExists(sources, candidate, episode, FlatVariant::noSeason);
    }

    if (validation.passed)
        log.debug(u"Validation successful for candidate '%1' with score: %2."_s.arg(
            title, number(candidate.score)));
    else
        log.warning(
            u"Validation FAILED for candidate '%1' (ID: %2)."_s.arg(title, number(seriesID)));
    co_return validation;
}

} // namespace kivora
