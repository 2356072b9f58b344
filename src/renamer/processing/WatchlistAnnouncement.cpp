#include "renamer/processing/WatchlistAnnouncement.h"

#include "core/AppLogger.h"
#include "core/models/EpisodeLabel.h"
#include "platform/Clock.h"
#include "renamer/processing/PipelineEvents.h"
#include "renamer/processing/PlacedFiles.h"
#include "renamer/processing/PlexItemResolution.h"
#include "renamer/processing/ReGrabWindowAccess.h"
#include "renamer/processing/RequestItems.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

PipelineEvent readyEvent(const QString &message, const RequestItems::StatusDetails &details)
{
    PipelineEvent event;
    event.type = PipelineEvent::EventType::statusChanged;
    event.oldStatus = WatchlistStatus::processing;
    event.newStatus = WatchlistStatus::organized;
    event.message = message;
    event.severity = PipelineEvent::Severity::info;
    event.episodeTag = details.episodeTag;
    event.episodeTitle = details.episodeTitle;
    event.plexRatingKey = details.plexRatingKey;
    event.tmdbEpisodeTag = details.tmdbEpisodeTag;
    return event;
}

} // namespace

WatchlistAnnouncement::WatchlistAnnouncement(RequestItems &requestItems, PlexItemResolution &plex,
                                             PlacedFiles &placedFiles,
                                             ReGrabWindowAccess &reGrabWindows,
                                             PipelineEvents &events, platform::Clock &clock,
                                             AppLogger &logger)
    : m_requestItems(requestItems)
    , m_plex(plex)
    , m_placedFiles(placedFiles)
    , m_reGrabWindows(reGrabWindows)
    , m_events(events)
    , m_clock(clock)
    , m_logger(logger)
{ }

QCoro::Task<> WatchlistAnnouncement::announceWatchlistMatch(RenamerResult result)
{
    const qint64 tmdbId = result.chosenMatch.id;
    const QList<WatchlistItem> all = m_requestItems.requestItems();
    const MediaType kind =
        countsAsAnime(result, all) ? MediaType::anime : result.parsedInfo.mediaType;
    const QList<WatchlistItem> items = requestItemsFor(all, tmdbId, kind != MediaType::movie);
    if (items.isEmpty())
        co_return;
    // A copy: status changes made elsewhere while this waits are not seen by its own tests.
    const WatchlistItem item = items.first();
    if (item.mediaType == MediaType::movie && !activePipelineStatuses().contains(item.status))
        co_return;
    const QString path = result.newURL.toLocalFile();
    const QString fileName = QFileInfo(path).fileName();
    m_logger.info(
        u"Watchlist match found: '%1' matches watchlist item '%2'"_s.arg(fileName, item.title));

    const ParsedInfo &parsed = result.parsedInfo;
    RequestItems::StatusDetails details;
    if (parsed.season && parsed.episode)
        details.episodeTag = EpisodeLabel::tag(*parsed.season, *parsed.episode);
    if (parsed.episodeTitle && !parsed.episodeTitle->isEmpty())
        details.episodeTitle = parsed.episodeTitle;
    if (parsed.season && parsed.tmdbEpisodeNumber)
        details.tmdbEpisodeTag = EpisodeLabel::tag(*parsed.season, *parsed.tmdbEpisodeNumber);
    const bool organized = item.status == WatchlistStatus::organized;

    if (item.mediaType == MediaType::movie) {
        const std::optional<QString> key =
            co_await m_plex.resolveMovieRatingKey(tmdbId, item.title, item.year, fileName);
        if (key) {
            co_await m_plex.runPlexMatchCheck(item, *key, tmdbId);
            co_await m_requestItems.markDownloadedInPlex(item);
            details.plexRatingKey = key;
        } else {
            m_placedFiles.notePlaced(item.id, item.mediaType, path, m_clock.now());
        }
        // A film item is announced only from an active status, so it is never organized here.
        co_await m_requestItems.updateStatus(item, WatchlistStatus::organized, details);
        co_return;
    }

    if (!details.episodeTag) {
        // Without an episode Plex is not asked.
        if (organized) {
            const PipelineEvent event =
                readyEvent(item.title + u" is ready to be watched"_s, details);
            co_await m_events.recordEvent(item, event);
        } else {
            m_placedFiles.notePlaced(item.id, item.mediaType, path, m_clock.now());
            co_await m_requestItems.updateStatus(item, WatchlistStatus::organized, details);
        }
        co_return;
    }

    const QString tag = *details.episodeTag;
    const std::optional<QString> key = co_await m_plex.resolveEpisodeRatingKey(
        tmdbId, item.title, item.year, *parsed.season, *parsed.episode);
    details.plexRatingKey = key;
    if (organized) {
        const QHash<QString, QSet<QString>> known = m_requestItems.knownPlexEpisodes();
        const bool announced = known.value(watchlistIdText(item.id)).contains(tag)
            || known.value(u"tmdb-"_s + QString::number(item.tmdbId)).contains(tag);
        const bool windowOpen = item.sonarrId
            && m_reGrabWindows.isReGrabWindowOpen(*item.sonarrId, *parsed.season, *parsed.episode);
        if (announced && !windowOpen) {
            m_logger.info(u"%1 %2 was already announced; this import replaced the file, so no new "
                          u"Ready to Watch"_s.arg(item.title, tag));
            co_return;
        }
        const PipelineEvent event =
            readyEvent(u"%1 %2 is ready to be watched"_s.arg(item.title, tag), details);
        co_await m_events.recordEvent(item, event);
        if (key)
            m_requestItems.rememberKnownPlexEpisode(item, tag);
        co_return;
    }
    if (key) {
        co_await m_requestItems.markDownloadedInPlex(item);
        co_await m_requestItems.updateStatus(item, WatchlistStatus::organized, details);
        m_requestItems.rememberKnownPlexEpisode(item, tag);
        co_return;
    }
    m_placedFiles.notePlaced(item.id, item.mediaType, path, m_clock.now());
    co_await m_requestItems.updateStatus(item, WatchlistStatus::organized, details);
}

} // namespace kivora
