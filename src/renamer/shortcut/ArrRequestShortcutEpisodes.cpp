#include "arr/DownloadCompletionLedger.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "platform/Clock.h"
#include "renamer/RenamerError.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/NamingUtilities.h"
#include "renamer/shortcut/ArrRequestShortcut.h"

#include <QPointer>

#include <functional>

using namespace Qt::Literals::StringLiterals;

// The series branch of the shortcut: Sonarr's history of the series, then Sonarr's parse of the
// name, then the name's own numbers mapped through Sonarr's episode list.
namespace kivora {
namespace {

QString twoDigitsOrUnknown(std::optional<int> number)
{
    return number ? formatEpisodeNumber(*number) : u"?"_s;
}

const SonarrFullEpisode *episodeWith(const QList<SonarrFullEpisode> &episodes,
                                     const std::function<bool(const SonarrFullEpisode &)> &fits)
{
    for (const SonarrFullEpisode &episode : episodes) {
        if (fits(episode))
            return &episode;
    }
    return nullptr;
}

const SonarrFullEpisode *episodeWithAbsolute(const QList<SonarrFullEpisode> &episodes,
                                             qint64 absolute)
{
    return episodeWith(episodes, [absolute](const SonarrFullEpisode &episode) {
        return episode.absoluteEpisodeNumber == absolute;
    });
}

// The end of a range read through Sonarr's absolute numbers belongs to the range only when it
// lies in the same season, at or after its first episode: S01E12-E01 would name another file.
std::optional<int> endInSeason(const SonarrFullEpisode &end, std::optional<int> season,
                               std::optional<int> episode)
{
    if (season && episode && end.seasonNumber == *season && end.episodeNumber >= *episode)
        return int(end.episodeNumber);
    AppLogger::shared().info(u"⚡ Sonarr range end S%1E%2 lies outside the range starting at "
                             u"S%3E%4. Leaving the end episode out."_s.arg(
                                 formatEpisodeNumber(end.seasonNumber),
                                 formatEpisodeNumber(end.episodeNumber), twoDigitsOrUnknown(season),
                                 twoDigitsOrUnknown(episode)));
    return std::nullopt;
}

// Sonarr writes "no season" as -1 (older versions as 0); a season 0 of an absolute-numbered
// name without episode numbers is that same "no season", not the specials.
std::optional<int> parsedSeason(const SonarrParseResult &parsed)
{
    if (!parsed.seasonNumber || *parsed.seasonNumber < 0)
        return std::nullopt;
    if (*parsed.seasonNumber == 0 && parsed.isAbsoluteNumbering && parsed.episodeNumbers.isEmpty())
        return std::nullopt;
    return int(*parsed.seasonNumber);
}

void logParseResolved(const QString &fileName, const ArrRequestShortcut::EpisodeInfo &info)
{
    QString line = u"⚡ Sonarr parse resolved '%1' → S%2E%3"_s.arg(
        fileName, twoDigitsOrUnknown(info.season), twoDigitsOrUnknown(info.episode));
    if (info.endEpisode)
        line += u"-E"_s + formatEpisodeNumber(*info.endEpisode);
    AppLogger::shared().info(line);
}

} // namespace

QCoro::Task<std::optional<ArrRequestShortcut::EpisodeInfo>>
ArrRequestShortcut::resolveBypassEpisode(WatchlistItem item, QString fileName)
{
    const QPointer<ArrRequestShortcut> self(this);
    AppLogger &log = AppLogger::shared();
    const std::optional<SonarrConnection> sonarr = usableSonarr();

    if (sonarr && item.sonarrId) {
        std::optional<SonarrService::GrabbedEpisodeMatch> grab;
        std::exception_ptr historyError;
        try {
            grab =
                co_await m_engine.sonarrService().grabbedEpisode(fileName, *item.sonarrId, *sonarr);
        } catch (...) {
            historyError = std::current_exception();
        }
        if (!self)
            co_return std::nullopt;
        if (historyError)
            log.debug(u"⚡ Sonarr history lookup failed for '%1': %2"_s.arg(
                fileName, describeRenamerFailure(historyError)));
        if (grab) {
            m_ledger.recordCompleted(u"Sonarr"_s, grab->downloadId, m_engine.clock().now());
            QString line = u"⚡ Sonarr history matched '%1' → S%2E%3"_s.arg(
                fileName, formatEpisodeNumber(grab->seasonNumber),
                formatEpisodeNumber(grab->episodeNumber));
            if (grab->episodeTitle)
                line += u" - "_s + *grab->episodeTitle;
            log.info(line);
            EpisodeInfo info;
            info.season = int(grab->seasonNumber);
            info.episode = int(grab->episodeNumber);
            info.episodeTitle = grab->episodeTitle;
            co_return info;
        }
    }

    if (sonarr) {
        const std::optional<EpisodeInfo> parsed = co_await parsedBySonarr(fileName, item, *sonarr);
        if (!self)
            co_return std::nullopt;
        if (parsed)
            co_return endChecks(*parsed, fileName);
    }

    const std::optional<LocalEpisodeParse> local = parseLocalEpisode(fileName);
    EpisodeInfo info;
    if (sonarr && item.sonarrId) {
        info = co_await mappedThroughEpisodeList(local, *item.sonarrId, *sonarr);
        if (!self)
            co_return std::nullopt;
    } else if (local) {
        info.season = local->season;
        info.episode = local->episode;
        info.endEpisode = local->endEpisode;
        info.airDate = local->airDate;
    }
    info.seasonExplicit = local && local->season;
    if (!info.season && !info.episode && local && local->absoluteEpisode) {
        log.info(u"⚡ Sonarr could not map absolute episode %1. Forwarding as flat episode for "
                 u"TMDB resolution."_s.arg(*local->absoluteEpisode));
        info.episode = local->absoluteEpisode;
    }
    co_return endChecks(info, fileName);
}

// Sonarr's reading of the name; none when Sonarr failed or gave neither season nor episode, so
// the name's own numbers are tried.
QCoro::Task<std::optional<ArrRequestShortcut::EpisodeInfo>>
ArrRequestShortcut::parsedBySonarr(QString fileName, WatchlistItem item,
                                   SonarrConnection connection)
{
    const QPointer<ArrRequestShortcut> self(this);
    AppLogger &log = AppLogger::shared();
    std::optional<SonarrParseResult> parsed;
    std::exception_ptr parseError;
    try {
        parsed = co_await m_engine.sonarrService().parse(fileName, connection);
    } catch (...) {
        parseError = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (parseError) {
        log.debug(u"⚡ Sonarr parse failed for '%1': %2. Trying regex fallback."_s.arg(
            fileName, describeRenamerFailure(parseError)));
        co_return std::nullopt;
    }
    if (!parsed)
        co_return std::nullopt;

    EpisodeInfo info;
    info.season = parsedSeason(*parsed);
    if (!parsed->episodeNumbers.isEmpty())
        info.episode = int(parsed->episodeNumbers.first());
    if (parsed->episodeNumbers.size() >= 2)
        info.endEpisode = int(parsed->episodeNumbers.last());
    info.seasonExplicit = info.season.has_value();

    const std::optional<qint64> seriesKey =
        item.sonarrId ? std::optional<qint64>(*item.sonarrId) : parsed->seriesId;
    if (!parsed->isAbsoluteNumbering || parsed->absoluteEpisodeNumbers.isEmpty() || !seriesKey) {
        if (!info.season && !info.episode)
            co_return std::nullopt;
        logParseResolved(fileName, info);
        co_return info;
    }

    const qint64 absolute = parsed->absoluteEpisodeNumbers.first();
    LRUCache<qint64, QList<SonarrFullEpisode>> &cache = m_engine.sonarrEpisodeCache();
    if (!cache.find(*seriesKey)) {
        std::optional<QList<SonarrFullEpisode>> loaded;
        try {
            loaded = co_await m_engine.sonarrService().episodes(*seriesKey, connection);
        } catch (...) { }
        if (!self)
            co_return std::nullopt;
        // A failed load also drops a list stored meanwhile, so the next file asks again.
        m_engine.sonarrEpisodeCache().set(*seriesKey, std::move(loaded));
    }
    const std::optional<QList<SonarrFullEpisode>> episodes =
        m_engine.sonarrEpisodeCache().value(*seriesKey);
    const SonarrFullEpisode *found = episodes ? episodeWithAbsolute(*episodes, absolute) : nullptr;
    if (!found) {
        log.info(u"⚡ Sonarr absolute episode %1 not found in episode cache. Clearing season for "
                 u"TMDB resolution."_s.arg(absolute));
        info.season.reset();
        info.episode = int(absolute);
        info.episodeTitle.reset();
        info.seasonExplicit = false;
    } else {
        if (info.season && found->seasonNumber != *info.season) {
            log.info(u"⚡ Sonarr absolute mapping would change S%1E%2 → S%3E%4. Keeping filename "
                     u"season for air-gap/Episode Groups resolution."_s.arg(
                         formatEpisodeNumber(*info.season),
                         formatEpisodeNumber(parsed->episodeNumbers.value(0, 0)),
                         formatEpisodeNumber(found->seasonNumber),
                         formatEpisodeNumber(found->episodeNumber)));
            info.seasonExplicit = true;
        } else {
            info.season = int(found->seasonNumber);
            info.episode = int(found->episodeNumber);
            info.seasonExplicit = false;
        }
        if (found->title && !found->title->isEmpty())
            info.episodeTitle = found->title;
        QString line = u"⚡ Sonarr parse + absolute mapping: '%1' → S%2E%3"_s.arg(
            fileName, formatEpisodeNumber(found->seasonNumber),
            formatEpisodeNumber(found->episodeNumber));
        if (info.episodeTitle)
            line += u" - "_s + *info.episodeTitle;
        log.info(line);
    }
    if (episodes && parsed->absoluteEpisodeNumbers.size() >= 2) {
        if (const SonarrFullEpisode *end =
                episodeWithAbsolute(*episodes, parsed->absoluteEpisodeNumbers.last()))
            info.endEpisode = endInSeason(*end, info.season, info.episode);
    }
    logParseResolved(fileName, info);
    co_return info;
}

QCoro::Task<ArrRequestShortcut::EpisodeInfo>
ArrRequestShortcut::mappedThroughEpisodeList(std::optional<LocalEpisodeParse> local,
                                             qint64 seriesId, SonarrConnection connection)
{
    const QPointer<ArrRequestShortcut> self(this);
    AppLogger &log = AppLogger::shared();
    EpisodeInfo info;
    if (local) {
        info.season = local->season;
        info.episode = local->episode;
        info.endEpisode = local->endEpisode;
        info.airDate = local->airDate;
    }

    if (!m_engine.sonarrEpisodeCache().find(seriesId)) {
        std::optional<QList<SonarrFullEpisode>> loaded;
        std::exception_ptr loadError;
        try {
            loaded = co_await m_engine.sonarrService().episodes(seriesId, connection);
        } catch (...) {
            loadError = std::current_exception();
        }
        if (!self)
            co_return info;
        if (loaded) {
            const qsizetype count = loaded->size();
            m_engine.sonarrEpisodeCache().insert(seriesId, std::move(*loaded));
            log.info(u"⚡ Sonarr episode cache loaded: %1 episodes for seriesId=%2"_s.arg(
                QString::number(count), QString::number(seriesId)));
        } else {
            log.warning(
                u"⚡ Sonarr episode fetch failed for seriesId=%1: %2. Falling back to "
                u"TMDB."_s.arg(QString::number(seriesId), describeRenamerFailure(loadError)));
        }
    }
    // Read again: another file's task may have stored the list while this one waited.
    const std::optional<QList<SonarrFullEpisode>> episodes =
        m_engine.sonarrEpisodeCache().value(seriesId);
    if (!episodes)
        co_return info;

    const SonarrFullEpisode *matched = nullptr;
    if (!info.season || !info.episode) {
        if (local && local->absoluteEpisode) {
            const int absolute = *local->absoluteEpisode;
            matched = episodeWithAbsolute(*episodes, absolute);
            if (matched) {
                info.season = int(matched->seasonNumber);
                info.episode = int(matched->episodeNumber);
                log.info(u"⚡ Sonarr absolute mapping: %1 → S%2E%3"_s.arg(
                    QString::number(absolute), formatEpisodeNumber(*info.season),
                    formatEpisodeNumber(*info.episode)));
            }
        } else if (info.airDate) {
            const QString date = *info.airDate;
            matched = episodeWith(*episodes, [&date](const SonarrFullEpisode &episode) {
                return episode.airDateUtc && episode.airDateUtc->startsWith(date);
            });
            if (matched) {
                info.season = int(matched->seasonNumber);
                info.episode = int(matched->episodeNumber);
                info.airDate.reset();
                log.info(u"⚡ Sonarr date-based mapping: %1 → S%2E%3"_s.arg(
                    date, formatEpisodeNumber(*info.season), formatEpisodeNumber(*info.episode)));
            } else {
                log.info(u"⚡ Sonarr has no episode matching air date %1. Will resolve via TMDB "
                         u"in finalizeResult."_s.arg(date));
            }
        }
    } else {
        const int season = *info.season;
        const int number = *info.episode;
        matched = episodeWith(*episodes, [season, number](const SonarrFullEpisode &episode) {
            return episode.seasonNumber == season && episode.episodeNumber == number;
        });
    }

    if (local && local->absoluteEndEpisode) {
        if (const SonarrFullEpisode *end =
                episodeWithAbsolute(*episodes, *local->absoluteEndEpisode))
            info.endEpisode = endInSeason(*end, info.season, info.episode);
    }

    if (matched && matched->title && !matched->title->isEmpty()) {
        info.episodeTitle = matched->title;
        log.info(u"⚡ Sonarr episode metadata: S%1E%2 - %3"_s.arg(
            formatEpisodeNumber(matched->seasonNumber), formatEpisodeNumber(matched->episodeNumber),
            *matched->title));
    }
    co_return info;
}

std::optional<ArrRequestShortcut::EpisodeInfo>
ArrRequestShortcut::endChecks(EpisodeInfo info, const QString &fileName) const
{
    if (info.episode || info.airDate)
        return info;
    if (info.season) {
        AppLogger::shared().warning(
            u"⚡ Watchlist bypass: season %1 found but no episode number for '%2'. Falling back "
            u"to AI for proper resolution."_s.arg(QString::number(*info.season), fileName));
        return std::nullopt;
    }
    AppLogger::shared().warning(
        u"⚡ Watchlist bypass: no episode info resolved for series/anime file '%1' after all "
        u"strategies (Sonarr history → parse → regex). Episode number will be missing."_s.arg(
            fileName));
    return info;
}

} // namespace kivora
