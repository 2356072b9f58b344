#pragma once

#include "core/models/MediaType.h"

#include <QString>

#include <optional>

namespace kivora {

// The two statistics calls made for every rename attempt. The statistics store implements it;
// the processing service and the coordinator only count, so they see no more than this.
class RenameStatistics
{
public:
    virtual ~RenameStatistics() = default;

    // Counts `count` rename attempts; `seriesName` is the series title of an episode, absent for
    // a film.
    virtual void recordRename(MediaType mediaType, const std::optional<QString> &seriesName,
                              int count, bool success) = 0;
    // Adds a row to the local history list; the names are last path components, not paths.
    virtual void addHistoryEntry(const QString &original, const QString &renamed,
                                 MediaType mediaType) = 0;
};

} // namespace kivora
