#pragma once

#include "core/Json.h"

#include <QString>

#include <array>
#include <optional>

namespace kivora {

// How a group of files that would receive the same name is resolved. Stored by raw value, which
// is also the text the settings show.
enum class ConflictResolutionStrategy {
    autoNumber,
    preferHighestQuality,
    preferBestSource,
    preferLargestFile,
    preferSmallestFile,
    preferNewest,
    preferOldest,
    appendQuality,
    appendSource,
    appendCodec,
    appendDate,
    appendFileSize,
    skipConflicts,
    manualReview,
};
constexpr auto jsonRawValues(ConflictResolutionStrategy)
{
    using S = ConflictResolutionStrategy;
    return std::array {json::RawValue {S::autoNumber, u"Auto-number duplicates"},
                       json::RawValue {S::preferHighestQuality, u"Keep best quality version"},
                       json::RawValue {S::preferBestSource, u"Keep best source only"},
                       json::RawValue {S::preferLargestFile, u"Keep largest file only"},
                       json::RawValue {S::preferSmallestFile, u"Keep smallest file only"},
                       json::RawValue {S::preferNewest, u"Keep newest file only"},
                       json::RawValue {S::preferOldest, u"Keep oldest file only"},
                       json::RawValue {S::appendQuality, u"Add quality tag"},
                       json::RawValue {S::appendSource, u"Add source tag"},
                       json::RawValue {S::appendCodec, u"Add codec tag"},
                       json::RawValue {S::appendDate, u"Add date suffix"},
                       json::RawValue {S::appendFileSize, u"Add file size"},
                       json::RawValue {S::skipConflicts, u"Skip conflicting files"},
                       json::RawValue {S::manualReview, u"Review manually"}};
}

// The user's conflict preferences. The settings store keeps them; the rename coordinator reads
// them.
//
// Stored as an object with "defaultStrategy" (raw text) and the four booleans under their field
// names. Reading is forgiving field by field: a missing key or a value of the wrong type gives
// that field's default; only a stored value that is not an object fails. A strategy text this
// version does not know (written by a newer one) is kept in `unreadStrategy` and written back as
// it was, so saving the other fields does not lose it; the settings store drops it when an
// assignment changes `defaultStrategy`, since that is the user's choice.
struct ConflictPreferences
{
    ConflictResolutionStrategy defaultStrategy = ConflictResolutionStrategy::autoNumber;
    bool alwaysPreferHighQuality = false;
    bool warnBeforeRenaming = true;
    bool autoResolveSimpleConflicts = false;
    bool showConflictsInPreview = true;
    std::optional<QString> unreadStrategy;

    bool operator==(const ConflictPreferences &) const = default;
};
void fromJson(const json::Value &value, ConflictPreferences &out);
QJsonValue toJson(const ConflictPreferences &preferences, const json::EncodeOptions &options);

} // namespace kivora
