#pragma once

#include "backend/ProxyClient.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kivora {

class AppLogger;
class NetworkMonitor;
namespace TMDB {
class TMDBClient;
}
namespace platform {
class Clock;
}

namespace app {

// The start-up work that needs the backend: a short wait for the network, a health check, and the
// upkeep of the synced data, put off until the connection is back when the machine starts
// offline. Lives on the main thread.
class ServerBootstrap : public QObject
{
    Q_OBJECT

public:
    struct Steps
    {
        // The backend's health.
        std::function<QCoro::Task<HealthCheck>()> checkHealth;
        // The start-up upkeep of the synced data; answers how many duplicate records it removed.
        std::function<QCoro::Task<int>()> cloudUpkeep;
        // Trims the TMDB detail cache on disk; run off the main thread, not waited for.
        std::function<void()> trimDiskCache;
    };

    // `network`, `clock` and `logger` must outlive the bootstrap.
    ServerBootstrap(Steps steps, NetworkMonitor &network, platform::Clock &clock, AppLogger &logger,
                    QObject *parent = nullptr);

    // Returns once the network is ready or `timeout` has passed, logging the latter.
    QCoro::Task<> waitForNetwork(std::chrono::milliseconds timeout);
    // Trims the disk cache, checks the backend when the network is ready and runs the network
    // steps, now or, when offline, from a task of their own once the connection is back.
    QCoro::Task<> run();
    QCoro::Task<> runDeferred();
    QCoro::Task<> runNetworkSteps();

    // The TMDB client of the rename chain: the backend's address, the application's version.
    static std::unique_ptr<TMDB::TMDBClient> makeTMDBClient();

private:
    [[nodiscard]] bool networkIsReady() const;
    void startDeferred();

    Steps m_steps;
    NetworkMonitor &m_network;
    platform::Clock &m_clock;
    AppLogger &m_logger;
};

} // namespace app
} // namespace kivora
