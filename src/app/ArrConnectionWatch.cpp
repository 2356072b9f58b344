#include "app/ArrConnectionWatch.h"

#include "core/settings/KivoSettingsStore.h"

#include <QMetaObject>
#include <QPointer>

namespace kivora::app {

ArrConnectionWatch::ArrConnectionWatch(KivoSettingsStore &settings, PollingControl &polling,
                                       std::function<bool()> hasCompletedOnboarding,
                                       QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_polling(polling)
    , m_hasCompletedOnboarding(std::move(hasCompletedOnboarding))
{ }

bool ArrConnectionWatch::anyConnection() const
{
    return m_settings.radarrConnection() || m_settings.sonarrConnection()
        || m_settings.prowlarrConnection();
}

void ArrConnectionWatch::startAtLaunch()
{
    // A connection counts when it is stored, whether or not it last answered.
    if (m_hasCompletedOnboarding() && anyConnection())
        m_polling.startPolling();
}

void ArrConnectionWatch::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    m_last = anyConnection();
    for (const auto changed :
         {&KivoSettingsStore::radarrConnectionChanged, &KivoSettingsStore::sonarrConnectionChanged,
          &KivoSettingsStore::prowlarrConnectionChanged})
        connect(&m_settings, changed, this, &ArrConnectionWatch::connectionsChanged);
}

void ArrConnectionWatch::connectionsChanged()
{
    const bool anyPresent = anyConnection();
    if (m_last == anyPresent)
        return;
    m_last = anyPresent;
    // Delivered from the event loop, after the change that caused it has been made whole.
    const QPointer<ArrConnectionWatch> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, anyPresent] {
            if (self)
                self->deliver(anyPresent);
        },
        Qt::QueuedConnection);
}

void ArrConnectionWatch::deliver(bool anyPresent)
{
    if (!m_hasCompletedOnboarding())
        return;
    if (anyPresent)
        m_polling.startPolling();
    else if (m_polling.isPolling())
        m_polling.stopPolling();
}

} // namespace kivora::app
