#pragma once

#include "core/models/MediaType.h"
#include "renamer/RenamerResult.h"
#include "renamer/processing/RenameSource.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivora {

// What one subtitle attempt after a rename is given. Season and episode are set for episodes
// only; a film carries its title instead.
struct SubtitleJob
{
    QUrl scopeFolder; // the folder through which the placed file is reached
    bool accessStarted = false; // whether access to scopeFolder was started for this job
    QUrl videoFile; // the placed file
    int tmdbId = 0;
    QString title;
    std::optional<int> season;
    std::optional<int> episode;
    QString language; // the subtitle language setting at rename time
};

// The work that follows a finished rename and never holds it up: the side effects (audio check,
// request-item link and announcement, unmonitoring) and the subtitle attempt. The processing
// service starts both and awaits neither; implementations absorb and log their own failures.
class PostRenameWork
{
public:
    virtual ~PostRenameWork() = default;

    virtual QCoro::Task<> runPostRenameSideEffects(RenamerResult result, MediaType mediaType,
                                                   RenameSource source) = 0;
    // Whether the title's original language alone asks for subtitles.
    virtual bool shouldFetchForeignLanguageSubtitles(const RenamerResult &result) const = 0;
    virtual QCoro::Task<> runSubtitleAutoDownload(SubtitleJob job) = 0;
};

} // namespace kivora
