#pragma once

// A settings store on a temporary defaults file, with its collaborators and recording fakes of
// the services it calls. Launch with start(); restart() quits and launches again on the same
// defaults.

#include "core/AppLogger.h"
#include "core/LogStore.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/WatchlistServerSync.h"
#include "platform/FolderBookmark.h"
#include "platform/FolderPicker.h"
#include "platform/LoginItem.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "platform/NotificationCenter.h"
#include "platform/RecordingUserNotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/VolumeMounts.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSet>
#include <QStringList>

#include <chrono>

#include <memory>

namespace kivora::test {

// A bookmark of the existing folder at `path`.
inline QByteArray bookmarkOf(const QString &path)
{
    const auto created = platform::FolderBookmark::create(path);
    if (!created.succeeded())
        qFatal("no bookmark of %s", qPrintable(path));
    return created.data;
}

class FakeStatistics final : public SettingsStatisticsHook
{
public:
    int realRenamed = 0;
    int exits = 0;
    int realTotalFilesRenamed() const override { return realRenamed; }
    void exitDemoMode() override { ++exits; }
};

class FakeWatchlist final : public SettingsWatchlistHook
{
public:
    int exits = 0;
    void exitDemoMode() override { ++exits; }
};

class FakePlex final : public SettingsPlexHook
{
public:
    bool realActive = false;
    int overlayEnds = 0;
    bool connected = false;
    QStringList calls;
    bool isRealConnectionActive() const override { return realActive; }
    void endDemoOverlay() override { ++overlayEnds; }
    bool isConnected() const override { return connected; }
    void disconnect() override
    {
        calls << QStringLiteral("disconnect");
        connected = false;
    }
    void deleteStoredToken() override { calls << QStringLiteral("deleteStoredToken"); }
};

class FakeArrKeys final : public SettingsArrKeysHook
{
public:
    QList<std::pair<Service, QUuid>> deleted;
    void deleteAPIKey(Service service, const QUuid &connectionID) override
    {
        deleted.append({service, connectionID});
    }
};

class FakeDeviceState final : public SettingsDeviceStateHook
{
public:
    int dismissedClears = 0;
    void clearDismissedKeys() override { ++dismissedClears; }
};

class FakeSettingsSync final : public SettingsSyncHook
{
public:
    QStringList calls;
    void start() override { calls << QStringLiteral("start"); }
    void pushAll() override { calls << QStringLiteral("pushAll"); }
    void stop() override { calls << QStringLiteral("stop"); }
};

class FakeWatchFolderChooser final : public WatchFolderChooserHook
{
public:
    bool answer = false;
    int asks = 0;
    bool chooseWatchFolders() override
    {
        ++asks;
        return answer;
    }
};

class FakeLoginItem final : public platform::LoginItem
{
public:
    QStringList calls;
    std::optional<QString> failure;
    std::optional<QString> registerItem() override
    {
        calls << QStringLiteral("register");
        return failure;
    }
    std::optional<QString> unregisterItem() override
    {
        calls << QStringLiteral("unregister");
        return failure;
    }
};

// Records each call as it begins ("save <title>", "delete <id>"). With `gate` set, every call
// then waits a second on that clock, so a test decides when it ends.
class FakeWatchlistServer final : public WatchlistServerSync
{
public:
    QStringList calls;
    QSet<QString> failingTitles;
    QString member = QStringLiteral("me");
    platform::ManualClock *gate = nullptr;

    QCoro::Task<> save(WatchlistItem item, platform::CancellationToken cancellation) override
    {
        calls << QStringLiteral("save ") + item.title;
        if (gate) {
            const bool waited = co_await gate->sleep(std::chrono::seconds(1), cancellation);
            Q_UNUSED(waited);
        }
        if (failingTitles.contains(item.title))
            throw std::runtime_error("offline");
    }
    QCoro::Task<> deleteItem(QUuid id, platform::CancellationToken cancellation) override
    {
        calls << QStringLiteral("delete ") + id.toString(QUuid::WithoutBraces);
        if (gate) {
            const bool waited = co_await gate->sleep(std::chrono::seconds(1), cancellation);
            Q_UNUSED(waited);
        }
    }
    QString memberUserId() const override { return member; }
};

// Answers each dialog with the next scripted choice (nothing: cancelled) and records its options.
class FakeFolderPicker final : public platform::FolderPicker
{
public:
    QList<std::optional<QList<QUrl>>> answers;
    QList<Options> asked;
    std::optional<QList<QUrl>> chooseFolders(const Options &options) override
    {
        asked << options;
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};

class SettingsStoreFixture
{
public:
    SettingsStoreFixture()
        : defaults(std::make_unique<platform::UserDefaults>(defaultsPath()))
        , logger(folder.filePath(QStringLiteral("Kivora.log")), &logStore)
        , posted(&notifications, &platform::NotificationCenter::posted)
    { }

    ~SettingsStoreFixture()
    {
        store.reset();
        // A debounced file save still waits on the clock: let it write, and let the replaced
        // ones (a cancelled sleep ends from the event loop) end, so no coroutine is left behind.
        clock.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
    }

    QString defaultsPath() const { return folder.filePath(QStringLiteral("defaults.json")); }

    SettingsStoreHooks hooks()
    {
        return {.userNotifications = &userNotifications,
                .statistics = &statistics,
                .watchlist = &watchlist,
                .plex = &plex,
                .settingsSync = &sync,
                .watchFolderChooser = &chooser,
                .loginItem = &loginItem,
                .watchlistServer = watchlistServer,
                .folderPicker = &picker,
                .volumeMounts = &mounts,
                .secrets = &secrets,
                .arrKeys = &arrKeys,
                .deviceState = &deviceState};
    }

    KivoSettingsStore &start()
    {
        store =
            std::make_unique<KivoSettingsStore>(*defaults, notifications, clock, logger, hooks());
        return *store;
    }

    KivoSettingsStore &restart()
    {
        store.reset();
        defaults->sync();
        defaults = std::make_unique<platform::UserDefaults>(defaultsPath());
        return start();
    }

    // How often the change notification was posted since the last call.
    int takeChangeNotifications()
    {
        int count = 0;
        for (const QList<QVariant> &arguments : std::as_const(posted))
            count += arguments.at(0).toString() == KivoSettingsStore::didChangeNotification();
        posted.clear();
        return count;
    }

    // The log lines that contain `text`.
    QStringList logLines(const QString &text)
    {
        logger.flush();
        return logStore.entries().filter(text);
    }

    QByteArray data(const QString &key) const { return defaults->dataValue(key).value_or(""); }

    // The watch-folder bookmarks as stored.
    QList<QByteArray> storedWatchBookmarks() const
    {
        return json::decode<QList<QByteArray>>(data(QStringLiteral("watcherFolderBookmarks")));
    }

    TempFolder folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    platform::NotificationCenter notifications;
    platform::ManualClock clock;
    LogStore logStore;
    AppLogger logger;
    platform::RecordingUserNotificationCenter userNotifications;
    FakeStatistics statistics;
    FakeWatchlist watchlist;
    FakePlex plex;
    FakeSettingsSync sync;
    FakeWatchFolderChooser chooser;
    FakeLoginItem loginItem;
    FakeWatchlistServer fakeWatchlistServer;
    // What the store syncs the request list with; tests may point it elsewhere before start().
    WatchlistServerSync *watchlistServer = &fakeWatchlistServer;
    FakeFolderPicker picker;
    // Tests announce a mounted volume with `emit mounts.volumeMounted()`.
    platform::VolumeMounts mounts;
    platform::MemorySecretStore secrets;
    FakeArrKeys arrKeys;
    FakeDeviceState deviceState;
    QSignalSpy posted;
    std::unique_ptr<KivoSettingsStore> store;
};

} // namespace kivora::test
