#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// One subtitle search for a placed video.
struct SubtitleRequest
{
    qint64 tmdbId = 0;
    std::optional<int> season; // episodes only
    std::optional<int> episode;
    std::optional<QString> title; // films only
    QUrl videoFile;
    QString language;

    bool operator==(const SubtitleRequest &) const = default;
};

struct SubtitleFetchOutcome
{
    // absent: no usable subtitle, or none was found lately; unanswered: the search or the
    // download could not be completed, so a later attempt asks again.
    enum class Kind { saved, absent, unanswered };
    Kind kind = Kind::absent;
    QUrl subtitleFile; // saved: written beside the video

    bool operator==(const SubtitleFetchOutcome &) const = default;
};

// A placed video still waiting for its subtitle; the retry pass tries it again by `lastTried`.
struct PendingSubtitle
{
    QString path;
    qint64 tmdbId = 0;
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<QString> mediaTitle; // films only
    QString language;
    QDateTime firstMissed;
    QDateTime lastTried;

    bool operator==(const PendingSubtitle &) const = default;
};

// The subtitle service as the work after a rename uses it: one search (the service finds the
// backend and the user itself, and writes the file beside the video) and its retry queue. Main
// thread; nothing throws.
class SubtitleFetching
{
public:
    virtual ~SubtitleFetching() = default;

    virtual QCoro::Task<SubtitleFetchOutcome> fetchSubtitle(SubtitleRequest request) = 0;
    virtual QList<PendingSubtitle> pendingSubtitles() const = 0;
    // Replaces the queue and saves it in the background.
    virtual void setPendingSubtitles(QList<PendingSubtitle> pending) = 0;
};

} // namespace kivora
