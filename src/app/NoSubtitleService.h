#pragma once

#include "renamer/processing/SubtitleFetching.h"

namespace kivora::app {

// Subtitles until the subtitle service exists: no request is answered. The files left waiting
// for a subtitle are kept for this run only.
class NoSubtitleService final : public SubtitleFetching
{
public:
    QCoro::Task<SubtitleFetchOutcome> fetchSubtitle(SubtitleRequest) override
    {
        co_return SubtitleFetchOutcome {SubtitleFetchOutcome::Kind::unanswered, {}};
    }
    QList<PendingSubtitle> pendingSubtitles() const override { return m_pending; }
    void setPendingSubtitles(QList<PendingSubtitle> pending) override
    {
        m_pending = std::move(pending);
    }

private:
    QList<PendingSubtitle> m_pending;
};

} // namespace kivora::app
