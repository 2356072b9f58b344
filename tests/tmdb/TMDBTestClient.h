#pragma once

#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeHttpServer.h"
#include "support/ScriptedTokenSource.h"
#include "tmdb/TMDBClient.h"

#include <memory>

namespace kivora::test {

// A TMDB client whose proxy is a fake server, on a manual clock and without a token: for tests
// of what is built on the client. Answers are scripted on `server` under "/v1/renamer/tmdb/".
struct TMDBTestClient
{
    FakeHttpServer server;
    NetworkMonitor network {std::make_unique<platform::ManualNetworkPathSource>()};
    ScriptedTokenSource tokens;
    platform::ManualClock clock;
    ServerRetry retry {tokens, network, server.url(), clock};
    TMDB::TMDBClient client {server.url(), QStringLiteral("2.4"), tokens, retry, clock};
};

} // namespace kivora::test
