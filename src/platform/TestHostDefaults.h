#pragma once

#include <QStringView>

namespace kivora::platform {

// A test host keeps its defaults in a file of its own in AppPaths::config(), emptied whenever
// UserDefaults::standard() is made and seeded from the preview switches, so a test run neither
// reads the user's settings nor leaves state for the next run.
inline constexpr QStringView testHostDefaultsFileName = u"Kivora.TestHost.json";

// Makes the standard defaults in a test host and answers whether they are the test host's own
// file; outside a test host makes nothing and answers false.
bool installTestHostDefaultsIsolation();

} // namespace kivora::platform
