#pragma once

#include "core/models/MediaType.h"
#include "core/models/ParsedInfo.h"
#include "core/models/WatchlistItem.h"
#include "core/models/WatchlistStatus.h"
#include "renamer/RenamerResult.h"
#include "renamer/shortcut/RequestItemSource.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// The household's request items as the work after a rename reads and changes them. The request
// list service implements it; every change finds the stored item by `id`, so a copy taken before
// an await still reaches it. None of the calls throws.
class RequestItems : public RequestItemSource
{
public:
    // Links a file renamed from the renamer window to the items of its title, which may announce
    // them.
    virtual QCoro::Task<> linkRenamedFile(qint64 tmdbId, MediaType mediaType,
                                          ParsedInfo parsedInfo) = 0;
    // Stamps the item's re-grab request with the current time.
    virtual void setReGrabRequestedAt(const WatchlistItem &item) = 0;
    // The item's Radarr id, looked up in the user's own Radarr and stored when missing.
    virtual QCoro::Task<std::optional<qint64>> ensureRadarrId(WatchlistItem item) = 0;
    virtual QCoro::Task<> markDownloadedInPlex(WatchlistItem item) = 0;

    // What a status change carries besides the status; no message is given here.
    struct StatusDetails
    {
        std::optional<QString> episodeTag;
        std::optional<QString> episodeTitle;
        std::optional<QString> tmdbEpisodeTag;
        std::optional<QString> plexRatingKey;

        bool operator==(const StatusDetails &) const = default;
    };
    // Applies the change under the pipeline's transition rules, which may refuse it.
    virtual QCoro::Task<> updateStatus(WatchlistItem item, WatchlistStatus status,
                                       StatusDetails details) = 0;

    // Episode tags ("S01E05") already announced or found in Plex, keyed by an item's id text
    // and by "tmdb-<id>".
    virtual QHash<QString, QSet<QString>> knownPlexEpisodes() const = 0;
    // Adds the tag under both of the item's keys.
    virtual void rememberKnownPlexEpisode(const WatchlistItem &item, const QString &tag) = 0;
    virtual void markArrUnmonitored(const WatchlistItem &item) = 0;
};

// The items of `tmdbId`, in list order: films when `isSeries` is false, series and anime when it
// is true.
QList<WatchlistItem> requestItemsFor(const QList<WatchlistItem> &items, qint64 tmdbId,
                                     bool isSeries);

// Flagged as anime by the engine, or the first item of the match's TMDB id (of any kind) is an
// anime item.
bool countsAsAnime(const RenamerResult &result, const QList<WatchlistItem> &items);

} // namespace kivora
