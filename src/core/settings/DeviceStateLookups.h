#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace kivora {

// Where a title that was added to the library came from, waiting to be reported with it.
struct SourceAttribution
{
    QString source;
    QDateTime addedDate;

    bool operator==(const SourceAttribution &) const = default;
};

// What the lookups below need of the synced device state. The device-state service implements it
// (it lives above this library); each call takes the service's own lock.
class DeviceStateAccess
{
public:
    DeviceStateAccess() = default;
    DeviceStateAccess(const DeviceStateAccess &) = delete;
    DeviceStateAccess &operator=(const DeviceStateAccess &) = delete;
    virtual ~DeviceStateAccess() = default;

    // The keys the user dismissed.
    virtual QSet<QString> dismissedKeys() const = 0;
    // Drops the attributions that are too old (storing the rest when that changed anything) and
    // answers what is left.
    virtual QHash<QString, SourceAttribution> prunePendingSourceAttributions() = 0;
    // Stores the pending attributions and schedules their upload.
    virtual void setPendingSourceAttributions(const QHash<QString, SourceAttribution> &) = 0;
    // Records the anime audio preference ("dubbed" or "subbed") last put on Sonarr's series.
    virtual void setLastEnforcedAnimePreference(const QString &preference) = 0;
};

// Whether the user dismissed `key` for the series with this TVDB id.
bool isDismissed(const DeviceStateAccess &deviceState, qint64 tvdbId, const QString &key);

// Takes the pending attribution of this title and kind: the first reader gets its source, and the
// attribution is gone afterwards.
std::optional<QString> pendingSourceAttribution(DeviceStateAccess &deviceState, qint64 tmdbId,
                                                const QString &kind);

} // namespace kivora
