#include "renamer/processing/PlexItemResolution.h"

#include "core/AppLogger.h"
#include "core/models/EpisodeLabel.h"
#include "platform/Clock.h"
#include "renamer/processing/PipelineEvents.h"
#include "renamer/processing/PlexItems.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

PlexItemResolution::PlexItemResolution(PlexItems &plex, PipelineEvents &events,
                                       platform::Clock &clock, AppLogger &logger)
    : m_plex(plex)
    , m_events(events)
    , m_clock(clock)
    , m_logger(logger)
{ }

QCoro::Task<std::optional<QString>>
PlexItemResolution::resolveEpisodeRatingKey(qint64 tmdbId, QString title, std::optional<int> year,
                                            int season, int episode)
{
    if (m_plex.connectionState().kind != PlexConnectionState::Kind::connected)
        co_return std::nullopt;
    const QString label = title + u' ' + EpisodeLabel::tag(season, episode);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const PlexItems::EpisodeCheck check =
            co_await m_plex.checkEpisodeInPlex(title, year, tmdbId, season, episode);
        if (check.inPlex && check.episodes) {
            // Only the first entry with these numbers counts, even when it has no key.
            const auto entry = std::find_if(
                check.episodes->begin(), check.episodes->end(), [&](const PlexEpisodeInfo &info) {
                    return info.seasonNumber == season && info.episodeNumber == episode;
                });
            if (entry != check.episodes->end() && entry->ratingKey
                && !entry->ratingKey->isEmpty()) {
                m_logger.info(u"Plex ratingKey resolved for %1: %2 (attempt %3/%4)"_s.arg(
                    label, *entry->ratingKey, QString::number(attempt), QString::number(attempts)));
                co_return QString(*entry->ratingKey);
            }
        }
        if (attempt < attempts) {
            const bool slept = co_await m_clock.sleep(pause);
            Q_UNUSED(slept); // an interrupted pause only makes the next attempt come sooner
        }
    }
    m_logger.info(u"Plex ratingKey not yet available for %1 after %2 attempts — notification will "
                  u"proceed without it"_s.arg(label, QString::number(attempts)));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>>
PlexItemResolution::resolveMovieRatingKey(qint64 tmdbId, QString title, std::optional<int> year,
                                          QString fileName)
{
    if (m_plex.connectionState().kind != PlexConnectionState::Kind::connected)
        co_return std::nullopt;
    const QString label = u"%1 (%2)"_s.arg(title, year ? QString::number(*year) : u"?"_s);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const PlexDuplicateCheck check =
            co_await m_plex.checkTitleInPlex(title, year, tmdbId, fileName);
        if (check.existsInPlex && check.plexItemId && !check.plexItemId->isEmpty()) {
            m_logger.info(u"Plex ratingKey resolved for %1: %2 (attempt %3/%4)"_s.arg(
                label, *check.plexItemId, QString::number(attempt), QString::number(attempts)));
            co_return QString(*check.plexItemId);
        }
        if (attempt < attempts) {
            const bool slept = co_await m_clock.sleep(pause);
            Q_UNUSED(slept);
        }
    }
    m_logger.info(u"Plex ratingKey not yet available for %1 after %2 attempts — Plex "
                  u"reconciliation will backfill"_s.arg(label, QString::number(attempts)));
    co_return std::nullopt;
}

QCoro::Task<> PlexItemResolution::runPlexMatchCheck(WatchlistItem item, QString ratingKey,
                                                    qint64 tmdbId)
{
    const PlexMatchOutcome outcome = co_await m_plex.verifyMatch(ratingKey, tmdbId, item.year);
    using Kind = PlexMatchOutcome::Kind;
    if (outcome.kind == Kind::alreadyCorrect || outcome.kind == Kind::unreachable)
        co_return;
    m_logger.warning(
        u"Plex match check: '%1' (tmdb:%2) ratingKey %3 was matched to another title "
        u"— re-match: %4"_s.arg(item.title, QString::number(tmdbId), ratingKey, outcome.logText()));
    const std::optional<QString> message = PlexMatchOutcome::householdMessage(item.title, outcome);
    if (!message)
        co_return;
    PipelineEvent event;
    event.type = PipelineEvent::EventType::info;
    event.message = message;
    event.severity = outcome.kind == Kind::corrected ? PipelineEvent::Severity::info
                                                     : PipelineEvent::Severity::warning;
    co_await m_events.recordEvent(item, event);
}

} // namespace kivora
