#pragma once

#include "platform/UserDefaults.h"

#include <QString>
#include <QVariant>

namespace kivora::platform {

// The key-value store that settings synced between the user's devices are kept in. There is no
// remote peer on this platform, so it is a local file that nobody else changes: no outside
// change is ever announced. Values are those UserDefaults keeps. Writes go through
// setKVSValue() (core/SecretWriteGuard.h), which keeps a test host's hands off it.
class CloudKeyValueStore
{
public:
    // AppPaths::applicationSupport()/cloud-key-value-store.json.
    static CloudKeyValueStore &shared();

    explicit CloudKeyValueStore(const QString &filePath);

    // An invalid QVariant when `key` is absent.
    [[nodiscard]] QVariant value(const QString &key) const { return m_values.value(key); }
    [[nodiscard]] QStringList keys() const { return m_values.keys(); }
    // An invalid value removes the key.
    void set(const QString &key, const QVariant &value);

private:
    UserDefaults m_values;
};

} // namespace kivora::platform
