#include "app/AppServices.h"

#include "app/ArrConnectionWatch.h"
#include "app/RenameRoad.h"
#include "app/SecondInstanceWatch.h"
#include "app/ServerBootstrap.h"
#include "app/StartupChecks.h"
#include "arr/ApiKeyCache.h"
#include "arr/ArrKeyRemover.h"
#include "arr/ProwlarrAppLinker.h"
#include "arr/SonarrService.h"
#include "backend/ActiveMediaServerClient.h"
#include "backend/ActiveMediaServerStore.h"
#include "backend/AnalyticsManager.h"
#include "backend/AuthTokenManager.h"
#include "backend/ClientIDManager.h"
#include "backend/NetworkMonitor.h"
#include "backend/OpenAIClient.h"
#include "backend/ProxyClient.h"
#include "backend/ProxyConfiguration.h"
#include "backend/ServerRetry.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "platform/FileMoves.h"
#include "platform/FreedesktopNotificationCenter.h"
#include "platform/KeychainSecretStore.h"
#include "platform/MemorySecretStore.h"
#include "platform/Random.h"
#include "platform/TestHost.h"
#include "platform/TestHostDefaults.h"
#include "platform/TestHostNetwork.h"
#include "platform/UserDefaults.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/history/StatisticsStore.h"
#include "tmdb/TMDBClient.h"
#include "tmdb/TMDBDetailCache.h"
#include "tmdb/TMDBGenreStore.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::Literals::StringLiterals;

namespace kivora::app {

namespace {

constexpr std::chrono::seconds kNetworkWait {15};

QString applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? u"1.0"_s : version;
}

QCoro::Task<HealthCheck> checkBackendHealth()
{
    const ProxyClient client;
    const HealthCheck health = co_await client.checkHealth();
    co_return health;
}

QCoro::Task<> probeSonarr(platform::SecretStore *secrets, ApiKeyCache *keys,
                          SonarrConnection connection)
{
    SonarrService sonarr(*secrets, *keys);
    const QList<RootFolder> folders =
        co_await sonarr.rootFolders(connection.serverURL, connection.id);
    Q_UNUSED(folders);
}

QCoro::Task<> applyAnimeTags(platform::SecretStore *secrets, ApiKeyCache *keys, QString preference,
                             SonarrConnection connection)
{
    SonarrService sonarr(*secrets, *keys);
    co_await sonarr.applyAnimePreferenceTags(preference, connection);
}

} // namespace

AppServices::AppServices()
    : AppServices(Options {.anotherCopyIsRunning = &SecondInstanceWatch::anotherCopyIsRunning})
{ }

AppServices::AppServices(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    AppLogger &logger = AppLogger::shared();

    // The environment first, so nothing below reaches the user's data from a test host. Each
    // step does its work once, whoever calls it first.
    platform::TestHostNetwork::install(ProxyConfiguration::baseURL().host());
    const bool preferencesIsolated = platform::installTestHostDefaultsIsolation();

    if (platform::isTestHost())
        m_secrets = std::make_unique<platform::MemorySecretStore>();
    else
        m_secrets = std::make_unique<platform::KeychainSecretStore>();
    m_keys = std::make_unique<ApiKeyCache>(ApiKeyCache::secretStoreReader(*m_secrets));
    m_arrKeyRemover = std::make_unique<ArrKeyRemover>(*m_secrets, *m_keys);

    // The rename chain: one TMDB client for the process.
    m_tmdb = ServerBootstrap::makeTMDBClient();
    platform::Clock &clock = m_options.clock ? *m_options.clock : platform::Clock::system();
    m_openAI = std::make_unique<OpenAIClient>(
        ProxyConfiguration::baseURL(), ClientIDManager::shared().userID(), applicationVersion(),
        OpenAIClient::Dependencies {AuthTokenManager::shared(), ServerRetry::shared(),
                                    [] { return AnalyticsManager::shared().isEnabled(); }, clock,
                                    platform::Random::shared()});
    KivoSettingsStore &settings = KivoSettingsStore::shared();
    m_engine = std::make_unique<AppRenamerEngine>(*m_tmdb, *m_openAI, *m_secrets, *m_keys, settings,
                                                  clock);

    // The copy check comes before the watcher, which must never start watching in a copy that
    // steps aside.
    bool standsDown = false;
    if (!platform::isTestHost()) {
        watchForOtherCopies();
        standsDown = m_options.anotherCopyIsRunning && m_options.anotherCopyIsRunning();
    }
    m_userNotifications = std::make_unique<platform::FreedesktopNotificationCenter>();
    m_renameRoad = std::make_unique<RenameRoad>(
        RenameRoad::Context {.engine = *m_engine,
                             .tmdb = *m_tmdb,
                             .ai = *m_openAI,
                             .settings = settings,
                             .defaults = platform::UserDefaults::standard(),
                             .userNotifications = *m_userNotifications,
                             .clock = clock,
                             .logger = logger,
                             .standsDown = [standsDown] {
                                 return standsDown;
                             }});

    if (platform::isTestHost()) {
        logger.info(testHostNotice(preferencesIsolated));
        return;
    }
    if (standsDown) {
        logger.warning(SecondInstanceWatch::refusalText(QCoreApplication::applicationFilePath()));
        return;
    }

    m_prowlarrLinker = std::make_unique<ProwlarrAppLinker>(settings, *m_secrets, *m_keys);
    m_bootstrap = std::make_unique<ServerBootstrap>(
        ServerBootstrap::Steps {.checkHealth = &checkBackendHealth,
                                // The synced data's upkeep has no service yet: nothing to remove.
                                .cloudUpkeep = []() -> QCoro::Task<int> { co_return 0; },
                                .trimDiskCache =
                                    [directory = TMDB::TMDBDetailCache::shared().directory()] {
                                        TMDB::TMDBDetailCache::trimDiskCache(
                                            directory, QDateTime::currentDateTimeUtc());
                                    }},
        NetworkMonitor::shared(), platform::Clock::system(), logger);
    platform::SecretStore *secrets = m_secrets.get();
    ApiKeyCache *keys = m_keys.get();
    m_startupChecks = std::make_unique<StartupChecks>(
        StartupChecks::Sources {
            .backendBaseUrl = [] { return ProxyConfiguration::baseURL(); },
            .sonarrConnection = [] { return KivoSettingsStore::shared().realSonarrConnection(); },
            // Status polling, whose start-up reachability checks the pass waits for, does not
            // exist yet: there is nothing to wait for.
            .startupReachabilityChecksCompleted = [] { return true; },
            .probeSonarr =
                [secrets, keys](SonarrConnection connection) {
                    return probeSonarr(secrets, keys, std::move(connection));
                },
            .applyAnimePreferenceTags =
                [secrets, keys](QString preference, SonarrConnection connection) {
                    return applyAnimeTags(secrets, keys, std::move(preference),
                                          std::move(connection));
                },
            // The synced device state that records the preference has no service yet.
            .deviceState = nullptr},
        NetworkMonitor::shared(), platform::Clock::system(), logger);
    if (m_options.polling) {
        m_arrConnectionWatch =
            std::make_unique<ArrConnectionWatch>(settings, *m_options.polling, [] {
                return platform::UserDefaults::standard()
                    .boolValue(u"hasCompletedOnboarding"_s)
                    .value_or(false);
            });
    }

    QTimer::singleShot(0, this, [this] { runStartSequence(); });
}

AppServices::~AppServices()
{
    m_stopWatchingCopies.cancel();
}

SettingsStoreHooks AppServices::settingsHooks() const
{
    SettingsStoreHooks hooks;
    hooks.userNotifications = m_userNotifications.get();
    hooks.statistics = &StatisticsStore::shared();
    hooks.secrets = m_secrets.get();
    hooks.arrKeys = m_arrKeyRemover.get();
    return hooks;
}

platform::Clock &AppServices::clock() const
{
    return m_options.clock ? *m_options.clock : platform::Clock::system();
}

RenamerCoordinator &AppServices::coordinator() const
{
    return m_renameRoad->coordinator();
}

WatcherService &AppServices::watcherService() const
{
    return m_renameRoad->watcher();
}

void AppServices::watchForOtherCopies()
{
    SecondInstanceWatch::watchForOtherCopies(&SecondInstanceWatch::otherInstances,
                                             &platform::Clock::system(), &AppLogger::shared(),
                                             m_stopWatchingCopies.token());
}

QString AppServices::testHostNotice(bool preferencesIsolated)
{
    return u"Test host detected — polling, the folder watcher and the startup sync are disabled; "
           "network is refused separately; %1; iCloud settings sync refuses"_s.arg(
               preferencesIsolated ? u"preferences go to the Kivora.TestHost suite"_s
                                   : u"preferences are NOT isolated"_s);
}

QList<AppServices::Step> AppServices::startSequence()
{
    ServerBootstrap *bootstrap = m_bootstrap.get();
    StartupChecks *checks = m_startupChecks.get();
    ProwlarrAppLinker *linker = m_prowlarrLinker.get();
    ArrConnectionWatch *watch = m_arrConnectionWatch.get();
    const auto now = [](std::function<void()> work) {
        return [work = std::move(work)]() -> QCoro::Task<> {
            work();
            co_return;
        };
    };

    QList<Step> steps;
    steps.append({u"server bootstrap"_s, [bootstrap]() -> QCoro::Task<> {
                      // The wait ends early when the program ends, taking the bootstrap along.
                      const QPointer<ServerBootstrap> alive(bootstrap);
                      co_await bootstrap->waitForNetwork(kNetworkWait);
                      if (!alive)
                          co_return;
                      co_await bootstrap->run();
                  }});
    steps.append({u"household snapshot"_s, {}});
    steps.append({u"genre list"_s, []() -> QCoro::Task<> {
                      co_await TMDB::TMDBGenreStore::shared().loadIfNeeded();
                  }});
    steps.append({u"watch progress sync"_s, {}});
    steps.append({u"active media server"_s, []() -> QCoro::Task<> {
                      // The store logs a failure and keeps its cached value.
                      const ActiveMediaServerClient client;
                      const auto refresh =
                          co_await ActiveMediaServerStore::shared().refreshFromServer(client,
                                                                                      u"launch"_s);
                      Q_UNUSED(refresh);
                  }});
    steps.append({u"media server lifecycle"_s, {}});
    steps.append({u"Prowlarr application linker"_s, now([linker] { linker->start(); })});
    steps.append(
        {u"status polling at launch"_s,
         watch ? now([watch] { watch->startAtLaunch(); }) : std::function<QCoro::Task<>()> {}});
    steps.append({u"Plex watch history"_s, {}});
    steps.append({u"Arr connection watch"_s,
                  watch ? now([watch] { watch->watch(); }) : std::function<QCoro::Task<>()> {}});
    steps.append({u"TMDB health check"_s, [checks]() -> QCoro::Task<> {
                      co_await checks->checkTMDBHealth();
                  }});
    steps.append({u"anime tagging"_s, [checks]() -> QCoro::Task<> {
                      co_await checks->runAnimeTagging();
                  }});
    steps.append({u"daily highlight"_s, {}});
    steps.append({u"tester diagnostics"_s, {}});
    // A move cut short by a crash leaves its working file beside the destination; after a day it
    // is surely no live move's, and it may be a user's only copy, so it goes to the Trash.
    steps.append({u"working-file sweep"_s,
                  [folders = KivoSettingsStore::shared().knownLibraryFolders(),
                   now = clock().now()]() -> QCoro::Task<> {
                      QFuture<int> sweeping = QtConcurrent::run([folders, now] {
                          int swept = 0;
                          for (const QString &folder : folders)
                              swept += platform::sweepLeftoverTemporaries(folder, now);
                          return swept;
                      });
                      const int swept = co_await sweeping;
                      if (swept > 0)
                          AppLogger::shared().info(
                              u"Moved %1 leftover working file(s) to the Trash"_s.arg(swept));
                  }});
    return steps;
}

QCoro::Task<> AppServices::runStartSequence()
{
    const QPointer<AppServices> self(this);
    const QList<Step> steps = startSequence();
    for (const Step &step : steps) {
        if (!step.run)
            continue;
        co_await step.run();
        if (!self)
            co_return;
    }
}

} // namespace kivora::app
