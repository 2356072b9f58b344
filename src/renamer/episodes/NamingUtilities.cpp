#include "renamer/episodes/NamingUtilities.h"

#include "core/models/TMDBDetails.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QString formatEpisodeNumber(qint64 episode)
{
    const int width = episode < 100 ? 2 : episode < 1000 ? 3 : 4;
    // Negative numbers never come from a file name; they are written as plain decimals.
    if (episode < 0)
        return QString::number(episode);
    return u"%1"_s.arg(episode, width, 10, QChar(u'0'));
}

std::optional<QString> episodelessSeriesMessage(const QString &fileName, TMDBMediaKind kind,
                                                const QString &seriesTitle,
                                                std::optional<qint64> season)
{
    if (kind != TMDBMediaKind::series)
        return std::nullopt;
    if (season == 0)
        return std::nullopt;
    const QString seasonPart = season ? u" season "_s + QString::number(*season) : QString();
    return u"'%1' matched the series '%2'%3 but carries no episode number, so it was not filed as "
           u"a movie. Rename it with its episode number (S01E03) or use Manual Match."_s.arg(
               fileName, seriesTitle, seasonPart);
}

std::optional<QString> usCertification(const TMDB::TMDBMovieDetails &movie)
{
    if (!movie.releaseDates || !movie.releaseDates->results)
        return std::nullopt;
    for (const auto &result : *movie.releaseDates->results) {
        if (!result.iso31661 || result.iso31661->toUpper() != u"US"_s)
            continue;
        // Only the first United States entry counts, even when it lists no rating.
        if (!result.releaseDates)
            return std::nullopt;
        for (const auto &release : *result.releaseDates) {
            if (release.certification && !release.certification->isEmpty())
                return release.certification;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace kivora
