#pragma once

#include "arr/ApiKeyCache.h"
#include "arr/SonarrService.h"
#include "core/Json.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "support/FakeArr.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace kivora::test {

// A SonarrService talking to a FakeArr Sonarr with the key "key", on a ManualClock.
struct SonarrFixture
{
    SonarrFixture()
    {
        using namespace Qt::Literals::StringLiterals;
        connection.id = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s);
        connection.serverURL = sonarr.baseUrl();
        runTask(service.saveAPIKey(u"key"_s, connection.id));
    }

    platform::MemorySecretStore secrets;
    ApiKeyCache cache {ApiKeyCache::secretStoreReader(secrets)};
    platform::ManualClock clock;
    SonarrService service {secrets, cache, clock};
    FakeArr sonarr {FakeArr::Kind::sonarr, QStringLiteral("key")};
    SonarrConnection connection;
};

// An episode of series 7 as Sonarr's episode resource gives it.
inline QJsonObject sonarrEpisode(qint64 id, qint64 season, qint64 number,
                                 std::optional<qint64> absolute = std::nullopt,
                                 std::optional<bool> monitored = true)
{
    using namespace Qt::Literals::StringLiterals;
    QJsonObject episode {{u"id"_s, id},
                         {u"seriesId"_s, 7},
                         {u"seasonNumber"_s, season},
                         {u"episodeNumber"_s, number},
                         {u"hasFile"_s, false}};
    if (absolute)
        episode.insert(u"absoluteEpisodeNumber"_s, *absolute);
    if (monitored)
        episode.insert(u"monitored"_s, *monitored);
    return episode;
}

} // namespace kivora::test
