#include "core/settings/DeviceStateLookups.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

bool isDismissed(const DeviceStateAccess &deviceState, qint64 tvdbId, const QString &key)
{
    return deviceState.dismissedKeys().contains(u"tvdb:"_s + QString::number(tvdbId) + u':' + key);
}

std::optional<QString> pendingSourceAttribution(DeviceStateAccess &deviceState, qint64 tmdbId,
                                                const QString &kind)
{
    const QString key = QString::number(tmdbId) + u':' + kind;
    QHash<QString, SourceAttribution> pending = deviceState.prunePendingSourceAttributions();
    const auto entry = pending.constFind(key);
    if (entry == pending.constEnd())
        return std::nullopt;
    const QString source = entry->source;
    pending.erase(entry);
    deviceState.setPendingSourceAttributions(pending);
    return source;
}

} // namespace kivora
