#pragma once

#include "renamer/processing/RequestItems.h"

namespace kivora::app {

// The request list until the request-list service exists: no items, so nothing is matched to a
// request, linked, marked or unmonitored on its behalf.
class EmptyRequestList final : public RequestItems
{
public:
    QList<WatchlistItem> requestItems() const override { return {}; }
    QCoro::Task<> linkRenamedFile(qint64, MediaType, ParsedInfo) override { co_return; }
    void setReGrabRequestedAt(const WatchlistItem &) override { }
    QCoro::Task<std::optional<qint64>> ensureRadarrId(WatchlistItem) override
    {
        co_return std::optional<qint64>();
    }
    QCoro::Task<> markDownloadedInPlex(WatchlistItem) override { co_return; }
    QCoro::Task<> updateStatus(WatchlistItem, WatchlistStatus, StatusDetails) override
    {
        co_return;
    }
    QHash<QString, QSet<QString>> knownPlexEpisodes() const override { return {}; }
    void rememberKnownPlexEpisode(const WatchlistItem &, const QString &) override { }
    void markArrUnmonitored(const WatchlistItem &) override { }
};

} // namespace kivora::app
