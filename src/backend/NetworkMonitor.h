#pragma once

#include "platform/NetworkPathSource.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kivora {

// The outcome of NetworkMonitor::checkConnectivity(), with the texts shown for it.
struct ConnectivityResult
{
    enum class Kind { connected, noInternet, serverUnreachable };
    Kind kind = Kind::connected;

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] bool isProblem() const { return kind != Kind::connected; }

    bool operator==(const ConnectivityResult &) const = default;
};

// Whether the machine has a usable network path, published for views; work queued until the
// connection comes back; and a check whether a given server answers at all.
//
// isConnected() is true until a report says otherwise, so requests made before the first report
// go ahead; hasReceivedInitialStatus() tells that case apart. Lives on the main thread.
class NetworkMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool hasReceivedInitialStatus READ hasReceivedInitialStatus NOTIFY
                   hasReceivedInitialStatusChanged)
    Q_PROPERTY(bool isExpensive READ isExpensive NOTIFY isExpensiveChanged)

public:
    static constexpr std::chrono::milliseconds defaultReachabilityTimeout {5000};

    // The process-wide monitor on the system's network information, made on first use.
    static NetworkMonitor &shared();

    // Starts `source` and follows its reports. `reachabilityTimeout` bounds isServerReachable().
    explicit NetworkMonitor(
        std::unique_ptr<platform::NetworkPathSource> source,
        std::chrono::milliseconds reachabilityTimeout = defaultReachabilityTimeout,
        QObject *parent = nullptr);
    ~NetworkMonitor() override;

    [[nodiscard]] bool isConnected() const { return m_isConnected; }
    [[nodiscard]] bool hasReceivedInitialStatus() const { return m_hasReceivedInitialStatus; }
    [[nodiscard]] bool isExpensive() const { return m_isExpensive; }
    // A report has arrived and it said connected.
    [[nodiscard]] bool isConfirmedConnected() const
    {
        return m_hasReceivedInitialStatus && m_isConnected;
    }

    // Runs `work` now when the connection is confirmed, otherwise at the next report that finds
    // the machine connected (the first report included). Queued work runs once, in queue order,
    // on the main thread, and is never dropped; it must not throw.
    void whenConnected(std::function<void()> work);

    // Whether `url` answers a HEAD request with a status from 200 to 499. False at once while
    // offline; a failed request is logged and counts as unreachable. Never throws.
    QCoro::Task<bool> isServerReachable(QUrl url) const;
    // noInternet while offline (nothing is sent), else connected or serverUnreachable.
    QCoro::Task<ConnectivityResult> checkConnectivity(QUrl url) const;

signals:
    void isConnectedChanged(bool isConnected);
    void hasReceivedInitialStatusChanged(bool hasReceivedInitialStatus);
    void isExpensiveChanged(bool isExpensive);

private:
    void handlePathUpdate(const platform::NetworkPath &path);

    bool m_isConnected = true;
    bool m_hasReceivedInitialStatus = false;
    bool m_isExpensive = false;
    std::vector<std::function<void()>> m_onConnectedCallbacks;
    std::unique_ptr<platform::NetworkPathSource> m_source;
    std::chrono::milliseconds m_reachabilityTimeout;
};

} // namespace kivora
