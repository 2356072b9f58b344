#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivora {

// Edits of a server's quality profile, done on its own JSON so members we do not know stay.
namespace qualityprofile {

// Low enough that a release matching the block format stays 10000 below the profile's minimum
// even when it matches every positively scored format: "minFormatScore" (0 when not an
// integer) minus the sum of the positive integer scores of "formatItems", minus 10000.
int blockFormatScore(const QJsonObject &profile);

// Gives format `formatID` the score `score` in a "formatItems" list: the first entry of that
// format gets the score, or a new entry {"format", "name", "score"} is appended. False, and the
// list untouched, when that entry already holds exactly this score.
bool setFormatScore(QJsonArray &formatItems, qint64 formatID, const QString &name, int score);

// A quality definition's sizes (megabytes per minute, as the servers and the guide count them).
struct Sizes
{
    double min = 0;
    double preferred = 0;
    double max = 0;
    bool operator==(const Sizes &) const = default;
};

// The application's bounds on sizes: a maximum of at most 70, a preferred size of at most 45,
// a minimum of at most half the maximum, and min <= preferred <= max (for a minimum >= 0).
// Never raises a maximum.
Sizes clampedSizes(const Sizes &sizes);
// A definition left without a real upper bound: a maximum of 1000 or more with the preferred
// size at 99% of it or above.
bool isUncapped(const Sizes &sizes);

// Scores the application once gave formats and no longer wants on the profiles it manages:
// format name -> lowest score accepted ("Scene" -> 0).
const QHash<QString, int> &retiredScorePenalties();
// Lifts the retired penalties in a "formatItems" list: an entry whose format `formatNames`
// names in the table, with an integer score below its floor, gets the floor. True when one did.
bool correctRetiredScorePenalties(QJsonArray &formatItems,
                                  const QHash<qint64, QString> &formatNames);
// The "allowed" flag of the first top-level item whose quality has this name; nothing when
// there is none or the flag is not a boolean. Qualities inside groups are not looked at.
std::optional<bool> isQualityAllowed(const QString &quality, const QJsonArray &items);
// `items` with that item's flag set (the same list when there is no such item).
QJsonArray settingQuality(const QString &quality, bool allowed, QJsonArray items);

// Copies the "allowed" flags of `from` (keyed by "name"; the later of two wins) onto the
// top-level items of `into` with that name (their own "name", else their quality's). Nothing
// is added or removed.
void mergeAllowedQualities(const QJsonArray &from, QJsonArray &into);
// The id of the quality or group of that name, depth first in list order: a group by its own
// "name" and "id", a quality by its "quality" object's.
std::optional<qint64> qualityId(const QString &name, const QJsonArray &items);

} // namespace qualityprofile
} // namespace kivora
