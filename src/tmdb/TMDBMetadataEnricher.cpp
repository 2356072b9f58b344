#include "tmdb/TMDBMetadataEnricher.h"

#include "core/AppLogger.h"
#include "tmdb/TMDBClient.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB::TMDBMetadataEnricher {
namespace {

template<class Details>
EnrichedMetadata fromDetails(const Details &details, qint64 tmdbID)
{
    EnrichedMetadata metadata;
    metadata.posterPath = details.posterPath;
    metadata.backdropPath = details.backdropPath;
    metadata.overview = details.overview;
    for (const auto &genre : details.genres.value_or(QList<typename Details::Genre> {})) {
        if (genre.name)
            metadata.genres.append(*genre.name);
    }
    metadata.tmdbId = tmdbID;
    return metadata;
}

} // namespace

QCoro::Task<std::optional<EnrichedMetadata>> enrich(qint64 tmdbID, bool isTV, TMDBClient *client)
{
    QString failure;
    try {
        if (isTV) {
            const TMDBTVDetails details = co_await client->tvDetails(tmdbID, u"en-US"_s);
            co_return fromDetails(details, tmdbID);
        }
        const TMDBMovieDetails details = co_await client->movieDetails(tmdbID);
        co_return fromDetails(details, tmdbID);
    } catch (const TMDBError &error) {
        failure = error.errorDescription();
    } catch (const platform::HttpError &error) {
        failure = error.message();
    }
    AppLogger::shared().debug(
        u"TMDB metadata enrichment failed for ID %1: %2"_s.arg(QString::number(tmdbID), failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<EnrichedMetadata>> enrich(QString title, std::optional<int> year,
                                                    bool isTV, TMDBClient *client)
{
    static const QRegularExpression trailingYear(u"\\s*\\(\\d{4}\\)$"_s,
                                                 QRegularExpression::UseUnicodePropertiesOption);
    const std::optional<QString> yearText =
        year ? std::optional<QString>(QString::number(*year)) : std::nullopt;
    const QString query = QString(title).remove(trailingYear);

    QList<TMDBSearchResult> rows;
    QString failure;
    bool searched = false;
    try {
        if (isTV)
            rows = co_await client->searchTV(query, yearText);
        else
            rows = co_await client->searchMovies(query, yearText);
        searched = true;
    } catch (const TMDBError &error) {
        failure = error.errorDescription();
    } catch (const platform::HttpError &error) {
        failure = error.message();
    }
    if (!searched) {
        AppLogger::shared().debug(
            u"TMDB search enrichment failed for '%1': %2"_s.arg(title, failure));
        co_return std::nullopt;
    }

    const std::optional<TMDBSearchResult> chosen = TMDBSearchResult::bestMatch(
        rows, query, year ? std::optional<qint64>(*year) : std::nullopt);
    if (!chosen)
        co_return std::nullopt;
    if (chosen->id > 0) {
        const std::optional<EnrichedMetadata> details = co_await enrich(chosen->id, isTV, client);
        if (details)
            co_return details;
    }
    EnrichedMetadata fallback;
    fallback.posterPath = chosen->posterPath;
    fallback.overview = chosen->overview;
    fallback.tmdbId = chosen->id > 0 ? chosen->id : 0;
    co_return fallback;
}

void fillMissing(const EnrichedMetadata &metadata, WatchlistItem &item)
{
    if (item.tmdbId == 0 && metadata.tmdbId > 0)
        item.tmdbId = metadata.tmdbId;
    if (!item.posterPath)
        item.posterPath = metadata.posterPath;
    if (!item.backdropPath)
        item.backdropPath = metadata.backdropPath;
    if (!item.overview || item.overview->isEmpty())
        item.overview = metadata.overview;
    if (item.genres.isEmpty())
        item.genres = metadata.genres;
}

} // namespace kivora::TMDB::TMDBMetadataEnricher
