#include "platform/NetworkPathSource.h"

#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QTimer>

namespace kivora::platform {

namespace {

Q_LOGGING_CATEGORY(lcNetwork, "kivora.platform.network")

// Only "no connection at all" counts as unusable: a backend that cannot tell (Unknown) must not
// stop every request, and a link to the local network alone may still reach a backend there.
bool isUsable(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

void SystemNetworkPathSource::start()
{
    if (m_started)
        return;
    m_started = true;

    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcNetwork)
            << "No network information backend available — assuming the network is up";
        // Queued, as a real first report would be: a caller that queues work right after start()
        // sees it run on this report.
        QTimer::singleShot(0, this, [this] { emit pathUpdated({.satisfied = true}); });
        return;
    }

    QNetworkInformation *information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            &SystemNetworkPathSource::reportCurrent);
    connect(information, &QNetworkInformation::isMeteredChanged, this,
            &SystemNetworkPathSource::reportCurrent);
    QTimer::singleShot(0, this, &SystemNetworkPathSource::reportCurrent);
}

void SystemNetworkPathSource::reportCurrent()
{
    const QNetworkInformation *information = QNetworkInformation::instance();
    if (!information)
        return;
    emit pathUpdated({.satisfied = isUsable(information->reachability()),
                      .expensive = information->isMetered()});
}

} // namespace kivora::platform
