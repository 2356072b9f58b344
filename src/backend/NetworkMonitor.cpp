#include "backend/NetworkMonitor.h"

#include "core/AppLogger.h"
#include "platform/Http.h"

#include <QCoreApplication>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QString ConnectivityResult::title() const
{
    switch (kind) {
    case Kind::connected:
        return u"Connected"_s;
    case Kind::noInternet:
        return u"No Internet Connection"_s;
    case Kind::serverUnreachable:
        return u"Server Unavailable"_s;
    }
    return {};
}

QString ConnectivityResult::message() const
{
    switch (kind) {
    case Kind::connected:
        return u"Connected to the internet and server."_s;
    case Kind::noInternet:
        return u"No internet connection detected. Please check your network settings and try "
               u"again."_s;
    case Kind::serverUnreachable:
        return u"The server is currently unreachable. This could be due to maintenance or a "
               u"temporary outage. Please try again later."_s;
    }
    return {};
}

NetworkMonitor &NetworkMonitor::shared()
{
    // Parented to the application so it goes (and stops listening) before Qt's own objects do.
    static NetworkMonitor *monitor = [] {
        auto *made = new NetworkMonitor(std::make_unique<platform::SystemNetworkPathSource>());
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *monitor;
}

NetworkMonitor::NetworkMonitor(std::unique_ptr<platform::NetworkPathSource> source,
                               std::chrono::milliseconds reachabilityTimeout, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_reachabilityTimeout(reachabilityTimeout)
{
    // Queued: a report is taken in from the event loop, never from inside whatever code made the
    // source emit, so the work it lets go never runs in the middle of someone else's call.
    connect(m_source.get(), &platform::NetworkPathSource::pathUpdated, this,
            &NetworkMonitor::handlePathUpdate, Qt::QueuedConnection);
    m_source->start();
}

NetworkMonitor::~NetworkMonitor() = default;

void NetworkMonitor::handlePathUpdate(const platform::NetworkPath &path)
{
    const bool wasConnected = isConfirmedConnected();

    if (m_isConnected != path.satisfied) {
        m_isConnected = path.satisfied;
        emit isConnectedChanged(m_isConnected);
    }
    if (m_isExpensive != path.expensive) {
        m_isExpensive = path.expensive;
        emit isExpensiveChanged(m_isExpensive);
    }
    if (!m_hasReceivedInitialStatus) {
        m_hasReceivedInitialStatus = true;
        emit hasReceivedInitialStatusChanged(true);
    }

    if (wasConnected || !m_isConnected || m_onConnectedCallbacks.empty())
        return;
    // Taken first: work that queues more work (or asks again) while the list runs finds the
    // machine connected and runs at once.
    const std::vector<std::function<void()>> pending = std::exchange(m_onConnectedCallbacks, {});
    for (const auto &work : pending) {
        try {
            work();
        } catch (const std::exception &error) {
            AppLogger::shared().error(u"Work queued for the network connection failed: %1"_s.arg(
                QString::fromUtf8(error.what())));
        }
    }
}

void NetworkMonitor::whenConnected(std::function<void()> work)
{
    if (!work)
        return;
    if (isConfirmedConnected()) {
        work();
        return;
    }
    m_onConnectedCallbacks.push_back(std::move(work));
}

QCoro::Task<bool> NetworkMonitor::isServerReachable(QUrl url) const
{
    if (!m_isConnected)
        co_return false;

    platform::HttpRequest request;
    request.method = "HEAD";
    request.url = url;
    // A bound on the whole check, redirects included, not only on a quiet spell.
    request.totalTimeout = m_reachabilityTimeout;
    try {
        const platform::HttpResponse response = co_await platform::Http::send(request);
        co_return response.status >= 200 && response.status <= 499;
    } catch (const platform::HttpError &error) {
        const QString host = url.host().isEmpty() ? u"unknown"_s : url.host();
        AppLogger::shared().warning(
            u"Server reachability check failed for %1: %2"_s.arg(host, error.message()));
    }
    co_return false;
}

QCoro::Task<ConnectivityResult> NetworkMonitor::checkConnectivity(QUrl url) const
{
    if (!m_isConnected)
        co_return ConnectivityResult {ConnectivityResult::Kind::noInternet};
    const bool reachable = co_await isServerReachable(std::move(url));
    co_return ConnectivityResult {reachable ? ConnectivityResult::Kind::connected
                                            : ConnectivityResult::Kind::serverUnreachable};
}

} // namespace kivora
