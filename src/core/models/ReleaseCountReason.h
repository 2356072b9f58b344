#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace kivora {

// Status lines that report on a release search (nothing found, nothing passed the quality
// filter, Radarr rejected everything for counted reasons) and the rules that read them back.
namespace ReleaseCountReason {

enum class RejectionGroup { language, quality, otherTitle };

inline size_t qHash(RejectionGroup group, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(group), seed);
}

struct Share
{
    RejectionGroup group;
    qint64 count = 0; // the sum of the group's counts
    qint64 found = 0;

    bool operator==(const Share &) const = default;
};

// The counts of a Radarr "none usable" line.
struct Breakdown
{
    qint64 found = 0;
    QList<Share> shares; // one per group that occurred; the order carries no meaning
    qint64 seedOrQualityRejections = 0; // "lowSeed" plus "qualityMismatch"

    bool operator==(const Breakdown &) const = default;
};

// "No indexer returned a release for <title>" ("this title" when none is given).
QString noIndexerMessage(const std::optional<QString> &title);
// "Radarr found <n> release(s), none usable — <reasons>", reasons such as
// "wrongLanguage=12 lowSeed=3 toxicScore=2 (foreign audio)".
QString radarrNoneUsableMessage(qint64 found, const QString &reasons);
QString radarrNoneQualifiedMessage(qint64 found);
QString sonarrEvaluatedMessage(qint64 evaluated, const QString &scope, qint64 passed);

bool isNoIndexerMessage(const QString &line);
bool isRadarrNoneUsable(const QString &line);
bool isQualityFilterRejection(const QString &line);
// Whether the item still only waits for a search to find something usable.
bool isAwaitingRelease(const std::optional<QString> &line);

std::optional<Breakdown> breakdown(const QString &line);
// The group behind more than half of the releases found, if any.
std::optional<RejectionGroup> dominantGroup(const QString &line);

// " for season <n>" when the line names a season or episode scope, else empty.
QString seasonScope(const QString &line);
// How the other releases fared, said after a release removal.
std::optional<QString> otherReleasesText(const QString &line);
std::optional<QString> explanation(const QString &line);
// The search found releases that are held back mostly by seeders or quality.
bool allowsBestAvailable(const QString &line);

} // namespace ReleaseCountReason

namespace SearchTimeout {

inline const QString message = QStringLiteral("The last search timed out");

// The line says the item only waits for a search (so a time-out line may replace it), or it
// already is the time-out line, possibly behind a removal notice.
bool isTimeoutMessage(const std::optional<QString> &line);

} // namespace SearchTimeout
} // namespace kivora
