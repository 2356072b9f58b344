#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace kivora {

// The engine's decision for one file. After a successful move `newURL` is where the file really
// landed; `newURL` and `remappingNote` are the only fields changed after the result is made.
struct RenamerResult
{
    QUuid id = QUuid::createUuid(); // fresh for every result
    QUrl originalURL; // the file as it was found
    QUrl newURL; // targetDirectory plus the new file name
    QUrl targetDirectory;
    // The folder through which the source file is reached (watched, dropped or chosen folder).
    QUrl securityScopedURL;
    // The folder that grants access to the destination, when it needs one; work on the moved file
    // uses it, else securityScopedURL.
    std::optional<QUrl> destinationScopedURL;
    TMDBSearchResult chosenMatch;
    QList<TMDBSearchResult> alternativeResults; // offered for a re-match
    bool isAnime = false;
    QStringList audioLanguages; // in track order, "und" where undetermined
    ParsedInfo parsedInfo;
    std::optional<QString> remappingNote; // why the season or episode was remapped

    bool operator==(const RenamerResult &) const = default;
};

} // namespace kivora
