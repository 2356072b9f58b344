#pragma once

#include <QString>
#include <QStringView>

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

} // namespace kivora
