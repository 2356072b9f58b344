#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace kivora {

// What kind of title something is. The raw values are stored and exchanged as they stand.
enum class MediaType { movie, series, anime };

inline QString toString(MediaType type)
{
    using namespace Qt::Literals::StringLiterals;
    switch (type) {
    case MediaType::movie:
        return u"movie"_s;
    case MediaType::series:
        return u"series"_s;
    case MediaType::anime:
        return u"anime"_s;
    }
    return {};
}

// Exact and case-sensitive: "Series" or "show" are no media type.
inline std::optional<MediaType> mediaTypeFromString(QStringView raw)
{
    for (const MediaType type : {MediaType::movie, MediaType::series, MediaType::anime}) {
        if (raw == toString(type))
            return type;
    }
    return std::nullopt;
}

inline size_t qHash(MediaType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

// Key of per-title entries in caches and view state: "tv-<id>" or "movie-<id>".
inline QString mediaKey(qint64 tmdbId, bool isTV)
{
    using namespace Qt::Literals::StringLiterals;
    return (isTV ? u"tv-"_s : u"movie-"_s) + QString::number(tmdbId);
}

} // namespace kivora
