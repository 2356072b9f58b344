#pragma once

namespace kivora::platform {

// A test host is a process that runs Kivora's code only to test it and must not touch the network,
// the secret store or cloud state. It is switched on explicitly with KIVORA_TEST_HOST=1; the tests
// that talk to fake peers on loopback do not set it.
bool isTestHost();

// For tests that check the refusals: overrides the environment for this process.
void setTestHostOverride(bool testHost);
void clearTestHostOverride();

} // namespace kivora::platform
