#pragma once

#include <QString>

namespace kivora {

// The kind of reason for which an Arr service refuses a release; used by the release choice and
// its reports. Not persisted.
enum class RejectionCategory {
    language,
    size,
    ignoredTerms,
    customFormat,
    seederThreshold,
    seasonPack,
    parseFailure,
    blocklisted,
    cutoffMet,
    qualityNotWanted,
    requiredTerms,
    unknown,
};

namespace RejectionCategories {

// Sorts one rejection reason, as the service words it, into a category. The tests run on the
// lower-cased reason in a fixed order and the first that holds wins, which settles reasons that
// mention several things.
RejectionCategory classify(const QString &reason);

} // namespace RejectionCategories
} // namespace kivora
