// The request list of the settings store: its file, the server sync of changes made through the
// store, demo mode's overlay and the one-time upload of a list from before server sync.

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/WatchlistServerSync.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Where the list lived before it had a file of its own.
const QString kOldDefaultsKey = u"watchlistItems"_s;

QString descriptionOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Every field counts: an item whose synopsis, backdrop or dates changed must still be saved,
// although the views take it for the same item.
bool sameItems(const QList<WatchlistItem> &a, const QList<WatchlistItem> &b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const WatchlistItem &x, const WatchlistItem &y) { return x.isIdentical(y); });
}

QList<WatchlistItem> withoutIds(const QList<WatchlistItem> &items, const QSet<QUuid> &ids)
{
    QList<WatchlistItem> kept;
    for (const WatchlistItem &item : items) {
        if (!ids.contains(item.id))
            kept.append(item);
    }
    return kept;
}

QSet<QUuid> idsOf(const QList<WatchlistItem> &items)
{
    QSet<QUuid> ids;
    for (const WatchlistItem &item : items)
        ids.insert(item.id);
    return ids;
}

} // namespace

QString KivoSettingsStore::watchlistMigratedKey()
{
    return u"watchlistCloudKitMigrated"_s;
}

void KivoSettingsStore::setWatchlistItems(const QList<WatchlistItem> &items)
{
    const QList<WatchlistItem> oldValue = m_watchlistItems;
    m_watchlistItems = items;
    if (!sameItems(oldValue, items))
        emit watchlistItemsChanged();
    watchlistItemsDidChange(oldValue);
}

std::optional<QList<WatchlistItem>> KivoSettingsStore::takePreDemoWatchlistSnapshot()
{
    return std::exchange(m_preDemoWatchlistSnapshot, std::nullopt);
}

void KivoSettingsStore::loadWatchlistItems()
{
    m_watchlistCache.migrateFromUserDefaults(kOldDefaultsKey);
    std::optional<QList<WatchlistItem>> loaded = m_watchlistCache.load();
    if (!loaded) {
        setWatchlistItems({});
        return;
    }
    // A sample left behind by demo mode is never the user's.
    const qsizetype before = loaded->size();
    loaded->removeIf([](const WatchlistItem &item) { return isDemoWatchlistItemId(item.id); });
    if (loaded->size() != before)
        m_watchlistCache.save(*loaded);
    setWatchlistItems(*loaded);

    if (!loaded->isEmpty() && !m_defaults.boolValue(watchlistMigratedKey()).value_or(false)) {
        m_watchlistMigrationDue = *loaded;
        startWatchlistMigrationIfDue();
    }
}

void KivoSettingsStore::startWatchlistMigrationIfDue()
{
    if (!m_watchlistMigrationDue || !m_hooks.watchlistServer)
        return;
    const QList<WatchlistItem> items = *std::exchange(m_watchlistMigrationDue, std::nullopt);
    QCoro::connect(migrateWatchlistToServer(items), this, [this](bool allSaved) {
        if (allSaved)
            writeDefault(watchlistMigratedKey(), true);
    });
}

void KivoSettingsStore::watchlistItemsDidChange(const QList<WatchlistItem> &oldValue)
{
    if (!m_isInitialized)
        return;
    if (!m_isWritingDemoOverlay)
        keepPreDemoWatchlistSnapshotCurrent(oldValue, m_watchlistItems);
    // The file holds the user's own list, never the samples laid over it.
    m_watchlistCache.save(m_preDemoWatchlistSnapshot.value_or(m_watchlistItems));
    markSettingsModified();
    if (m_suppressCloudKitSync)
        return;
    syncWatchlistChangesToServer(withoutIds(oldValue, m_demoWatchlistItemIDs),
                                 withoutIds(m_watchlistItems, m_demoWatchlistItemIDs));
}

void KivoSettingsStore::keepPreDemoWatchlistSnapshotCurrent(const QList<WatchlistItem> &oldValue,
                                                            const QList<WatchlistItem> &newValue)
{
    if (!m_preDemoWatchlistSnapshot)
        return;
    QList<WatchlistItem> snapshot = *m_preDemoWatchlistSnapshot;
    const QList<WatchlistItem> realNew = withoutIds(newValue, m_demoWatchlistItemIDs);
    const QSet<QUuid> realRemoved =
        idsOf(oldValue).subtract(idsOf(newValue)).subtract(m_demoWatchlistItemIDs);
    snapshot = withoutIds(snapshot, realRemoved);
    for (const WatchlistItem &item : realNew) {
        const auto same =
            std::find_if(snapshot.begin(), snapshot.end(),
                         [&](const WatchlistItem &held) { return held.id == item.id; });
        if (same != snapshot.end())
            *same = item;
        else
            snapshot.append(item);
    }
    m_preDemoWatchlistSnapshot = snapshot;
}

void KivoSettingsStore::syncWatchlistChangesToServer(const QList<WatchlistItem> &oldItems,
                                                     const QList<WatchlistItem> &newItems)
{
    WatchlistSyncBatch batch;
    const QSet<QUuid> oldIds = idsOf(oldItems);
    const QSet<QUuid> newIds = idsOf(newItems);
    for (const WatchlistItem &item : newItems) {
        if (!oldIds.contains(item.id))
            batch.toSave.append(item);
    }
    for (const WatchlistItem &item : newItems) {
        if (!oldIds.contains(item.id))
            continue;
        const auto earlier =
            std::find_if(oldItems.begin(), oldItems.end(),
                         [&](const WatchlistItem &old) { return old.id == item.id; });
        if (!earlier->isIdentical(item))
            batch.toSave.append(item);
    }

    // Another member's request is theirs to remove: the store never deletes one on the backend,
    // so emptying the list here (the reset) only clears this machine's copy of it. A request
    // without a known requester may be anyone's and stays as well.
    const QString member =
        m_hooks.watchlistServer ? m_hooks.watchlistServer->memberUserId() : QString();
    QSet<QUuid> queued;
    for (const WatchlistItem &item : oldItems) {
        if (newIds.contains(item.id) || queued.contains(item.id))
            continue;
        queued.insert(item.id);
        if (!member.isEmpty() && item.addedByUserId == member)
            batch.removedIDs.append(item.id);
    }

    if (batch.toSave.isEmpty() && batch.removedIDs.isEmpty())
        return;
    m_watchlistSyncQueue.push_back(std::move(batch));
    if (!m_watchlistSyncRunning)
        runWatchlistServerSync();
}

QCoro::Task<> KivoSettingsStore::runWatchlistServerSync()
{
    const QPointer<KivoSettingsStore> self(this);
    const platform::CancellationToken cancellation = m_watchlistCancellation.token();
    AppLogger &logger = m_logger;
    m_watchlistSyncRunning = true;

    while (!m_watchlistSyncQueue.empty()) {
        const WatchlistSyncBatch batch = m_watchlistSyncQueue.front();
        m_watchlistSyncQueue.pop_front();
        for (const WatchlistItem &item : batch.toSave) {
            WatchlistServerSync *server = m_hooks.watchlistServer;
            if (!server)
                break;
            try {
                co_await server->save(item, cancellation);
                if (!self || cancellation.isCancelled())
                    co_return;
                logger.info(u"☁️ Synced to server: %1"_s.arg(item.title));
            } catch (const std::exception &error) {
                if (!self || cancellation.isCancelled())
                    co_return;
                logger.error(u"☁️ Server sync failed for %1: %2"_s.arg(item.title,
                                                                           descriptionOf(error)));
            }
        }
        for (const QUuid &id : batch.removedIDs) {
            WatchlistServerSync *server = m_hooks.watchlistServer;
            if (!server)
                break;
            try {
                co_await server->deleteItem(id, cancellation);
                if (!self || cancellation.isCancelled())
                    co_return;
                logger.info(u"☁️ Deleted from server: %1"_s.arg(watchlistIdText(id)));
            } catch (const std::exception &error) {
                if (!self || cancellation.isCancelled())
                    co_return;
                logger.error(u"☁️ Server delete failed for %1: %2"_s.arg(watchlistIdText(id),
                                                                             descriptionOf(error)));
            }
        }
    }
    m_watchlistSyncRunning = false;
}

void KivoSettingsStore::applyDemoWatchlistOverlay(const QList<WatchlistItem> &samples)
{
    for (const WatchlistItem &item : samples)
        m_demoWatchlistItemIDs.insert(item.id);
    if (!m_preDemoWatchlistSnapshot)
        m_preDemoWatchlistSnapshot = m_watchlistItems;
    m_isWritingDemoOverlay = true;
    m_suppressCloudKitSync = true;
    setWatchlistItems(samples);
    m_isWritingDemoOverlay = false;
    m_suppressCloudKitSync = false;
}

QCoro::Task<bool> KivoSettingsStore::migrateWatchlistToServer(QList<WatchlistItem> items)
{
    const QPointer<KivoSettingsStore> self(this);
    const platform::CancellationToken cancellation = m_watchlistCancellation.token();
    AppLogger &logger = m_logger;
    logger.info(
        u"☁️ Starting one-time server migration for %1 watchlist items..."_s.arg(items.size()));

    qsizetype succeeded = 0;
    for (const WatchlistItem &item : items) {
        WatchlistServerSync *server = m_hooks.watchlistServer;
        if (!server)
            co_return false;
        try {
            co_await server->save(item, cancellation);
            if (!self || cancellation.isCancelled())
                co_return false;
            ++succeeded;
        } catch (const std::exception &error) {
            if (!self || cancellation.isCancelled())
                co_return false;
            logger.error(
                u"☁️ Migration failed for %1: %2"_s.arg(item.title, descriptionOf(error)));
        }
    }
    logger.info(u"☁️ Server migration complete: %1/%2 items synced"_s.arg(
        QString::number(succeeded), QString::number(items.size())));
    co_return succeeded == items.size();
}

} // namespace kivora
