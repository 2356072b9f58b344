#pragma once

#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSeasonModels.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace kivora {

// Asks for the details of one season, by its number.
using SeasonDetailsFetch = std::function<QCoro::Task<TMDB::TMDBSeasonDetails>(qint64 seasonNumber)>;

// Asks for every season of `seasons` that has a number (the specials' season 0 included) at once,
// and lists the answers in the order they arrive, not in season order. The first failure ends the
// group with that error and nothing else: answers still arriving after it are dropped, so no
// partial list reaches a caller.
QCoro::Task<QList<TMDB::TMDBSeasonDetails>>
fetchSeasonDetailsGroup(QList<TMDB::TMDBTVDetails::Season> seasons, SeasonDetailsFetch fetch);

} // namespace kivora
