#pragma once

#include "core/models/AINormalization.h"

#include <QString>
#include <QStringList>

// The AI's answer for a file set against what the file name itself says. The service sometimes
// calls an episode a film, shrugs (UNKNOWN), cuts a long title down to its first word or names
// another work altogether; the name's own signals correct the category and the title before
// anything is searched.
namespace kivora {

// The words of `baseName` (a file name without its extension) that come before its first release
// tag, year, resolution, episode tag or bare number, as written; one-character words are left
// out. "A.Quiet.Place.2018.1080p" gives "Quiet", "Place".
QStringList filenameTitleWords(const QString &baseName);

// `answer` with its category and title corrected from `fileName` (the file's last path component,
// extension included); every other field as the AI gave it. `aiName` is the name the AI was
// asked about, which the log lines quote. Throws RenamerError::fileNotProcessable when no title
// is left.
AINormalizationResult checkedAIResult(const AINormalizationResult &answer, const QString &fileName,
                                      const QString &aiName);

} // namespace kivora
