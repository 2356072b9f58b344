#include "renamer/episodes/EpisodeIndex.h"

#include "core/AppLogger.h"
#include "platform/Clock.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "renamer/episodes/EpisodeTitles.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using Entry = AppRenamerEngine::TMDBEpisodeIndexEntry;
using Index = QList<Entry>;

constexpr int waitPolls = 50;
constexpr auto pollInterval = 100ms;

std::optional<int> narrowed(const std::optional<qint64> &number)
{
    return number ? std::optional<int>(int(*number)) : std::nullopt;
}

// An absent name stays absent, a placeholder becomes absent, a name of blanks becomes empty.
std::optional<QString> cleanedTitle(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const QString trimmed = name->trimmed();
    if (isPlaceholderEpisodeTitle(trimmed))
        return std::nullopt;
    return trimmed;
}

template<typename T>
void sortByOrder(QList<T> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const T &a, const T &b) {
        return a.order.value_or(0) < b.order.value_or(0);
    });
}

void appendEntry(Index &index, std::optional<int> season, const TMDB::TMDBEpisode &episode)
{
    index.append(Entry {int(index.size()) + 1, season, narrowed(episode.episodeNumber),
                        cleanedTitle(episode.name)});
}

void logGroupFailure(qint64 seriesID)
{
    AppLogger::shared().warning(
        u"Episode Index: Episode Groups fetch failed for series %1: %2"_s.arg(
            QString::number(seriesID), describeRenamerFailure(std::current_exception())));
}

// The flat-ordering group's episodes in the group's order; empty when the series has none.
QCoro::Task<Index> indexFromEpisodeGroup(QPointer<AppRenamerEngine> engine, qint64 seriesID)
{
    std::optional<TMDB::TMDBEpisodeGroupList> list;
    try {
        list = co_await engine->tmdb().episodeGroups(seriesID, u"en-US"_s);
    } catch (...) {
        logGroupFailure(seriesID);
    }
    if (!engine || !list)
        co_return Index();
    const QList<TMDB::TMDBEpisodeGroup> groups =
        list->results.value_or(QList<TMDB::TMDBEpisodeGroup>());
    const auto flat =
        std::find_if(groups.cbegin(), groups.cend(),
                     [](const TMDB::TMDBEpisodeGroup &group) { return group.type == 1; });
    // Only the first flat group is tried: later ones are other cuts of the same order.
    if (flat == groups.cend() || !flat->id)
        co_return Index();

    std::optional<TMDB::TMDBEpisodeGroupDetails> details;
    try {
        details = co_await engine->tmdb().episodeGroupDetails(*flat->id, u"en-US"_s);
    } catch (...) {
        logGroupFailure(seriesID);
    }
    if (!engine || !details || !details->groups)
        co_return Index();

    QList<TMDB::TMDBGroupedSeason> grouped = *details->groups;
    sortByOrder(grouped);
    Index index;
    for (const TMDB::TMDBGroupedSeason &group : std::as_const(grouped)) {
        if (!group.episodes)
            continue;
        QList<TMDB::TMDBEpisode> episodes = *group.episodes;
        sortByOrder(episodes);
        for (const TMDB::TMDBEpisode &episode : std::as_const(episodes))
            appendEntry(index, narrowed(episode.seasonNumber), episode);
    }
    co_return index;
}

// Every regular season, one after another; a season that cannot be read is left out and the flat
// numbers close up over it.
QCoro::Task<Index> indexFromSeasons(QPointer<AppRenamerEngine> engine, qint64 seriesID)
{
    const QString id = QString::number(seriesID);
    std::optional<TMDB::TMDBTVDetails> details;
    try {
        details = co_await engine->tmdb().tvDetails(seriesID, u"en-US"_s);
    } catch (...) {
        AppLogger::shared().error(u"Episode Index: tvDetails fetch failed for series %1: %2"_s.arg(
            id, describeRenamerFailure(std::current_exception())));
    }
    if (!engine || !details)
        co_return Index();

    QList<qint64> numbers;
    for (const TMDB::TMDBTVDetails::Season &season :
         details->seasons.value_or(QList<TMDB::TMDBTVDetails::Season>()))
        if (season.seasonNumber && *season.seasonNumber > 0)
            numbers.append(*season.seasonNumber);
    std::sort(numbers.begin(), numbers.end());

    Index index;
    for (const qint64 number : std::as_const(numbers)) {
        std::optional<TMDB::TMDBSeasonDetails> season;
        try {
            season = co_await engine->tmdb().seasonDetails(seriesID, number, u"en-US"_s);
        } catch (...) {
            AppLogger::shared().warning(
                u"Episode Index: Failed fetching season %1 for series %2: %3"_s.arg(
                    QString::number(number), id, describeRenamerFailure(std::current_exception())));
        }
        if (!engine)
            co_return Index();
        if (!season)
            continue;
        QList<TMDB::TMDBEpisode> episodes = season->episodes.value_or(QList<TMDB::TMDBEpisode>());
        std::stable_sort(episodes.begin(), episodes.end(),
                         [](const TMDB::TMDBEpisode &a, const TMDB::TMDBEpisode &b) {
                             return a.episodeNumber.value_or(0) < b.episodeNumber.value_or(0);
                         });
        for (const TMDB::TMDBEpisode &episode : std::as_const(episodes))
            appendEntry(index, int(number), episode);
    }
    co_return index;
}

// Gives the claim back from a task of its own, after the caller has returned.
void releaseLater(const QPointer<AppRenamerEngine> &engine, qint64 seriesID)
{
    QTimer::singleShot(0, engine.data(), [engine, seriesID] {
        if (engine)
            engine->releaseEpisodeIndexBuild(seriesID);
    });
}

QCoro::Task<std::optional<Index>> waitForOtherBuild(QPointer<AppRenamerEngine> engine,
                                                    qint64 seriesID)
{
    for (int poll = 0; poll < waitPolls; ++poll) {
        co_await engine->clock().sleep(pollInterval);
        if (!engine)
            co_return std::nullopt;
        if (std::optional<Index> index = engine->episodeIndexCache().value(seriesID))
            co_return index;
    }
    AppLogger::shared().warning(
        u"Episode Index: Timed out waiting for another task to build index for series %1."_s.arg(
            QString::number(seriesID)));
    co_return engine->episodeIndexCache().value(seriesID);
}

} // namespace

QCoro::Task<std::optional<Index>> buildEpisodeIndex(AppRenamerEngine *engine, qint64 seriesID)
{
    if (std::optional<Index> cached = engine->episodeIndexCache().value(seriesID))
        co_return cached;
    const QPointer<AppRenamerEngine> self(engine);
    if (!engine->episodeIndexBuilder().beginBuilding(seriesID))
        co_return co_await waitForOtherBuild(self, seriesID);

    Index index = co_await indexFromEpisodeGroup(self, seriesID);
    if (self && index.isEmpty())
        index = co_await indexFromSeasons(self, seriesID);
    if (!self)
        co_return std::nullopt;

    const QString id = QString::number(seriesID);
    if (index.isEmpty()) {
        AppLogger::shared().warning(
            u"Episode Index: Could not build index for series %1"_s.arg(id));
        releaseLater(self, seriesID);
        co_return std::nullopt;
    }
    engine->episodeIndexCache().insert(seriesID, index);
    AppLogger::shared().info(u"Episode Index: Built index with %1 episodes for series %2"_s.arg(
        QString::number(index.size()), id));
    releaseLater(self, seriesID);
    co_return index;
}

} // namespace kivora
