#pragma once

#include "core/models/MediaType.h"
#include "core/models/WatchlistItem.h"
#include "platform/CancellationToken.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

namespace kivora::platform {
class Clock;
class UserDefaults;
} // namespace kivora::platform

namespace kivora::TMDB {

// Shows a just-requested title as "searching" for its first five minutes, also across restarts,
// while the download stack looks for a release: one time-stamped mark per request item, found
// also through the item's TMDB title.
//
// Marks are wall-clock times because they are stored and must still mean something after a
// restart; each mark also gets a timer on the clock's monotonic time that ends it when it is due.
// Main thread only.
class SearchingStateManager : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds markLifetime {300};
    static constexpr auto itemsKey = "SearchingStateManager.items";
    static constexpr auto indexKey = "SearchingStateManager.tmdbIndex";

    // The application's instance, on the standard user defaults and the system clock.
    static SearchingStateManager &shared();

    // Restores the marks stored in `defaults` that are still young enough. Both collaborators
    // must outlive the manager.
    SearchingStateManager(platform::UserDefaults &defaults, platform::Clock &clock,
                          QObject *parent = nullptr);
    ~SearchingStateManager() override;

    // Marks the item as searching from now on (renewing an earlier mark), findable by its TMDB
    // title when an id is given.
    void markSearching(const QUuid &itemID, std::optional<qint64> tmdbID, MediaType mediaType);

    // The mark is younger than markLifetime; a mark found too old is cleared.
    bool isSearching(const QUuid &itemID);
    bool isSearching(qint64 tmdbID, bool isTV);

    void clearSearching(const QUuid &itemID);
    void clearSearching(qint64 tmdbID, bool isTV);

    // Drops the marks of the items that have moved on: seen in the media server's library, found
    // in one of the id sets, or downloading or further along.
    void clearResolved(const QList<WatchlistItem> &items, const QSet<qint64> &movieIDs,
                       const QSet<qint64> &seriesIDs);

    [[nodiscard]] QHash<QUuid, QDateTime> searchingItems() const { return m_searchingItems; }

signals:
    void searchingItemsChanged();

private:
    static QString titleKey(qint64 tmdbID, bool isTV);
    void load();
    void save();
    void startTimer(const QUuid &itemID, std::chrono::milliseconds duration);
    void cancelTimer(const QUuid &itemID);
    void removeIndexEntry(const QUuid &itemID);
    void expire(const QUuid &itemID);

    platform::UserDefaults &m_defaults;
    platform::Clock &m_clock;
    QHash<QUuid, QDateTime> m_searchingItems;
    QHash<QString, QUuid> m_titleToItemId;
    QHash<QUuid, std::shared_ptr<platform::CancellationSource>> m_timers;
};

} // namespace kivora::TMDB
