#pragma once

#include "arr/ApiKeyCache.h"
#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/MemorySecretStore.h"
#include "platform/NetworkPathSource.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "support/FakeHttpServer.h"
#include "support/ScriptedTokenSource.h"
#include "support/SettingsStoreFixture.h"
#include "support/StubOpenAIClient.h"
#include "tmdb/TMDBClient.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace kivora::test {

// An engine whose TMDB client talks to a fake proxy of its own, with a manual clock. Build one per
// test function, so routes and cached answers never leak from one test into the next. The settings
// fixture must have been started.
struct EngineOnFakeTMDB
{
    explicit EngineOnFakeTMDB(KivoSettingsStore &settings)
        : network(std::make_unique<platform::ManualNetworkPathSource>())
        , retry(tokens, network, tmdbServer.url(), clock)
        , tmdb(tmdbServer.url(), QStringLiteral("1.0"), tokens, retry, clock)
        , keys(ApiKeyCache::secretStoreReader(secrets))
        , engine(tmdb, ai, secrets, keys, settings, clock)
    { }

    // The paths asked for, in order, without the proxy's prefix: "1399/season/2".
    QStringList askedPaths() const
    {
        QStringList paths;
        for (const RecordedRequest &request : tmdbServer.requests())
            paths << request.path.mid(QStringLiteral("/v1/renamer/tmdb/tv/").size());
        return paths;
    }

    FakeHttpServer tmdbServer;
    NetworkMonitor network;
    ScriptedTokenSource tokens;
    platform::ManualClock clock;
    ServerRetry retry;
    TMDB::TMDBClient tmdb;
    StubOpenAIClient ai;
    platform::MemorySecretStore secrets;
    ApiKeyCache keys;
    AppRenamerEngine engine;
};

// A TMDB episode record as the proxy sends it; a negative number leaves the field out.
inline QJsonObject episodeJson(qint64 number, const QString &name, qint64 season = -1)
{
    QJsonObject episode {{QStringLiteral("name"), name}};
    if (number >= 0)
        episode.insert(QStringLiteral("episode_number"), number);
    if (season >= 0)
        episode.insert(QStringLiteral("season_number"), season);
    return episode;
}

} // namespace kivora::test
