#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace kivora {

class AppLogger;
class AppRenamerEngine;
class DedupCache;
class KivoSettingsStore;
class OpenAIClientProtocol;
class RenameProcessingService;
class RenamerCoordinator;
class WatcherService;
namespace TMDB {
class TMDBClient;
}
namespace platform {
class Clock;
class UserDefaults;
class UserNotificationCenter;
} // namespace platform

namespace app {

// The rename road after the engine: the engine's later stages (request-list shortcut, AI
// classification, final processing and resolution, the AI call memo), the rename processing with
// the work after a rename, the renamer window's coordinator and the download-folder watcher.
// Services that do not exist yet are stood in for by "not connected" or "empty" objects, so each
// file still goes the whole way. Made by AppServices on the main thread; lives as long as it.
class RenameRoad final : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        AppRenamerEngine &engine;
        TMDB::TMDBClient &tmdb;
        OpenAIClientProtocol &ai;
        KivoSettingsStore &settings;
        platform::UserDefaults &defaults;
        platform::UserNotificationCenter &userNotifications;
        platform::Clock &clock;
        AppLogger &logger;
        // True in a copy of the program that leaves the work to another copy already running.
        std::function<bool()> standsDown;
    };

    // Everything in `context` must outlive the road. Sets the engine's stages.
    explicit RenameRoad(const Context &context, QObject *parent = nullptr);
    ~RenameRoad() override;

    RenameProcessingService &processing() const;
    RenamerCoordinator &coordinator() const;
    WatcherService &watcher() const;
    DedupCache &dedup() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace app
} // namespace kivora
