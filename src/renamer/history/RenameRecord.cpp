#include "renamer/history/RenameRecord.h"

#include "core/JsonFields.h"

namespace kivora {

constexpr auto kRenameRecordFields = std::tuple {
    json::field(u"id", &RenameRecord::id),
    json::field(u"originalURL", &RenameRecord::originalURL),
    json::field(u"newURL", &RenameRecord::newURL),
    json::field(u"date", &RenameRecord::date),
    json::field(u"tmdbId", &RenameRecord::tmdbId),
};
KIVORA_DEFINE_JSON_CODING(RenameRecord, kRenameRecordFields)

} // namespace kivora
