#pragma once

#include "renamer/processing/DedupCache.h"
#include "watcher/ReadyFileClaims.h"

namespace kivora::app {

// The watcher's claims kept in the rename processing's memory of sources, so a file the watcher
// hands on is the one the processing marks, and a file placed in an earlier run is not offered.
class DedupReadyFileClaims final : public ReadyFileClaims
{
public:
    // `dedup` must outlive the claims.
    explicit DedupReadyFileClaims(DedupCache &dedup)
        : m_dedup(dedup)
    { }

    bool isAlreadyProcessed(const QUrl &file) override { return m_dedup.shouldSkip(file); }
    bool claim(const QUrl &file) override { return m_dedup.markProcessed(file); }
    QCoro::Task<> waitForSeeding() override { return m_dedup.waitForSeeding(); }

private:
    DedupCache &m_dedup;
};

} // namespace kivora::app
