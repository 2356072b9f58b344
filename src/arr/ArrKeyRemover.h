#pragma once

#include "core/settings/SettingsStoreHooks.h"

namespace kivora {

class ApiKeyCache;
namespace platform {
class SecretStore;
}

// Deletes the API key of a Radarr, Sonarr or Prowlarr connection as that service stores it, for
// the settings store's reset. Each deletion runs on a service object of its own that goes away
// when the deletion has ended; the cache forgets the key too.
class ArrKeyRemover final : public SettingsArrKeysHook
{
public:
    // Both must outlive the remover and every deletion it started.
    ArrKeyRemover(platform::SecretStore &secrets, ApiKeyCache &keys);

    void deleteAPIKey(Service service, const QUuid &connectionID) override;

private:
    platform::SecretStore &m_secrets;
    ApiKeyCache &m_keys;
};

} // namespace kivora
