#include "core/models/TMDBSearchModels.h"

#include <QHashFunctions>

namespace kivora::TMDB {

size_t qHash(const TMDBGenre &genre, size_t seed) noexcept
{
    return qHashMulti(seed, genre.id, genre.name);
}

std::optional<qint64> FindByExternalIdResponse::firstTmdbId() const
{
    if (movieResults && !movieResults->isEmpty())
        return movieResults->first().id;
    if (tvResults && !tvResults->isEmpty())
        return tvResults->first().id;
    return std::nullopt;
}

} // namespace kivora::TMDB
