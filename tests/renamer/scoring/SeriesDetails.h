#pragma once

#include "core/models/TMDBDetails.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kivora::test {

// Series details with only what the scoring reads filled in.
struct SeriesDetails
{
    TMDB::TMDBTVDetails details;

    SeriesDetails &language(const QString &code)
    {
        details.originalLanguage = code;
        return *this;
    }
    SeriesDetails &animation()
    {
        details.genres = QList<TMDB::TMDBTVDetails::Genre> {{16, QStringLiteral("Animation")}};
        return *this;
    }
    // (season number, episode count) pairs; a negative value leaves the field out.
    SeriesDetails &seasons(const QList<std::pair<qint64, qint64>> &numbersAndCounts)
    {
        QList<TMDB::TMDBTVDetails::Season> list;
        for (const auto &[number, count] : numbersAndCounts) {
            TMDB::TMDBTVDetails::Season season;
            if (number >= 0)
                season.seasonNumber = number;
            if (count >= 0)
                season.episodeCount = count;
            list.append(season);
        }
        details.seasons = list;
        return *this;
    }
    SeriesDetails &tvdbId(qint64 id)
    {
        details.externalIds = TMDB::TMDBTVDetails::TVExternalIds {};
        details.externalIds->tvdbId = id;
        return *this;
    }
    SeriesDetails &overview(const QString &text)
    {
        details.overview = text;
        return *this;
    }

    operator TMDB::TMDBTVDetails() const { return details; }
};

} // namespace kivora::test
