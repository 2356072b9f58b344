#pragma once

#include "core/Json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kivora {

// Why a release was removed from Radarr or Sonarr. Stored by its raw value (in the removal
// marker of a status line); each reason has one sentence for people.
enum class ReleaseDiscardPath {
    safetyNet, // it never started downloading
    hashNamed, // its name was a scrambled hash
    audioDescribed, // it carried an audio-description track
    unimportable, // it failed to import into the library
    stalled, // it stopped partway
    stalledRegrab, // the same stalled release was grabbed again
    incomplete, // it took too long to finish
    falseDownload, // reported as downloaded but never reached the library
    stallBudgetSpent, // it stalled again after the allowed retries
};

constexpr auto jsonRawValues(ReleaseDiscardPath)
{
    using P = ReleaseDiscardPath;
    return std::array {json::RawValue {P::safetyNet, u"safetyNet"},
                       json::RawValue {P::hashNamed, u"hashNamed"},
                       json::RawValue {P::audioDescribed, u"audioDescribed"},
                       json::RawValue {P::unimportable, u"unimportable"},
                       json::RawValue {P::stalled, u"stalled"},
                       json::RawValue {P::stalledRegrab, u"stalledRegrab"},
                       json::RawValue {P::incomplete, u"incomplete"},
                       json::RawValue {P::falseDownload, u"falseDownload"},
                       json::RawValue {P::stallBudgetSpent, u"stallBudgetSpent"}};
}

inline size_t qHash(ReleaseDiscardPath path, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(path), seed);
}

// Every path in declaration order.
const QList<ReleaseDiscardPath> &allReleaseDiscardPaths();

QString toString(ReleaseDiscardPath path);
std::optional<ReleaseDiscardPath> releaseDiscardPathFromString(QStringView raw);

// The sentence people read for the path.
QString userText(ReleaseDiscardPath path);

// The message of a "release discarded" pipeline event: the sentence, then one "tag: value" line
// each for the service, the path, the release (when named), blocklisted and searchAgain.
QString discardMessage(const QString &service, ReleaseDiscardPath path,
                       const std::optional<QString> &release, bool blocklisted, bool searchAgain);

// The message of a "release grabbed" pipeline event.
QString releaseGrabbedMessage(const QString &service, const QString &release,
                              const std::optional<QString> &indexer,
                              const std::optional<QString> &quality,
                              const std::optional<qint64> &score);

} // namespace kivora
