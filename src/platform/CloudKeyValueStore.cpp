#include "platform/CloudKeyValueStore.h"

#include "platform/AppPaths.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

CloudKeyValueStore &CloudKeyValueStore::shared()
{
    static CloudKeyValueStore store(AppPaths::applicationSupport()
                                    + u"/cloud-key-value-store.json"_s);
    return store;
}

CloudKeyValueStore::CloudKeyValueStore(const QString &filePath)
    : m_values(filePath)
{ }

void CloudKeyValueStore::set(const QString &key, const QVariant &value)
{
    m_values.set(key, value);
}

} // namespace kivora::platform
