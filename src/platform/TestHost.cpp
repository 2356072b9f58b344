#include "platform/TestHost.h"

#include <QtGlobal>

#include <atomic>

namespace kivora::platform {

namespace {
// -1: no override, 0: not a test host, 1: test host.
std::atomic<int> g_override {-1};
} // namespace

bool isTestHost()
{
    const int forced = g_override.load(std::memory_order_relaxed);
    if (forced >= 0)
        return forced == 1;
    return qEnvironmentVariableIntValue("KIVORA_TEST_HOST") == 1;
}

void setTestHostOverride(bool testHost)
{
    g_override.store(testHost ? 1 : 0, std::memory_order_relaxed);
}

void clearTestHostOverride()
{
    g_override.store(-1, std::memory_order_relaxed);
}

} // namespace kivora::platform
