#pragma once

#include "renamer/processing/PlacedFiles.h"
#include "renamer/processing/PlexItems.h"
#include "renamer/processing/PlexPathScan.h"

namespace kivora::app {

// Plex until the Plex client exists: never connected, so no library scan is asked for, nothing
// is found in Plex and no placed file waits to appear there.
class NoPlexConnection final : public PlexItems, public PlexPathScan, public PlacedFiles
{
public:
    PlexConnectionState connectionState() const override { return {}; }
    QCoro::Task<EpisodeCheck> checkEpisodeInPlex(QString, std::optional<int>, qint64, int,
                                                 int) override
    {
        co_return EpisodeCheck {};
    }
    QCoro::Task<PlexDuplicateCheck> checkTitleInPlex(QString, std::optional<int>, qint64,
                                                     std::optional<QString>) override
    {
        co_return PlexDuplicateCheck {};
    }
    QCoro::Task<PlexMatchOutcome> verifyMatch(QString, qint64, std::optional<int>) override
    {
        co_return PlexMatchOutcome {PlexMatchOutcome::Kind::unreachable, {}};
    }

    QCoro::Task<> scanPath(QString) override { co_return; }

    void notePlaced(const QUuid &, MediaType, const QString &, const QDateTime &) override { }
};

} // namespace kivora::app
