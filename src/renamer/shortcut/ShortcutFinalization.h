#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "renamer/RenamerResult.h"
#include "renamer/engine/FilePair.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace kivora {

// Season and episode resolution and the new name and place of a file whose TMDB match is
// already known, as a title search would have handed it on. Throws when no result can be made.
class ShortcutFinalization
{
public:
    virtual ~ShortcutFinalization() = default;

    virtual QCoro::Task<RenamerResult> finalize(TMDBSearchResult match,
                                                QList<TMDBSearchResult> alternatives, FilePair file,
                                                ParsedInfo parsed) = 0;
};

} // namespace kivora
