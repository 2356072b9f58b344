#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "media/AudioTrackLanguages.h"
#include "renamer/RenamerResult.h"

#include <QList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// Settles season and episode for a matched file and works out its new name and place: the last
// step of both final processing and the request-list shortcut. Throws when no result can be made.
class FinalResolution
{
public:
    virtual ~FinalResolution() = default;

    virtual QCoro::Task<RenamerResult>
    finalizeResult(TMDBSearchResult match, QList<TMDBSearchResult> alternatives, QUrl fileURL,
                   ParsedInfo parsed, QUrl scopeURL, std::optional<AudioTrackLanguages> tracks) = 0;
};

} // namespace kivora
