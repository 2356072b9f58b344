#pragma once

#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSeasonModels.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace kivora {

class AppRenamerEngine;

// Where an anime file's season and episode land in TMDB's own seasons, with TMDB's title when one
// was found. The remapping steps leave `remappingNote` empty: their caller words its own note.
struct AirGapRemapResult
{
    qint64 season = 0;
    qint64 episode = 0;
    std::optional<QString> title;
    std::optional<QString> remappingNote;

    bool operator==(const AirGapRemapResult &) const = default;
};

// An episode together with the instant it first aired.
using DatedEpisode = std::pair<TMDB::TMDBEpisode, QDateTime>;

// Stable orderings shared by the remapping steps; a missing number sorts as 0.
void sortSeasonsByNumber(QList<TMDB::TMDBTVDetails::Season> &seasons);
void sortGroupsByOrder(QList<TMDB::TMDBGroupedSeason> &groups);
void sortByAirDate(QList<DatedEpisode> &episodes);

// TMDB's "yyyy-MM-dd" air date as midnight UTC of that day, whatever the machine's time zone.
// Anything else (blanks, other separators, a day that does not exist) gives nothing.
std::optional<QDateTime> airDateInstant(const QString &text);

// The episodes of the given seasons, asked in English all at once and listed in the order the
// answers arrive. A season whose request fails, or which lists no episodes, adds nothing; a number
// given twice is asked twice. Never throws.
QCoro::Task<QList<TMDB::TMDBEpisode>> fetchEpisodes(AppRenamerEngine *engine, qint64 seriesID,
                                                    QList<qint64> seasons);

} // namespace kivora
