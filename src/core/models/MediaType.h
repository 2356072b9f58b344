#pragma once

#include "core/Json.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kivora {

// What kind of title something is. The raw values are stored in request items and exchanged with
// the backend, so they never change.
enum class MediaType { movie = 0, series = 1, anime = 2 };

inline QString toString(MediaType type)
{
    switch (type) {
    case MediaType::movie:
        return QStringLiteral("movie");
    case MediaType::series:
        return QStringLiteral("series");
    case MediaType::anime:
        return QStringLiteral("anime");
    }
    return {};
}

// Exact and case-sensitive: "Series" or "show" is no media type.
inline std::optional<MediaType> mediaTypeFromString(QStringView raw)
{
    for (const MediaType type : {MediaType::movie, MediaType::series, MediaType::anime}) {
        if (raw == toString(type))
            return type;
    }
    return std::nullopt;
}

// The same raw values for JSON coding: a request item fails to decode on any other text.
constexpr auto jsonRawValues(MediaType)
{
    return std::array {json::RawValue {MediaType::movie, u"movie"},
                       json::RawValue {MediaType::series, u"series"},
                       json::RawValue {MediaType::anime, u"anime"}};
}

inline size_t qHash(MediaType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

// Key of per-title entries in caches and view state: "tv-<id>" or "movie-<id>".
inline QString mediaKey(qint64 tmdbId, bool isTV)
{
    return (isTV ? QStringLiteral("tv-") : QStringLiteral("movie-")) + QString::number(tmdbId);
}

} // namespace kivora
