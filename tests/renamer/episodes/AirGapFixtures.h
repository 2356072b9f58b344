#pragma once

#include "EngineOnFakeTMDB.h"
#include "renamer/episodes/AirGapSupport.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kivora::test {

// Series details from number:episodeCount pairs; a negative count leaves the count out.
inline TMDB::TMDBTVDetails seriesWithSeasons(const QList<std::pair<qint64, qint64>> &seasons)
{
    TMDB::TMDBTVDetails details;
    details.seasons.emplace();
    for (const auto &[number, count] : seasons) {
        TMDB::TMDBTVDetails::Season season;
        season.seasonNumber = number;
        if (count >= 0)
            season.episodeCount = count;
        details.seasons->append(season);
    }
    return details;
}

// "S2E18 'Title'", "S2E18 -" without a title, or "none": one readable text per answer.
inline QString describe(const std::optional<AirGapRemapResult> &result)
{
    if (!result)
        return QStringLiteral("none");
    return QStringLiteral("S%1E%2 %3")
        .arg(QString::number(result->season), QString::number(result->episode),
             result->title ? QLatin1Char('\'') + *result->title + QLatin1Char('\'')
                           : QStringLiteral("-"));
}

// The lines of the remapping trace (their category starts with "ER.").
inline QStringList traceLines(const QStringList &lines)
{
    return lines.filter(QStringLiteral("] [ER."));
}

// Answers "1399/season/<s>/episode/<e>" with an episode of that name.
inline void serveEpisode(FakeHttpServer &server, qint64 season, qint64 episode, const QString &name)
{
    server
        .on("GET",
            QStringLiteral("/v1/renamer/tmdb/tv/1399/season/%1/episode/%2")
                .arg(QString::number(season), QString::number(episode)))
        .reply(FakeAnswer::json(200, episodeJson(episode, name, season)));
}

// "season:episode:name" entries, each served as an episode of series 1399; the name "!cut" cuts
// the connection short instead and "!500" answers a server error.
inline void serveEpisodes(FakeHttpServer &server, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        const QString path = QStringLiteral("/v1/renamer/tmdb/tv/1399/season/%1/episode/%2")
                                 .arg(parts.at(0), parts.at(1));
        if (parts.at(2) == QStringLiteral("!cut")) {
            FakeAnswer cut {200, "{\"na", {{"Content-Length", "100"}}};
            cut.dropConnection = true;
            server.on("GET", path).reply(cut);
        } else if (parts.at(2) == QStringLiteral("!500")) {
            server.on("GET", path).reply(500);
        } else {
            serveEpisode(server, parts.at(0).toLongLong(), parts.at(1).toLongLong(), parts.at(2));
        }
    }
}

} // namespace kivora::test
