#include "renamer/processing/RenameProcessingService.h"

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "platform/FolderBookmark.h"
#include "platform/Http.h"
#include "renamer/files/ApplyRename.h"
#include "renamer/processing/DedupCache.h"
#include "renamer/processing/PlexPathScan.h"
#include "renamer/processing/PostRenameWork.h"
#include "renamer/processing/RenameClaimError.h"
#include "renamer/processing/RenameStatistics.h"
#include "renamer/processing/RequestItems.h"
#include "renamer/shortcut/RequestItemSource.h"

#include <QFileInfo>
#include <QPointer>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString standardizedPath(const QUrl &file)
{
    return DedupCache::standardizedPath(file);
}

// The follow-up work is never awaited, so nothing may escape it.
QCoro::Task<> absorbingFailure(QCoro::Task<> work, QString what)
{
    QString failure;
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = u"unknown error"_s;
    }
    if (!failure.isEmpty())
        AppLogger::shared().warning(u"%1 failed: %2"_s.arg(what, failure));
}

} // namespace

RenameProcessingService::RenameProcessingService(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_settings(collaborators.settings)
    , m_dedup(collaborators.dedup)
    , m_statistics(collaborators.statistics)
    , m_followUp(collaborators.followUp)
    , m_plex(collaborators.plex)
    , m_requestItems(collaborators.requestItems)
    , m_clock(collaborators.clock)
    , m_moveFile(std::move(collaborators.moveFile))
{
    if (!m_moveFile) {
        KivoSettingsStore *settings = &m_settings;
        m_moveFile = [settings](RenamerResult result, DuplicateFileHandlingPolicy policy,
                                bool isAutomatic, std::optional<QString> language,
                                bool isReconciler) {
            return applyRename(std::move(result), policy, isAutomatic, std::move(language),
                               isReconciler, settings, std::make_shared<FileOperations>());
        };
    }
}

RenameProcessingService::~RenameProcessingService()
{
    m_lifetime.cancel();
}

QString RenameProcessingService::claimKey(const QUrl &destination)
{
    const QString path = standardizedPath(destination);
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? path : path.chopped(suffix.size() + 1);
}

bool RenameProcessingService::countsAsAnime(const RenamerResult &result) const
{
    return kivora::countsAsAnime(result, m_requestItems.requestItems());
}

QCoro::Task<RenameRecord> RenameProcessingService::process(RenamerResult result,
                                                           RenameSource source)
{
    QPointer<RenameProcessingService> self(this);
    platform::Clock &clock = m_clock;
    const platform::CancellationToken lifetime = m_lifetime.token();

    const bool inPlace = standardizedPath(result.originalURL) == standardizedPath(result.newURL);
    const QString key = claimKey(result.newURL);
    const bool anime = countsAsAnime(result);
    const MediaType mediaType = anime ? MediaType::anime : result.parsedInfo.mediaType;

    if (!inPlace) {
        if (source == RenameSource::reconciler) {
            if (m_claims.contains(key))
                throw RenameClaimError(key, m_claims.value(key));
        } else {
            int polls = 0;
            while (self && self->m_claims.contains(key)) {
                if (polls == claimPollLimit)
                    throw RenameClaimError(key, self->m_claims.value(key));
                ++polls;
                const bool slept = co_await clock.sleep(claimPollInterval, lifetime);
                if (!slept || !self)
                    throw platform::HttpError::cancelled();
            }
        }
        m_claims.insert(key, source);

        DuplicateFileHandlingPolicy policy = m_settings.duplicateFileHandlingPolicy();
        // An unattended move never leaves two copies side by side for the user to sort out.
        if (source != RenameSource::manual && policy == DuplicateFileHandlingPolicy::keepBoth)
            policy = DuplicateFileHandlingPolicy::replaceIfLarger;
        std::optional<QString> audioLanguage;
        if (anime && !m_settings.effectiveAnimeAllowOriginalLanguage())
            audioLanguage = m_settings.preferredAudioLanguage();

        QUrl placedAt;
        std::exception_ptr failure;
        try {
            QCoro::Task<QUrl> moving =
                m_moveFile(result, policy, source != RenameSource::manual, audioLanguage,
                           source == RenameSource::reconciler);
            placedAt = co_await std::move(moving);
        } catch (...) {
            failure = std::current_exception();
        }
        if (self)
            self->m_claims.remove(key);
        if (failure)
            std::rethrow_exception(failure);
        result.newURL = placedAt;
    }

    RenameRecord record;
    record.originalURL = result.originalURL;
    record.newURL = result.newURL;
    record.date = clock.now();
    record.tmdbId = int(result.chosenMatch.id);
    // Whoever shuts the program down during a move gets the move's record, nothing more.
    if (!self)
        co_return record;

    m_dedup.recordProcessed(result.newURL, result.originalURL);
    m_statistics.recordRename(mediaType,
                              mediaType == MediaType::movie
                                  ? std::nullopt
                                  : std::optional<QString>(result.chosenMatch.title),
                              1, true);
    m_statistics.addHistoryEntry(result.originalURL.fileName(), result.newURL.fileName(),
                                 mediaType);

    if (mediaType == MediaType::movie && !inPlace) {
        const QString path = result.newURL.toLocalFile();
        QCoro::Task<> scan = m_plex.scanPath(path);
        absorbingFailure(std::move(scan), u"Plex scan of '%1'"_s.arg(path));
    }
    QCoro::Task<> sideEffects = m_followUp.runPostRenameSideEffects(result, mediaType, source);
    absorbingFailure(std::move(sideEffects),
                     u"Post-rename work for '%1'"_s.arg(result.newURL.fileName()));
    if (m_settings.autoDownloadSubtitles()
        || m_followUp.shouldFetchForeignLanguageSubtitles(result)) {
        SubtitleJob job;
        job.scopeFolder = result.destinationScopedURL.value_or(result.securityScopedURL);
        // Linux grants no per-folder access: access "starts" when the folder can be reached.
        job.accessStarted =
            platform::FolderBookmark::create(job.scopeFolder.toLocalFile()).succeeded();
        job.videoFile = result.newURL;
        job.tmdbId = int(result.chosenMatch.id);
        job.title = result.chosenMatch.title;
        if (mediaType != MediaType::movie) {
            const ParsedInfo &parsed = result.parsedInfo;
            job.season = parsed.originalSeason ? parsed.originalSeason : parsed.season;
            job.episode = parsed.originalEpisode ? parsed.originalEpisode : parsed.episode;
        }
        job.language = m_settings.subtitleLanguage();
        QCoro::Task<> subtitles = m_followUp.runSubtitleAutoDownload(job);
        absorbingFailure(std::move(subtitles),
                         u"Subtitle download for '%1'"_s.arg(job.videoFile.fileName()));
    }
    co_return record;
}

} // namespace kivora
