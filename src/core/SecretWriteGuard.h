#pragma once

#include <QString>
#include <QVariant>

namespace kivora {

class AppLogger;

namespace platform {
class CloudKeyValueStore;
}

// A test host never writes the secret store or the synced key-value store: the writer asks here
// first and skips its write when told to. The notices share one key each in the logger, so a run
// of the same skip is one line.

// True in a test host, after logging "Keychain <operation> skipped — test host" (operation:
// "add", "update" or "delete") unless it was the last such line.
bool secretWriteSkippedInTestHost(const QString &operation, AppLogger &logger);
bool secretWriteSkippedInTestHost(const QString &operation);

// "iCloud key-value write skipped — test host", unless it was the last such line.
void logKVSWriteSkipped(AppLogger &logger);

// Writes `value` under `key` (an invalid value removes it), or in a test host leaves the store
// untouched and logs the skip.
void setKVSValue(const QVariant &value, const QString &key, platform::CloudKeyValueStore &store,
                 AppLogger &logger);

} // namespace kivora
