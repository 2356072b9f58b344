#pragma once

#include "media/AudioHealthCheck.h"
#include "renamer/processing/PostRenameWork.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace kivora {

class AppLogger;
class FileOperations;
class KivoSettingsStore;
class PipelineEvents;
class PostRenameUnmonitor;
class ProcessedSources;
class RadarrService;
class ReGrabWindowAccess;
class RejectedReleaseRemoval;
class RequestItems;
class SonarrService;
class SubtitleFetching;
class WatchlistAnnouncement;
namespace platform {
class Clock;
} // namespace platform

// What follows a rename, in order: for a file from the watcher or the import reconciler the
// audio check (an unplayable release is removed, blocklisted and searched again, and nothing else
// happens to it), then the announcement; for a file renamed by hand the link to its request item;
// then unmonitoring. Beside it runs the subtitle attempt, which never writes a subtitle beside a
// video the audio check removed. Main thread.
class PostRenameSideEffects final : public QObject, public PostRenameWork
{
    Q_OBJECT

public:
    // Every reference must outlive this object.
    struct Collaborators
    {
        KivoSettingsStore &settings;
        RequestItems &requestItems;
        RejectedReleaseRemoval &removal;
        WatchlistAnnouncement &announcement;
        PostRenameUnmonitor &unmonitor;
        RadarrService &radarr;
        SonarrService &sonarr;
        ReGrabWindowAccess &reGrabWindows;
        PipelineEvents &events;
        ProcessedSources &processed;
        SubtitleFetching &subtitles;
        FileOperations &files;
        platform::Clock &clock;
        AppLogger &logger;
    };

    // How long the audio check of one file may take; past it an undecided check lets the file
    // pass.
    static constexpr std::chrono::seconds audioCheckLimit {90};

    explicit PostRenameSideEffects(Collaborators collaborators, QObject *parent = nullptr);

    // The audio check, given the placed file and its deadline; the media inspection by default.
    using AudioCheck = std::function<QCoro::Task<AudioHealthCheck::Verdict>(
        QString path, AudioHealthCheck::Deadline deadline)>;
    void setAudioCheck(AudioCheck check) { m_audioCheck = std::move(check); }

    QCoro::Task<> runPostRenameSideEffects(RenamerResult result, MediaType mediaType,
                                           RenameSource source) override;
    bool shouldFetchForeignLanguageSubtitles(const RenamerResult &result) const override;
    QCoro::Task<> runSubtitleAutoDownload(SubtitleJob job) override;

    // The verdict summary when an unplayable release was removed and handed over for
    // replacement; nothing when the file passed, could not be judged or stayed in the library.
    QCoro::Task<std::optional<QString>> checkAudioAfterRename(RenamerResult result,
                                                              MediaType mediaType);

signals:
    // The audio check of the file at `path` has ended.
    void audioCheckEnded(const QString &path);

private:
    QCoro::Task<std::optional<QString>> replaceUnplayable(RenamerResult result, MediaType mediaType,
                                                          AudioHealthCheck::Verdict verdict);
    void forgetRemovedVideo(const QString &path);
    void videoRemoved(const QString &path);
    void removeSubtitleOfRemovedVideo(const QString &subtitle, const QString &video);

    Collaborators m_c;
    AudioCheck m_audioCheck;
    QSet<QString> m_checking; // videos whose audio check runs now
    QSet<QString> m_removedVideos; // videos the audio check took out of the library
    QHash<QString, QString> m_savedSubtitles; // video path -> the subtitle written for it
};

} // namespace kivora
