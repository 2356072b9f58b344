#include "arr/ArrKeyRemover.h"

#include "arr/ArrServiceBase.h"

#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

ArrKeyRemover::ArrKeyRemover(platform::SecretStore &secrets, ApiKeyCache &keys)
    : m_secrets(secrets)
    , m_keys(keys)
{ }

void ArrKeyRemover::deleteAPIKey(Service service, const QUuid &connectionID)
{
    ArrServiceBase *owner = nullptr;
    switch (service) {
    case Service::radarr:
        owner =
            new ArrServiceBase(ArrServiceBase::radarrKeyService, u"Radarr"_s, m_secrets, m_keys);
        break;
    case Service::sonarr:
        owner =
            new ArrServiceBase(ArrServiceBase::sonarrKeyService, u"Sonarr"_s, m_secrets, m_keys);
        break;
    case Service::prowlarr:
        owner = new ArrServiceBase(ArrServiceBase::prowlarrKeyService, u"Prowlarr"_s, m_secrets,
                                   m_keys);
        break;
    }
    QCoro::connect(owner->deleteAPIKey(connectionID), owner, [owner] { owner->deleteLater(); });
}

} // namespace kivora
