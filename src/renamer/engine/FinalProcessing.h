#pragma once

#include "core/models/AINormalization.h"
#include "renamer/RenamerResult.h"
#include "renamer/engine/FilePair.h"

#include <qcoro/qcorotask.h>

namespace kivora {

// Turns a classified file into its result: title search, scoring and choice of the match,
// season and episode resolution, and the new name and place. Throws when no result can be made.
class FinalProcessing
{
public:
    virtual ~FinalProcessing() = default;

    virtual QCoro::Task<RenamerResult> process(AINormalizationResult answer, FilePair file) = 0;
};

} // namespace kivora
