#include "renamer/episodes/AirGapSupport.h"

#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/SeasonDetailsGroup.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// One season's details, or an empty record when the request fails: a season that cannot be read
// must not cost the others theirs.
QCoro::Task<TMDB::TMDBSeasonDetails> seasonOrNothing(QPointer<TMDB::TMDBClient> tmdb,
                                                     qint64 seriesID, qint64 season)
{
    if (!tmdb)
        co_return TMDB::TMDBSeasonDetails();
    try {
        TMDB::TMDBSeasonDetails details =
            co_await tmdb->seasonDetails(seriesID, season, u"en-US"_s);
        co_return details;
    } catch (...) {
        co_return TMDB::TMDBSeasonDetails();
    }
}

} // namespace

void sortSeasonsByNumber(QList<TMDB::TMDBTVDetails::Season> &seasons)
{
    std::stable_sort(
        seasons.begin(), seasons.end(),
        [](const TMDB::TMDBTVDetails::Season &a, const TMDB::TMDBTVDetails::Season &b) {
            return a.seasonNumber.value_or(0) < b.seasonNumber.value_or(0);
        });
}

void sortGroupsByOrder(QList<TMDB::TMDBGroupedSeason> &groups)
{
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TMDB::TMDBGroupedSeason &a, const TMDB::TMDBGroupedSeason &b) {
                         return a.order.value_or(0) < b.order.value_or(0);
                     });
}

void sortByAirDate(QList<DatedEpisode> &episodes)
{
    std::stable_sort(
        episodes.begin(), episodes.end(),
        [](const DatedEpisode &a, const DatedEpisode &b) { return a.second < b.second; });
}

std::optional<QDateTime> airDateInstant(const QString &text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text.at(i) < u'0' || text.at(i) > u'9'))
            return std::nullopt;
    }
    const QDate day = QDate::fromString(text, u"yyyy-MM-dd"_s);
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0), QTimeZone::utc());
}

QCoro::Task<QList<TMDB::TMDBEpisode>> fetchEpisodes(AppRenamerEngine *engine, qint64 seriesID,
                                                    QList<qint64> seasons)
{
    QList<TMDB::TMDBTVDetails::Season> numbered;
    for (const qint64 number : std::as_const(seasons)) {
        TMDB::TMDBTVDetails::Season season;
        season.seasonNumber = number;
        numbered.append(season);
    }
    const QPointer<TMDB::TMDBClient> tmdb(&engine->tmdb());
    // Named, not a temporary inside the co_await: g++ 12 destroys such a temporary twice.
    const SeasonDetailsFetch fetch = [tmdb, seriesID](qint64 season) {
        return seasonOrNothing(tmdb, seriesID, season);
    };
    // The fetch never throws, so the group always waits for every season.
    const QList<TMDB::TMDBSeasonDetails> details =
        co_await fetchSeasonDetailsGroup(std::move(numbered), fetch);
    QList<TMDB::TMDBEpisode> episodes;
    for (const TMDB::TMDBSeasonDetails &season : details)
        episodes.append(season.episodes.value_or(QList<TMDB::TMDBEpisode>()));
    co_return episodes;
}

} // namespace kivora
