#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace kivora {

class KivoSettingsStore;

namespace app {

// What the connection watch starts and stops: the status polling of the Arr services.
class PollingControl
{
public:
    virtual ~PollingControl() = default;
    // Does nothing while polling runs already.
    virtual void startPolling() = 0;
    virtual void stopPolling() = 0;
    [[nodiscard]] virtual bool isPolling() const = 0;
};

// Starts status polling at launch when onboarding is done and an Arr service is set up, then
// follows the connections: adding the first one starts polling, removing the last one stops it.
// Editing a connection while another exists changes nothing. Before onboarding is done nothing
// is started or stopped. Lives on the main thread.
class ArrConnectionWatch : public QObject
{
    Q_OBJECT

public:
    // `settings` and `polling` must outlive the watch.
    ArrConnectionWatch(KivoSettingsStore &settings, PollingControl &polling,
                       std::function<bool()> hasCompletedOnboarding, QObject *parent = nullptr);

    // The launch step: starts polling when onboarding is done and any connection exists.
    void startAtLaunch();
    // Follows the connections from now on; the state at this moment is taken as handled.
    void watch();

private:
    [[nodiscard]] bool anyConnection() const;
    void connectionsChanged();
    void deliver(bool anyPresent);

    KivoSettingsStore &m_settings;
    PollingControl &m_polling;
    std::function<bool()> m_hasCompletedOnboarding;
    std::optional<bool> m_last;
    bool m_watching = false;
};

} // namespace app
} // namespace kivora
