#pragma once

#include <QObject>

namespace kivora::platform {

// One report of the machine's network path.
struct NetworkPath
{
    bool satisfied = false; // a usable network path exists
    bool expensive = false; // metered, such as a mobile link or a phone's hotspot

    bool operator==(const NetworkPath &) const = default;
};

// Where NetworkMonitor learns of network path changes. A source reports once soon after start()
// and again on every change; reports are delivered on the thread the source lives on.
class NetworkPathSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;

signals:
    void pathUpdated(const kivora::platform::NetworkPath &path);
};

// The system's view through QNetworkInformation. When no network-information backend loads (no
// NetworkManager, as in CI and many containers) it sends one report of a usable path at start and
// nothing after: otherwise work queued for "when connected" would wait forever.
class SystemNetworkPathSource final : public NetworkPathSource
{
    Q_OBJECT

public:
    using NetworkPathSource::NetworkPathSource;

    void start() override;

private:
    void reportCurrent();
    bool m_started = false;
};

// A source for tests: reports exactly what the test tells it to, when it tells it.
class ManualNetworkPathSource final : public NetworkPathSource
{
    Q_OBJECT

public:
    using NetworkPathSource::NetworkPathSource;

    void start() override { }
    void report(const NetworkPath &path) { emit pathUpdated(path); }
};

} // namespace kivora::platform
