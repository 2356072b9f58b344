#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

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

} // namespace qualityprofile
} // namespace kivora
