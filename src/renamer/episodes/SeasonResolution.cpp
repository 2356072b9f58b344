#include "renamer/episodes/SeasonResolution.h"

#include "core/AppLogger.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QList<TMDB::TMDBTVDetails::Season> regularSeasons(const TMDB::TMDBTVDetails &details)
{
    QList<TMDB::TMDBTVDetails::Season> regular;
    for (const TMDB::TMDBTVDetails::Season &season : details.seasons.value_or(decltype(regular)()))
        if (season.seasonNumber && *season.seasonNumber >= 1)
            regular.append(season);
    return regular;
}

bool hasFlatOrdering(const TMDB::TMDBEpisodeGroupList &groups)
{
    const QList<TMDB::TMDBEpisodeGroup> results =
        groups.results.value_or(QList<TMDB::TMDBEpisodeGroup>());
    return std::any_of(results.cbegin(), results.cend(),
                       [](const TMDB::TMDBEpisodeGroup &group) { return group.type == 1; });
}

// The number Season 2 starts at: the lowest one, where an unnumbered episode reads as 1 and the
// first listed wins a tie. Nothing when the season lists no episodes or the first one has no
// number.
std::optional<qint64> firstEpisodeNumber(const TMDB::TMDBSeasonDetails &season)
{
    const QList<TMDB::TMDBEpisode> episodes = season.episodes.value_or(QList<TMDB::TMDBEpisode>());
    const auto first =
        std::min_element(episodes.cbegin(), episodes.cend(),
                         [](const TMDB::TMDBEpisode &a, const TMDB::TMDBEpisode &b) {
                             return a.episodeNumber.value_or(1) < b.episodeNumber.value_or(1);
                         });
    return first == episodes.cend() ? std::nullopt : first->episodeNumber;
}

// Step 6: the file's number beyond every regular season's episodes together.
bool exceedsRegularSeasons(const QList<TMDB::TMDBTVDetails::Season> &regular, qint64 episode)
{
    qint64 total = 0;
    for (const TMDB::TMDBTVDetails::Season &season : regular)
        total += season.episodeCount.value_or(0);
    if (total >= 1 && episode > total) {
        AppLogger::shared().info(
            u"  - Episode %1 exceeds total season episodes (%2). Needs TMDB Season Resolution."_s
                .arg(QString::number(episode), QString::number(total)));
        return true;
    }
    AppLogger::shared().debug(u"  - No resolution needed. Standard SxxExx format applies."_s);
    return false;
}

} // namespace

QCoro::Task<bool> needsSeasonResolution(AppRenamerEngine *engine, qint64 seriesID,
                                        TMDB::TMDBTVDetails details, qint64 episode)
{
    const QList<TMDB::TMDBTVDetails::Season> regular = regularSeasons(details);
    if (regular.size() == 1)
        co_return false;
    AppLogger::shared().debug(
        u"  - Checking if series ID %1 needs TMDB Season Resolution (%2 seasons)..."_s.arg(
            QString::number(seriesID), QString::number(regular.size())));

    const QPointer<AppRenamerEngine> self(engine);
    std::optional<TMDB::TMDBEpisodeGroupList> groups;
    try {
        groups = co_await engine->tmdb().episodeGroups(seriesID, u"en-US"_s);
    } catch (...) {
        AppLogger::shared().debug(u"  - Could not fetch Episode Groups: "_s
                                  + describeRenamerFailure(std::current_exception()));
    }
    if (!self)
        co_return false;
    if (groups && hasFlatOrdering(*groups)) {
        AppLogger::shared().info(
            u"  - Found Episode Group type 1 (flat ordering). Needs TMDB Season Resolution."_s);
        co_return true;
    }
    if (regular.isEmpty())
        co_return exceedsRegularSeasons(regular, episode);

    // Asked even when the series lists no season 2: TMDB's answer is what counts.
    std::optional<TMDB::TMDBSeasonDetails> seasonTwo;
    try {
        seasonTwo = co_await engine->tmdb().seasonDetails(seriesID, 2, u"en-US"_s);
    } catch (...) {
        AppLogger::shared().info(
            u"  - Could not fetch Season 2 details. Falling back to heuristics."_s);
    }
    if (!self)
        co_return false;
    if (seasonTwo) {
        if (const std::optional<qint64> first = firstEpisodeNumber(*seasonTwo)) {
            if (*first == 1)
                co_return false;
            AppLogger::shared().info(u"  - Season 2 starts with E%1 (continuous from S1). Needs "
                                     u"TMDB Season Resolution."_s.arg(QString::number(*first)));
            co_return true;
        }
    }
    co_return exceedsRegularSeasons(regular, episode);
}

QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
allSeasonDetails(AppRenamerEngine *engine, qint64 seriesID, TMDB::TMDBTVDetails details)
{
    const QString id = QString::number(seriesID);
    if (std::optional<QList<TMDB::TMDBSeasonDetails>> cached =
            engine->seasonDetailsCache().value(seriesID)) {
        AppLogger::shared().debug(u"Found cached season details for series ID %1."_s.arg(id));
        co_return std::move(*cached);
    }
    AppLogger::shared().debug(
        u"Fetching all season details for series ID %1 to ensure accurate episode mapping."_s.arg(
            id));
    if (!details.seasons) {
        AppLogger::shared().warning(
            u"No seasons found in series details for ID %1 to fetch details for."_s.arg(id));
        co_return QList<TMDB::TMDBSeasonDetails>();
    }

    const QPointer<AppRenamerEngine> self(engine);
    QList<TMDB::TMDBSeasonDetails> fetched =
        co_await engine->fetchAllSeasonDetails(seriesID, regularSeasons(details));
    if (!self)
        co_return fetched;
    std::stable_sort(fetched.begin(), fetched.end(),
                     [](const TMDB::TMDBSeasonDetails &a, const TMDB::TMDBSeasonDetails &b) {
                         return a.seasonNumber.value_or(0) < b.seasonNumber.value_or(0);
                     });
    engine->seasonDetailsCache().insert(seriesID, fetched);
    co_return fetched;
}

} // namespace kivora
