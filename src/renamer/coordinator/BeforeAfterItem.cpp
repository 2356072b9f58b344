#include "renamer/coordinator/BeforeAfterItem.h"

#include <tuple>

namespace kivora {

// Equal items have equal ids, so the id alone is a sound hash.
size_t qHash(const BeforeAfterItem &item, size_t seed) noexcept
{
    return ::qHash(item.id, seed);
}

constexpr auto kBeforeAfterItemFields = std::tuple {
    json::field(u"id", &BeforeAfterItem::id),
    json::field(u"beforeURL", &BeforeAfterItem::beforeURL),
    json::field(u"scopeURL", &BeforeAfterItem::scopeURL),
    json::field(u"afterURL", &BeforeAfterItem::afterURL),
    json::field(u"outcome", &BeforeAfterItem::outcome),
    json::field(u"message", &BeforeAfterItem::message),
    json::field(u"state", &BeforeAfterItem::state),
    json::field(u"mediaType", &BeforeAfterItem::mediaType),
    json::field(u"audioLanguages", &BeforeAfterItem::audioLanguages),
    json::field(u"languageMismatch", &BeforeAfterItem::languageMismatch),
    json::field(u"remappingNote", &BeforeAfterItem::remappingNote),
    json::field(u"retriesOnNextScan", &BeforeAfterItem::retriesOnNextScan),
};
KIVORA_DEFINE_JSON_CODING(BeforeAfterItem, kBeforeAfterItemFields)

} // namespace kivora
