#include "renamer/processing/PostRenameSideEffects.h"

#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/models/EpisodeLabel.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/processing/PipelineEvents.h"
#include "renamer/processing/PostRenameUnmonitor.h"
#include "renamer/processing/ProcessedSources.h"
#include "renamer/processing/ReGrabWindowAccess.h"
#include "renamer/processing/RejectedReleaseRemoval.h"
#include "renamer/processing/RequestItems.h"
#include "renamer/processing/SubtitleFetching.h"
#include "renamer/processing/WatchlistAnnouncement.h"

#include <QCoroSignal>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool isUnplayable(const AudioHealthCheck::Verdict &verdict)
{
    using Kind = AudioHealthCheck::Verdict::Kind;
    return verdict.kind == Kind::silent || verdict.kind == Kind::noAudioTrack
        || verdict.kind == Kind::undecodable;
}

// A miss that could not be asked about dates from long ago, so the retry pass takes it first.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

PostRenameSideEffects::PostRenameSideEffects(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(collaborators)
    , m_audioCheck([](QString path, AudioHealthCheck::Deadline deadline) {
        return AudioHealthCheck::check(std::move(path), std::nullopt, deadline);
    })
{ }

QCoro::Task<> PostRenameSideEffects::runPostRenameSideEffects(RenamerResult result,
                                                              MediaType mediaType,
                                                              RenameSource source)
{
    QPointer<PostRenameSideEffects> self(this);
    const qint64 tmdbId = result.chosenMatch.id;
    // A file placed again where a removed one lay is a new file.
    forgetRemovedVideo(result.newURL.toLocalFile());
    m_c.logger.debug(u"Post-rename side effects starting for '%1' (tmdbId=%2, mediaType=%3, "
                     u"source=%4)"_s.arg(result.chosenMatch.title, QString::number(tmdbId),
                                         json::rawValue(mediaType), renameSourceName(source)));
    if (source == RenameSource::manual) {
        co_await m_c.requestItems.linkRenamedFile(tmdbId, mediaType, result.parsedInfo);
        if (!self)
            co_return;
    } else {
        const std::optional<QString> replaced = co_await checkAudioAfterRename(result, mediaType);
        if (!self || replaced)
            co_return;
        co_await m_c.announcement.announceWatchlistMatch(result);
        if (!self)
            co_return;
    }
    if (mediaType == MediaType::movie)
        co_await m_c.unmonitor.unmonitorMovieAfterRename(tmdbId);
    else
        co_await m_c.unmonitor.unmonitorEpisodeAfterRename(tmdbId, result.parsedInfo);
}

bool PostRenameSideEffects::shouldFetchForeignLanguageSubtitles(const RenamerResult &result) const
{
    if (!m_c.settings.foreignLanguageSubtitleFallback())
        return false;
    const QString original = result.chosenMatch.originalLanguage.value_or(QString()).toLower();
    return !original.isEmpty() && original != m_c.settings.preferredAudioLanguage().toLower();
}

QCoro::Task<std::optional<QString>>
PostRenameSideEffects::checkAudioAfterRename(RenamerResult result, MediaType mediaType)
{
    QPointer<PostRenameSideEffects> self(this);
    const QString path = result.newURL.toLocalFile();
    const QString name = nameOf(path);
    m_checking.insert(path);
    const AudioHealthCheck::Deadline deadline =
        AudioHealthCheck::Deadline::clock::now() + audioCheckLimit;
    const AudioHealthCheck::Verdict verdict = co_await m_audioCheck(path, deadline);
    if (!self)
        co_return std::nullopt;

    std::optional<QString> replaced;
    if (verdict.kind == AudioHealthCheck::Verdict::Kind::inconclusive) {
        m_c.logger.debug(u"Audio check skipped for '%1': %2"_s.arg(name, verdict.reason));
    } else if (!isUnplayable(verdict)) {
        m_c.logger.debug(u"Audio check passed for '%1': %2"_s.arg(name, verdict.summary()));
    } else {
        std::exception_ptr failure;
        try {
            replaced = co_await replaceUnplayable(result, mediaType, verdict);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return std::nullopt;
        // The check ends even when the replacement failed: a subtitle attempt waits for it.
        if (failure) {
            m_checking.remove(path);
            emit audioCheckEnded(path);
            std::rethrow_exception(failure);
        }
    }
    m_checking.remove(path);
    emit audioCheckEnded(path);
    co_return replaced;
}

QCoro::Task<std::optional<QString>>
PostRenameSideEffects::replaceUnplayable(RenamerResult result, MediaType mediaType,
                                         AudioHealthCheck::Verdict verdict)
{
    using Route = RejectedReleaseRemoval::Route;
    QPointer<PostRenameSideEffects> self(this);
    const QString path = result.newURL.toLocalFile();
    const QString name = nameOf(path);
    const QString summary = verdict.summary();

    const QList<WatchlistItem> items = requestItemsFor(
        m_c.requestItems.requestItems(), result.chosenMatch.id, mediaType != MediaType::movie);
    const std::optional<WatchlistItem> item =
        items.isEmpty() ? std::nullopt : std::optional(items.first());
    const Route route = co_await m_c.removal.replacementRoute(result, mediaType, item);
    if (!self)
        co_return std::nullopt;
    if (route.kind == Route::Kind::unavailable) {
        m_c.logger.warning(
            u"Unplayable release '%1' — %2. Leaving it in place: %3, so trashing "
            u"it would destroy the only copy without anything fetching another."_s.arg(
                name, summary, route.reason));
        co_return std::nullopt;
    }
    m_c.logger.warning(u"Unplayable release '%1' — %2. Trashing, blocklisting and searching for a "
                       u"replacement."_s.arg(name, summary));
    const std::optional<RejectedReleaseRemoval::Removal> removal =
        m_c.removal.removeUnplayableFile(result.newURL);
    if (!removal) {
        m_c.logger.error(u"Unplayable release '%1' could not be removed, so it has NOT been "
                         u"blocklisted and no replacement was requested. The file is still in "
                         u"the library and will still play silent."_s.arg(name));
        co_return std::nullopt;
    }
    videoRemoved(path);
    m_c.processed.forgetProcessed(result.newURL);

    if (route.kind == Route::Kind::movie) {
        if (item)
            m_c.requestItems.setReGrabRequestedAt(*item);
    } else {
        m_c.reGrabWindows.openReGrabWindow(route.sonarrId, route.season, route.episode);
    }

    bool requested = true;
    const QString service = route.kind == Route::Kind::movie ? u"Radarr"_s : u"Sonarr"_s;
    try {
        if (route.kind == Route::Kind::movie) {
            const bool blocklisted =
                co_await m_c.radarr.blocklistAndReplace(route.tmdbId, *route.radarr);
            Q_UNUSED(blocklisted);
        } else {
            const bool blocklisted = co_await m_c.sonarr.blocklistAndReplace(
                route.sonarrId, route.season, route.episode, *route.sonarr);
            Q_UNUSED(blocklisted);
        }
    } catch (const std::exception &error) {
        requested = false;
        m_c.logger.error(u"%1 blocklist failed for unplayable '%2': %3"_s.arg(
            service, name, ArrServiceBase::describeFailure(error)));
    }
    if (!self)
        co_return std::nullopt;

    if (item) {
        const ParsedInfo &parsed = result.parsedInfo;
        std::optional<QString> tag;
        if (parsed.season && parsed.episode)
            tag = EpisodeLabel::tag(*parsed.season, *parsed.episode);
        const QString how = removal->kind == RejectedReleaseRemoval::Removal::Kind::trashed
            ? u"moved to the trash"_s
            : u"set aside"_s;
        const QString ending = requested
            ? u" and a different release is being searched for."_s
            : u", but a replacement could not be requested — Sonarr or Radarr was unreachable."_s;
        PipelineEvent event;
        event.type = PipelineEvent::EventType::error;
        event.severity = PipelineEvent::Severity::warning;
        event.episodeTag = tag;
        event.episodeTitle = result.chosenMatch.title;
        QString message = item->title;
        if (tag)
            message += u' ' + *tag;
        event.message = message + u": the release had no usable audio, so it was "_s + how + ending;
        co_await m_c.events.recordEvent(*item, event);
    }
    co_return summary;
}

QCoro::Task<> PostRenameSideEffects::runSubtitleAutoDownload(SubtitleJob job)
{
    QPointer<PostRenameSideEffects> self(this);
    const QString video = job.videoFile.toLocalFile();
    // A subtitle beside a release that is about to be thrown out would be left in the library
    // on its own, so the attempt waits for the file's audio check.
    while (m_checking.contains(video)) {
        co_await qCoro(this, &PostRenameSideEffects::audioCheckEnded);
        if (!self)
            co_return;
    }
    const auto endAccess = [&] {
        if (job.accessStarted)
            m_c.settings.stopAccessingCoveringFolder(job.scopeFolder);
    };
    if (m_removedVideos.contains(video)) {
        m_c.logger.debug(u"Subtitle auto-download: skipped for '%1': the release was removed"_s.arg(
            nameOf(video)));
        endAccess();
        co_return;
    }

    SubtitleRequest request {job.tmdbId,    job.season,
                             job.episode,   job.season ? std::nullopt : std::optional(job.title),
                             job.videoFile, job.language};
    const SubtitleFetchOutcome outcome = co_await m_c.subtitles.fetchSubtitle(request);
    if (!self)
        co_return;
    const bool videoGone = m_removedVideos.contains(video);
    if (outcome.kind == SubtitleFetchOutcome::Kind::saved) {
        const QString subtitle = outcome.subtitleFile.toLocalFile();
        m_c.logger.info(u"Subtitle downloaded and saved: '%1' alongside '%2'"_s.arg(
            nameOf(subtitle), nameOf(video)));
        if (videoGone)
            removeSubtitleOfRemovedVideo(subtitle, video);
        else
            m_savedSubtitles.insert(video, subtitle);
    } else {
        m_c.logger.debug(u"Subtitle auto-download: no subtitle file saved for '%1' (TMDB %2, "
                         u"lang: %3)"_s.arg(job.title, QString::number(job.tmdbId), job.language));
        QList<PendingSubtitle> pending = m_c.subtitles.pendingSubtitles();
        const bool queued =
            std::any_of(pending.begin(), pending.end(),
                        [&](const PendingSubtitle &entry) { return entry.path == video; });
        if (!queued && !videoGone) {
            const QDateTime now = m_c.clock.now();
            pending.append(PendingSubtitle {
                video, job.tmdbId, job.season, job.episode,
                job.season ? std::nullopt : std::optional(job.title), job.language, now,
                outcome.kind == SubtitleFetchOutcome::Kind::unanswered ? distantPast() : now});
            m_c.subtitles.setPendingSubtitles(pending);
        }
    }
    endAccess();
}

void PostRenameSideEffects::forgetRemovedVideo(const QString &path)
{
    // A subtitle saved for this path stays known: the attempt may have run before these side
    // effects began, and whatever lies at the path is this file's subtitle either way.
    m_removedVideos.remove(path);
}

void PostRenameSideEffects::videoRemoved(const QString &path)
{
    m_removedVideos.insert(path);
    const QString subtitle = m_savedSubtitles.take(path);
    if (!subtitle.isEmpty())
        removeSubtitleOfRemovedVideo(subtitle, path);
    // A miss queued before the check would have the retry pass fetch a subtitle for nothing.
    QList<PendingSubtitle> pending = m_c.subtitles.pendingSubtitles();
    const qsizetype dropped =
        pending.removeIf([&](const PendingSubtitle &entry) { return entry.path == path; });
    if (dropped > 0)
        m_c.subtitles.setPendingSubtitles(pending);
}

void PostRenameSideEffects::removeSubtitleOfRemovedVideo(const QString &subtitle,
                                                         const QString &video)
{
    if (!QFileInfo::exists(subtitle))
        return;
    try {
        m_c.files.moveToTrash(subtitle);
    } catch (const FileOperationError &) {
        // Hidden under the rejected-file name, it is no longer a subtitle of anything.
        try {
            m_c.files.move(
                subtitle,
                RejectedReleaseRemoval::setAsideURL(QUrl::fromLocalFile(subtitle)).toLocalFile());
        } catch (const FileOperationError &error) {
            m_c.logger.warning(
                u"Could not remove subtitle '%1' of the removed release '%2': %3"_s.arg(
                    nameOf(subtitle), nameOf(video), error.description()));
            return;
        }
    }
    m_c.logger.info(u"Removed subtitle '%1' with the removed release '%2'"_s.arg(nameOf(subtitle),
                                                                                 nameOf(video)));
}

} // namespace kivora
