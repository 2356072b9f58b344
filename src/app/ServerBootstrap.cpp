#include "app/ServerBootstrap.h"

#include "backend/NetworkMonitor.h"
#include "core/AppLogger.h"
#include "platform/Clock.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

using namespace Qt::Literals::StringLiterals;

namespace kivora::app {

namespace {
constexpr std::chrono::milliseconds kPollInterval {250};
}

ServerBootstrap::ServerBootstrap(Steps steps, NetworkMonitor &network, platform::Clock &clock,
                                 AppLogger &logger, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
    , m_network(network)
    , m_clock(clock)
    , m_logger(logger)
{ }

bool ServerBootstrap::networkIsReady() const
{
    return m_network.hasReceivedInitialStatus() && m_network.isConnected();
}

QCoro::Task<> ServerBootstrap::waitForNetwork(std::chrono::milliseconds timeout)
{
    const QPointer<ServerBootstrap> self(this);
    platform::Clock &clock = m_clock;
    const auto deadline = clock.monotonicNow() + timeout;
    while (!networkIsReady() && clock.monotonicNow() < deadline) {
        co_await clock.sleep(kPollInterval);
        if (!self)
            co_return;
    }
    if (networkIsReady())
        co_return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    m_logger.info(u"Network still unavailable after %1s wait — deferring server bootstrap until "
                  "connectivity is restored"_s.arg(seconds));
}

QCoro::Task<> ServerBootstrap::run()
{
    const QPointer<ServerBootstrap> self(this);
    if (m_steps.trimDiskCache) {
        // Not waited for: the trim only frees disk space.
        const QFuture<void> trim = QtConcurrent::run(m_steps.trimDiskCache);
        Q_UNUSED(trim);
    }

    if (networkIsReady()) {
        const HealthCheck health = co_await m_steps.checkHealth();
        if (!self)
            co_return;
        if (health.kind == HealthCheck::Kind::ok)
            m_logger.info(u"Server health check: OK"_s);
        else
            m_logger.warning(u"Server health check: FAILED — server may be unavailable"_s);
    }

    if (networkIsReady()) {
        co_await runNetworkSteps();
        co_return;
    }
    m_logger.info(u"Network unavailable at startup — deferring server bootstrap"_s);
    if (networkIsReady()) {
        startDeferred();
        co_return;
    }
    m_network.whenConnected([self] {
        if (self)
            self->startDeferred();
    });
}

// Always from a task of its own, never inside the monitor's callback or the caller's await.
void ServerBootstrap::startDeferred()
{
    QTimer::singleShot(0, this, [this] { runDeferred(); });
}

QCoro::Task<> ServerBootstrap::runDeferred()
{
    m_logger.info(u"Network restored — running deferred server bootstrap"_s);
    co_await runNetworkSteps();
}

QCoro::Task<> ServerBootstrap::runNetworkSteps()
{
    const QPointer<ServerBootstrap> self(this);
    int removed = 0;
    if (m_steps.cloudUpkeep)
        removed = co_await m_steps.cloudUpkeep();
    if (!self || removed < 1)
        co_return;
    m_logger.info(u"Bootstrap removed %1 duplicate records"_s.arg(removed));
}

std::unique_ptr<TMDB::TMDBClient> ServerBootstrap::makeTMDBClient()
{
    return TMDB::TMDBClient::makeDefault();
}

} // namespace kivora::app
