#pragma once

#include "core/Json.h"

#include <array>

namespace kivora {

// The two kinds of media server a household can use.
enum class MediaServerKind { plex, jellyfin };

constexpr auto jsonRawValues(MediaServerKind)
{
    return std::array {json::RawValue {MediaServerKind::plex, u"plex"},
                       json::RawValue {MediaServerKind::jellyfin, u"jellyfin"}};
}

} // namespace kivora
