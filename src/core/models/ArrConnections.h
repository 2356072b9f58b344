#pragma once

#include "core/JsonFields.h"
#include "core/models/SyncMode.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// The user's configured download-stack services. The API key is never part of a record: it lives
// in the secret store, so a stored connection holds no secret.
//
// An absent optional field means the user never chose a value; readers supply the default (see
// ArrConnectionDefaults). Only syncMode is defaulted while decoding.
namespace kivora {

namespace ArrConnectionDefaults {
inline constexpr bool syncLibraryToWatchlist = true;
inline constexpr bool unmonitorAfterPlex = true;
inline constexpr bool skipFailedMonitoringEnabled = true;
inline constexpr qint64 acquisitionTimeoutMinutes = 30;
inline constexpr qint64 downloadTimeoutMinutes = 1440;
inline constexpr bool radarrSmartGrabEnabled = true;
inline constexpr bool upgradeExistingFiles = false;
} // namespace ArrConnectionDefaults

struct RadarrConnection
{
    QUuid id;
    QString name;
    QString serverURL;
    bool isConnected = false;
    std::optional<qint64> defaultQualityProfileId;
    std::optional<QString> defaultRootPath;
    std::optional<QString> defaultMinimumAvailability;
    std::optional<bool> syncLibraryToWatchlist;
    SyncMode syncMode = SyncMode::oneWay;
    std::optional<QDateTime> lastTestDate;
    std::optional<QString> qualityTier;
    std::optional<bool> searchOnAdd;
    std::optional<bool> upgradeExistingFiles;
    std::optional<bool> unmonitorAfterPlex;
    std::optional<bool> skipFailedMonitoringEnabled;
    std::optional<qint64> acquisitionTimeoutMinutes;
    std::optional<qint64> downloadTimeoutMinutes;
    // Whether the best match is taken when every release is refused for its language tag. Stored
    // under the key "multiLanguageFallbackEnabled", the setting's earlier name.
    std::optional<bool> smartGrabEnabled;
    std::optional<qint64> minimumSeeders;

    bool operator==(const RadarrConnection &) const = default;
};

struct SonarrConnection
{
    QUuid id;
    QString name;
    QString serverURL;
    bool isConnected = false;
    std::optional<qint64> defaultQualityProfileId;
    std::optional<qint64> defaultLanguageProfileId;
    std::optional<QString> defaultRootPath;
    std::optional<bool> syncLibraryToWatchlist;
    SyncMode syncMode = SyncMode::oneWay;
    std::optional<QDateTime> lastTestDate;
    std::optional<QString> qualityTier;
    // "subbed" or "dubbed"; see prefersDubbed().
    std::optional<QString> animePreference;
    std::optional<QString> monitorType;
    std::optional<bool> searchOnAdd;
    std::optional<bool> upgradeExistingFiles;
    std::optional<bool> unmonitorAfterPlex;
    std::optional<bool> skipFailedMonitoringEnabled;
    std::optional<qint64> acquisitionTimeoutMinutes;
    std::optional<qint64> downloadTimeoutMinutes;
    // Whether the program's own release choice is used.
    std::optional<bool> smartGrabEnabled;
    std::optional<qint64> smartGrabDelaySeconds;
    std::optional<qint64> minimumSeeders;
    // Whether the dub-quality rules were switched on by the program rather than by the user.
    std::optional<bool> dubQualityEnabledByApp;

    // "dubbed" in any case means dubbed; any other text, or none, means subbed.
    bool prefersDubbed() const;

    bool operator==(const SonarrConnection &) const = default;
};

struct ProwlarrConnection
{
    QUuid id;
    QString name;
    QString serverURL;
    bool isConnected = false;
    std::optional<QDateTime> lastTestDate;

    bool operator==(const ProwlarrConnection &) const = default;
};

// The stored form (user defaults "radarrConnection", "sonarrConnection", "prowlarrConnection"):
// the member names as keys (except Radarr's smartGrabEnabled, see above), dates as seconds since
// 2001, the id as upper-case UUID text. id, name, serverURL and isConnected are required; a
// missing syncMode reads as oneWay, an unknown one fails the record.
KIVORA_DECLARE_JSON_CODING(RadarrConnection);
KIVORA_DECLARE_JSON_CODING(SonarrConnection);
KIVORA_DECLARE_JSON_CODING(ProwlarrConnection);

} // namespace kivora
