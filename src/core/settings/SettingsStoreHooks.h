#pragma once

// What the settings store needs of services that live in higher libraries. Each service
// implements its interface and the application hands it to the store
// (`KivoSettingsStore::setHooks`); until then the store does without it. Every call is made on
// the main thread.

#include <QUuid>

namespace kivora {

class WatchlistServerSync;

namespace platform {
class FolderPicker;
class LoginItem;
class SecretStore;
class UserNotificationCenter;
class VolumeMounts;
} // namespace platform

// The rename statistics, which show sample figures while demo mode is on.
class SettingsStatisticsHook
{
public:
    virtual ~SettingsStatisticsHook() = default;
    // Files the user really renamed so far (not the sample figures).
    virtual int realTotalFilesRenamed() const = 0;
    // Drops the sample statistics and history and shows the real ones again.
    virtual void exitDemoMode() = 0;
};

// The request list, which shows sample requests while demo mode is on.
class SettingsWatchlistHook
{
public:
    virtual ~SettingsWatchlistHook() = default;
    // Puts the user's own request list back in place of the sample one.
    virtual void exitDemoMode() = 0;
};

// The Plex service, which shows a sample connection while demo mode is on.
class SettingsPlexHook
{
public:
    virtual ~SettingsPlexHook() = default;
    // Whether the user's own Plex connection (not the sample one) is connected, the Plex feature
    // is on and Plex is the household's media server.
    virtual bool isRealConnectionActive() const = 0;
    // Ends the sample overlay and shows the user's own connection state again.
    virtual void endDemoOverlay() = 0;
    // Whether the connection state the views show now is connected.
    virtual bool isConnected() const = 0;
    // Ends the connection to the Plex server.
    virtual void disconnect() = 0;
    // Forgets the stored Plex sign-in.
    virtual void deleteStoredToken() = 0;
};

// The API keys of the Radarr, Sonarr and Prowlarr connections in the secret store.
class SettingsArrKeysHook
{
public:
    enum class Service { radarr, sonarr, prowlarr };

    virtual ~SettingsArrKeysHook() = default;
    // Deletes the key stored for the connection; a missing key is no error.
    virtual void deleteAPIKey(Service service, const QUuid &connectionID) = 0;
};

// The device state shared between the user's machines.
class SettingsDeviceStateHook
{
public:
    virtual ~SettingsDeviceStateHook() = default;
    // Forgets every key the user dismissed.
    virtual void clearDismissedKeys() = 0;
};

// The synchronisation of settings between the user's machines.
class SettingsSyncHook
{
public:
    virtual ~SettingsSyncHook() = default;
    virtual void start() = 0;
    // Sends every synced setting at once.
    virtual void pushAll() = 0;
    virtual void stop() = 0;
};

// The folder picker that lets the user choose watch folders.
class WatchFolderChooserHook
{
public:
    virtual ~WatchFolderChooserHook() = default;
    // Asks the user for watch folders and stores them; true when at least one was chosen.
    virtual bool chooseWatchFolders() = 0;
};

struct SettingsStoreHooks
{
    // The desktop's notices; without it the store only logs what it would have shown.
    platform::UserNotificationCenter *userNotifications = nullptr;
    SettingsStatisticsHook *statistics = nullptr;
    SettingsWatchlistHook *watchlist = nullptr;
    SettingsPlexHook *plex = nullptr;
    SettingsSyncHook *settingsSync = nullptr;
    WatchFolderChooserHook *watchFolderChooser = nullptr;
    // The desktop's start-at-login record; without it the store uses the user's XDG autostart
    // entry.
    platform::LoginItem *loginItem = nullptr;
    // The backend's copy of the request list; without it changes stay on this machine.
    WatchlistServerSync *watchlistServer = nullptr;
    // The folder dialog; without it every pick ends as if cancelled.
    platform::FolderPicker *folderPicker = nullptr;
    // Announces mounted volumes while folders are missing; without it the store watches the
    // mount table itself.
    platform::VolumeMounts *volumeMounts = nullptr;
    // Where the TMDB and AI keys are kept; without it the store uses the desktop's secret store.
    platform::SecretStore *secrets = nullptr;
    SettingsArrKeysHook *arrKeys = nullptr;
    SettingsDeviceStateHook *deviceState = nullptr;
};

} // namespace kivora
