#include "core/models/ArrConnections.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

using json::field;

// syncMode is coded separately: it has a default when missing.
constexpr auto kRadarrFields = std::tuple {
    field(u"id", &RadarrConnection::id),
    field(u"name", &RadarrConnection::name),
    field(u"serverURL", &RadarrConnection::serverURL),
    field(u"isConnected", &RadarrConnection::isConnected),
    field(u"defaultQualityProfileId", &RadarrConnection::defaultQualityProfileId),
    field(u"defaultRootPath", &RadarrConnection::defaultRootPath),
    field(u"defaultMinimumAvailability", &RadarrConnection::defaultMinimumAvailability),
    field(u"syncLibraryToWatchlist", &RadarrConnection::syncLibraryToWatchlist),
    field(u"lastTestDate", &RadarrConnection::lastTestDate),
    field(u"qualityTier", &RadarrConnection::qualityTier),
    field(u"searchOnAdd", &RadarrConnection::searchOnAdd),
    field(u"upgradeExistingFiles", &RadarrConnection::upgradeExistingFiles),
    field(u"unmonitorAfterPlex", &RadarrConnection::unmonitorAfterPlex),
    field(u"skipFailedMonitoringEnabled", &RadarrConnection::skipFailedMonitoringEnabled),
    field(u"acquisitionTimeoutMinutes", &RadarrConnection::acquisitionTimeoutMinutes),
    field(u"downloadTimeoutMinutes", &RadarrConnection::downloadTimeoutMinutes),
    field(u"multiLanguageFallbackEnabled", &RadarrConnection::smartGrabEnabled),
    field(u"minimumSeeders", &RadarrConnection::minimumSeeders),
};

constexpr auto kSonarrFields = std::tuple {
    field(u"id", &SonarrConnection::id),
    field(u"name", &SonarrConnection::name),
    field(u"serverURL", &SonarrConnection::serverURL),
    field(u"isConnected", &SonarrConnection::isConnected),
    field(u"defaultQualityProfileId", &SonarrConnection::defaultQualityProfileId),
    field(u"defaultLanguageProfileId", &SonarrConnection::defaultLanguageProfileId),
    field(u"defaultRootPath", &SonarrConnection::defaultRootPath),
    field(u"syncLibraryToWatchlist", &SonarrConnection::syncLibraryToWatchlist),
    field(u"lastTestDate", &SonarrConnection::lastTestDate),
    field(u"qualityTier", &SonarrConnection::qualityTier),
    field(u"animePreference", &SonarrConnection::animePreference),
    field(u"monitorType", &SonarrConnection::monitorType),
    field(u"searchOnAdd", &SonarrConnection::searchOnAdd),
    field(u"upgradeExistingFiles", &SonarrConnection::upgradeExistingFiles),
    field(u"unmonitorAfterPlex", &SonarrConnection::unmonitorAfterPlex),
    field(u"skipFailedMonitoringEnabled", &SonarrConnection::skipFailedMonitoringEnabled),
    field(u"acquisitionTimeoutMinutes", &SonarrConnection::acquisitionTimeoutMinutes),
    field(u"downloadTimeoutMinutes", &SonarrConnection::downloadTimeoutMinutes),
    field(u"smartGrabEnabled", &SonarrConnection::smartGrabEnabled),
    field(u"smartGrabDelaySeconds", &SonarrConnection::smartGrabDelaySeconds),
    field(u"minimumSeeders", &SonarrConnection::minimumSeeders),
    field(u"dubQualityEnabledByApp", &SonarrConnection::dubQualityEnabledByApp),
};

constexpr auto kProwlarrFields = std::tuple {
    field(u"id", &ProwlarrConnection::id),
    field(u"name", &ProwlarrConnection::name),
    field(u"serverURL", &ProwlarrConnection::serverURL),
    field(u"isConnected", &ProwlarrConnection::isConnected),
    field(u"lastTestDate", &ProwlarrConnection::lastTestDate),
};

// Records stored before the sync mode existed have no key and mean one-way.
void readSyncMode(const json::Value &value, auto &connection)
{
    connection.syncMode = value.getIfPresent<SyncMode>(u"syncMode").value_or(SyncMode::oneWay);
}

template<class Connection, class Fields>
QJsonValue writeWithSyncMode(const Connection &connection, const json::EncodeOptions &options,
                             const Fields &fields)
{
    return json::fieldsBuilder(connection, options, fields)
        .add(u"syncMode", connection.syncMode)
        .object();
}

} // namespace

bool SonarrConnection::prefersDubbed() const
{
    return animePreference && animePreference->toLower() == u"dubbed"_s;
}

KIVORA_DEFINE_JSON_DECODING_THEN(RadarrConnection, kRadarrFields, readSyncMode)
KIVORA_DEFINE_JSON_DECODING_THEN(SonarrConnection, kSonarrFields, readSyncMode)

QJsonValue toJson(const RadarrConnection &record, const json::EncodeOptions &options)
{
    return writeWithSyncMode(record, options, kRadarrFields);
}

QJsonValue toJson(const SonarrConnection &record, const json::EncodeOptions &options)
{
    return writeWithSyncMode(record, options, kSonarrFields);
}

KIVORA_DEFINE_JSON_CODING(ProwlarrConnection, kProwlarrFields)

} // namespace kivora
