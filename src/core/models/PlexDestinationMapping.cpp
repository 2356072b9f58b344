#include "core/models/PlexDestinationMapping.h"

namespace kivora {

constexpr auto kPlexDestinationMappingFields = std::tuple {
    json::field(u"id", &PlexDestinationMapping::id),
    json::field(u"mediaType", &PlexDestinationMapping::mediaType),
    json::field(u"plexLibraryId", &PlexDestinationMapping::plexLibraryId),
    json::field(u"plexLibraryName", &PlexDestinationMapping::plexLibraryName),
    json::field(u"path", &PlexDestinationMapping::path),
    json::field(u"bookmarkData", &PlexDestinationMapping::bookmarkData),
};
KIVORA_DEFINE_JSON_CODING(PlexDestinationMapping, kPlexDestinationMappingFields)

} // namespace kivora
