#include "core/SecretWriteGuard.h"

#include "core/AppLogger.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/TestHost.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

bool secretWriteSkippedInTestHost(const QString &operation, AppLogger &logger)
{
    if (!platform::isTestHost())
        return false;
    logger.infoIfChanged(u"keychain-write-test-host"_s,
                         u"Keychain %1 skipped — test host"_s.arg(operation));
    return true;
}

bool secretWriteSkippedInTestHost(const QString &operation)
{
    return secretWriteSkippedInTestHost(operation, AppLogger::shared());
}

void logKVSWriteSkipped(AppLogger &logger)
{
    logger.infoIfChanged(u"kvs-write-test-host"_s, u"iCloud key-value write skipped — test host"_s);
}

void setKVSValue(const QVariant &value, const QString &key, platform::CloudKeyValueStore &store,
                 AppLogger &logger)
{
    if (platform::isTestHost()) {
        logKVSWriteSkipped(logger);
        return;
    }
    store.set(key, value);
}

} // namespace kivora
