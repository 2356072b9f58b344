#pragma once

#include "../episodes/AirGapFixtures.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kivora::test {

// Serves season `season` of series 1399 with episodes of these numbers (a negative number leaves
// the number out), named "E<n>".
inline void serveSeason(FakeHttpServer &server, qint64 season, const QList<int> &numbers)
{
    QJsonArray episodes;
    for (const int number : numbers)
        episodes.append(episodeJson(number, QStringLiteral("E%1").arg(number)));
    server.on("GET", QStringLiteral("/v1/renamer/tmdb/tv/1399/season/%1").arg(season))
        .reply(200,
               QJsonObject {{QStringLiteral("season_number"), season},
                            {QStringLiteral("episodes"), episodes}});
}

} // namespace kivora::test
