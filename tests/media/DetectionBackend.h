#pragma once

#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "media/CloudLanguageDetection.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeBackend.h"
#include "support/ScriptedTokenSource.h"

#include <QString>

#include <memory>

namespace kivora::test {

inline const QString detectionPath = QStringLiteral("/v1/renamer/audio/detect-language");

// A fake backend for the spoken-language detection with a valid token, and the token source and
// request runner that the detection signs and renews its upload with. Make one per test.
struct DetectionBackend
{
    FakeBackend backend;
    NetworkMonitor network {std::make_unique<platform::ManualNetworkPathSource>()};
    ScriptedTokenSource tokens;
    platform::ManualClock clock;
    ServerRetry retry {tokens, network, backend.baseUrl(), clock};

    DetectionBackend() { tokens.token = backend.issueToken(); }

    AudioLanguageDetector::CloudServices services() { return {&tokens, &retry}; }
    qsizetype uploads() const { return backend.requests("POST", detectionPath).size(); }
};

} // namespace kivora::test
