#pragma once

// An AI client wired to a FakeHttpServer on loopback with a scripted token source, a manual
// clock and a seeded random source. Shared by the AI client tests: make one in init(), drop it
// in cleanup().

#include "backend/NetworkMonitor.h"
#include "backend/OpenAIClient.h"
#include "backend/ServerRetry.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "platform/Random.h"
#include "support/FakeHttpServer.h"
#include "support/ScriptedTokenSource.h"
#include "support/TaskProbe.h"

#include <QTest>

#include <chrono>
#include <memory>

namespace kivora::test {

struct OpenAIClientFixture
{
    FakeHttpServer server;
    NetworkMonitor network {std::make_unique<platform::ManualNetworkPathSource>()};
    ScriptedTokenSource tokens;
    platform::ManualClock clock;
    platform::Random random;
    bool analytics = true;
    std::unique_ptr<ServerRetry> retry;
    std::unique_ptr<OpenAIClient> client;

    explicit OpenAIClientFixture(quint32 seed = 7)
        : random(seed)
    {
        tokens.token = QStringLiteral("tok");
        retry = std::make_unique<ServerRetry>(tokens, network, server.url(), clock, random);
        client = std::make_unique<OpenAIClient>(
            server.url(), QStringLiteral("device-42"), QStringLiteral("2.3"),
            OpenAIClient::Dependencies {tokens, *retry, [this] { return analytics; }, clock,
                                        random});
    }

    ~OpenAIClientFixture()
    {
        client.reset();
        retry.reset();
    }

    // Lets `probe`'s task run to its end, moving the clock over every sleep it waits in; the
    // length of each wait, in order.
    template<typename T>
    QList<std::chrono::nanoseconds> drive(const std::shared_ptr<Probe<T>> &probe)
    {
        using namespace std::chrono_literals;
        QList<std::chrono::nanoseconds> waits;
        while (QTest::qWaitFor([&] { return probe->done || clock.pendingSleepers() > 0; }, 5000)
               && !probe->done) {
            const auto before = clock.monotonicNow();
            while (clock.pendingSleepers() > 0)
                clock.advance(10ms);
            waits.append(clock.monotonicNow() - before);
        }
        return waits;
    }

    // Starts `task` and lets it run to its end.
    template<typename T>
    std::shared_ptr<Probe<T>> run(QCoro::Task<T> task)
    {
        auto probe = start(std::move(task));
        drive(probe);
        return probe;
    }
};

} // namespace kivora::test
