#include "renamer/engine/SeasonDetailsGroup.h"

#include "backend/SharedResult.h"

#include <exception>
#include <memory>

namespace kivora {
namespace {

struct Group
{
    QList<TMDB::TMDBSeasonDetails> arrived;
    std::exception_ptr error;
    qsizetype pending = 0;
    SharedResult<bool> ended;
};

QCoro::Task<> fetchOne(std::shared_ptr<Group> group, SeasonDetailsFetch fetch, qint64 season)
{
    try {
        TMDB::TMDBSeasonDetails details = co_await fetch(season);
        if (!group->ended.isReady())
            group->arrived.append(std::move(details));
    } catch (...) {
        if (!group->ended.isReady() && !group->error)
            group->error = std::current_exception();
    }
    --group->pending;
    if (group->error || group->pending == 0)
        group->ended.set(true);
}

} // namespace

QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
fetchSeasonDetailsGroup(QList<TMDB::TMDBTVDetails::Season> seasons, SeasonDetailsFetch fetch)
{
    auto group = std::make_shared<Group>();
    for (const TMDB::TMDBTVDetails::Season &season : std::as_const(seasons))
        group->pending += season.seasonNumber.has_value();
    if (group->pending == 0)
        co_return QList<TMDB::TMDBSeasonDetails>();
    // Each request starts at once and runs on its own; the group only waits for the outcome.
    for (const TMDB::TMDBTVDetails::Season &season : std::as_const(seasons)) {
        if (season.seasonNumber)
            fetchOne(group, fetch, *season.seasonNumber);
    }
    co_await group->ended.wait();
    if (group->error)
        std::rethrow_exception(group->error);
    co_return QList<TMDB::TMDBSeasonDetails>(group->arrived);
}

} // namespace kivora
