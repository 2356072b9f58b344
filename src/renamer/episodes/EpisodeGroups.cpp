#include "renamer/episodes/EpisodeGroups.h"

#include "core/AppLogger.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/AirGapStrategies.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Group = TMDB::TMDBEpisodeGroup;

constexpr qint64 productionGrouping = 6;

// -1 when `a` goes first, 1 when `b` does, 0 when this count does not tell them apart.
int byLargerCount(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    if (a == b)
        return 0;
    const qint64 left = a.value_or(0);
    const qint64 right = b.value_or(0);
    return left > right ? -1 : (left < right ? 1 : 0);
}

// Whether `a` ranks before `b`. A missing count against a 0 is a tie that ends the comparison,
// so this is no strict weak ordering: rankedFirst() sorts by insertion, which stays stable and
// well defined for it.
bool ranksBefore(const Group &a, const Group &b)
{
    if (a.episodeCount != b.episodeCount)
        return byLargerCount(a.episodeCount, b.episodeCount) < 0;
    if (a.groupCount != b.groupCount)
        return byLargerCount(a.groupCount, b.groupCount) < 0;
    const QList<uint> left =
        a.name.value_or(QString()).normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right =
        b.name.value_or(QString()).normalized(QString::NormalizationForm_C).toUcs4();
    return left < right;
}

Group rankedFirst(QList<Group> pool)
{
    for (qsizetype i = 1; i < pool.size(); ++i) {
        for (qsizetype j = i; j > 0 && ranksBefore(pool.at(j), pool.at(j - 1)); --j)
            pool.swapItemsAt(j, j - 1);
    }
    return pool.constFirst();
}

qint64 episodeCountOf(const TMDB::TMDBGroupedSeason &group)
{
    return group.episodes ? group.episodes->size() : 0;
}

// The groups that hold the series' seasons, not its specials, in their order. Only a group's first
// episode is looked at.
QList<TMDB::TMDBGroupedSeason> mainSeasonGroups(const QList<TMDB::TMDBGroupedSeason> &groups)
{
    QList<TMDB::TMDBGroupedSeason> main;
    for (const TMDB::TMDBGroupedSeason &group : groups) {
        if (!group.episodes || group.episodes->isEmpty()
            || group.episodes->constFirst().seasonNumber != 0)
            main.append(group);
    }
    sortGroupsByOrder(main);
    return main;
}

// The episode at 1-based place `absolute` across the groups, always counted from the first group.
std::optional<TMDB::TMDBEpisode> episodeAt(const QList<TMDB::TMDBGroupedSeason> &groups,
                                           qint64 absolute)
{
    qint64 before = 0;
    for (const TMDB::TMDBGroupedSeason &group : groups) {
        const qint64 size = episodeCountOf(group);
        if (before + size < absolute) {
            before += size;
            continue;
        }
        const qint64 position = absolute - before - 1;
        if (position < 0)
            return std::nullopt;
        const TMDB::TMDBEpisode &found = group.episodes->at(position);
        if (!found.seasonNumber || !found.episodeNumber)
            return std::nullopt;
        return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<TMDB::TMDBEpisodeGroup> bestEpisodeGroup(const QList<TMDB::TMDBEpisodeGroup> &groups)
{
    QList<Group> candidates;
    for (const Group &group : groups) {
        if (group.type == productionGrouping)
            candidates.append(group);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    QList<Group> named;
    for (const Group &group : std::as_const(candidates)) {
        const QString name = group.name.value_or(QString()).toLower();
        if (name == u"seasons"_s)
            return group;
        if (name.contains(u"season"_s))
            named.append(group);
    }
    return rankedFirst(named.isEmpty() ? candidates : named);
}

QCoro::Task<std::optional<AirGapRemapResult>>
remapViaEpisodeGroups(AppRenamerEngine *engine, qint64 seriesID, TMDB::TMDBTVDetails details,
                      qint64 season, qint64 episode, bool remapToTMDB)
{
    const QPointer<AppRenamerEngine> self(engine);
    std::optional<TMDB::TMDBEpisodeGroupList> list;
    try {
        list = co_await engine->tmdb().episodeGroups(seriesID, u"en-US"_s);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    const std::optional<Group> chosen =
        bestEpisodeGroup(list->results.value_or(QList<TMDB::TMDBEpisodeGroup>()));
    if (!chosen || !chosen->id)
        co_return std::nullopt;

    std::optional<TMDB::TMDBEpisodeGroupDetails> groupDetails;
    try {
        groupDetails = co_await engine->tmdb().episodeGroupDetails(*chosen->id, u"en-US"_s);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!self || !groupDetails->groups)
        co_return std::nullopt;
    AppLogger::shared().debug(u"Episode group source selected"_s, u"ER.18"_s);
    const QList<TMDB::TMDBGroupedSeason> groups = mainSeasonGroups(*groupDetails->groups);
    AppLogger::shared().debug(u"Episode group structure loaded"_s, u"ER.18"_s);

    if (season < 1 || season > groups.size()) {
        AppLogger::shared().warning(u"Season out of bounds for episode group"_s, u"ER.19"_s);
        co_return std::nullopt;
    }
    qint64 absolute = episode;
    for (qsizetype i = 0; i < season - 1; ++i)
        absolute += episodeCountOf(groups.at(i));
    AppLogger::shared().debug(u"Episode index computed"_s, u"ER.20"_s);

    const std::optional<TMDB::TMDBEpisode> found = episodeAt(groups, absolute);
    if (!found) {
        AppLogger::shared().debug(u"Group data incomplete, falling back to default structure"_s,
                                  u"ER.23"_s);
        std::optional<AirGapRemapResult> handedOver =
            co_await remapAbsoluteEpisode(engine, seriesID, absolute, std::move(details));
        co_return handedOver;
    }

    std::optional<QString> title = found->name;
    try {
        const TMDB::TMDBEpisode record = co_await engine->tmdb().episodeDetails(
            seriesID, *found->seasonNumber, *found->episodeNumber, u"en-US"_s);
        if (record.name)
            title = record.name;
    } catch (...) {
        // The group's own name for the episode stands in.
    }
    if (!self)
        co_return std::nullopt;

    AirGapRemapResult result;
    result.title = title;
    if (remapToTMDB) {
        result.season = *found->seasonNumber;
        result.episode = *found->episodeNumber;
        AppLogger::shared().debug(u"Episode resolved via group data"_s, u"ER.21"_s);
    } else {
        result.season = season;
        result.episode = episode;
        AppLogger::shared().debug(u"Episode resolved, keeping original numbering"_s, u"ER.22"_s);
    }
    co_return result;
}

} // namespace kivora
