#pragma once

#include "core/settings/SettingsStoreHooks.h"
#include "platform/CancellationToken.h"

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kivora {

class ApiKeyCache;
class AppRenamerEngine;
class ArrKeyRemover;
class OpenAIClient;
class ProwlarrAppLinker;
class RenamerCoordinator;
class WatcherService;
namespace TMDB {
class TMDBClient;
}
namespace platform {
class Clock;
class SecretStore;
class UserNotificationCenter;
} // namespace platform

namespace app {

class ArrConnectionWatch;
class PollingControl;
class RenameRoad;
class ServerBootstrap;
class StartupChecks;

// The composition root: builds the rename chain (TMDB client, AI client, engine, rename
// processing, renamer coordinator, download-folder watcher) and starts the application's
// background work in a fixed order. A test host gets the chain and one notice; a
// copy that steps aside for a running one gets the chain and one warning; only a normal start
// runs the start sequence. Made once, on the main thread, by main(); lives until the process ends.
class AppServices : public QObject
{
    Q_OBJECT

public:
    // One step of the start sequence. A step whose service does not exist yet has no `run`.
    struct Step
    {
        QString name;
        std::function<QCoro::Task<>()> run;
    };

    struct Options
    {
        // Whether another copy runs that this one must step aside for.
        std::function<bool()> anotherCopyIsRunning;
        // The status polling the Arr connection watch starts and stops; none yet.
        PollingControl *polling = nullptr;
        // The clock the AI client and the rename road sleep and date on; none: the system clock.
        platform::Clock *clock = nullptr;
    };

    // Builds everything and returns at once; the work it starts runs from the event loop.
    AppServices();
    explicit AppServices(Options options, QObject *parent = nullptr);
    ~AppServices() override;

    [[nodiscard]] TMDB::TMDBClient &tmdb() const { return *m_tmdb; }
    [[nodiscard]] AppRenamerEngine &engine() const { return *m_engine; }
    [[nodiscard]] RenameRoad &renameRoad() const { return *m_renameRoad; }
    [[nodiscard]] RenamerCoordinator &coordinator() const;
    [[nodiscard]] WatcherService &watcherService() const;

    // The start sequence, in order.
    [[nodiscard]] QList<Step> startSequence();

    // What the settings store reaches through this chain: the desktop's notices, the statistics,
    // the secret store the rename road reads keys from, and the Arr key removal of a reset. The
    // caller adds the desktop's own (folder dialog, watch-folder chooser) and hands them to
    // KivoSettingsStore::setHooks, and takes them back before the chain goes.
    [[nodiscard]] SettingsStoreHooks settingsHooks() const;

    // "Test host detected — ...": the one line a test host writes.
    static QString testHostNotice(bool preferencesIsolated);

private:
    platform::Clock &clock() const;
    QCoro::Task<> runStartSequence();
    void watchForOtherCopies();

    Options m_options;
    platform::CancellationSource m_stopWatchingCopies;
    std::unique_ptr<platform::SecretStore> m_secrets;
    std::unique_ptr<ApiKeyCache> m_keys;
    std::unique_ptr<ArrKeyRemover> m_arrKeyRemover;
    std::unique_ptr<TMDB::TMDBClient> m_tmdb;
    std::unique_ptr<OpenAIClient> m_openAI;
    std::unique_ptr<AppRenamerEngine> m_engine;
    std::unique_ptr<platform::UserNotificationCenter> m_userNotifications;
    std::unique_ptr<RenameRoad> m_renameRoad;
    std::unique_ptr<ProwlarrAppLinker> m_prowlarrLinker;
    std::unique_ptr<ServerBootstrap> m_bootstrap;
    std::unique_ptr<StartupChecks> m_startupChecks;
    std::unique_ptr<ArrConnectionWatch> m_arrConnectionWatch;
};

} // namespace app
} // namespace kivora
