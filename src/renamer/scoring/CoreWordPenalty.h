#pragma once

#include "renamer/scoring/ScoreSheet.h"

#include <QString>

namespace kivora {

// How much a candidate loses for lacking part of the search title: 400000 when a number of two or
// more digits that both the search title and the file name carry is not a word of the candidate,
// else 300000 when a word of the search title is missing (case, accents and a few filler words
// such as "the", "ova" or "special" aside), else 0. Titles are split on blanks only. Writes the
// reason to `sheet` without touching its score.
qint64 coreWordPenalty(ScoreSheet &sheet, const QString &searchTitle, const QString &fileName,
                       const QString &candidateTitle);

} // namespace kivora
