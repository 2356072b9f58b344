#include "renamer/episodes/ResolutionFlow.h"

#include "core/AppLogger.h"
#include "core/models/TMDBError.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/TitleText.h"
#include "renamer/RenamerError.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/AirGapRemapping.h"
#include "renamer/episodes/ArcNameSearch.h"
#include "renamer/episodes/EpisodeIndex.h"
#include "renamer/episodes/EpisodeTitles.h"
#include "renamer/episodes/NamingUtilities.h"
#include "renamer/episodes/SeasonResolution.h"
#include "renamer/search/YearFilteredSearch.h"
#include "tmdb/TMDBClient.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

struct ResolutionFlow::State
{
    EpisodeHandOver file;
    TMDB::TMDBTVDetails details;
    qint64 seasonCount = 0;
    bool arcResolved = false;
    bool revivalResolved = false;
    bool flatResolved = false;
    bool mergedRemapped = false;
};

namespace {

const QString english = u"en-US"_s;

QString pairText(qint64 season, qint64 episode)
{
    return u"S"_s + formatEpisodeNumber(season) + u"E"_s + formatEpisodeNumber(episode);
}

// Unnumbered seasons count: TMDB leaves the number out of seasons it has not filed yet.
qint64 seasonCountOf(const TMDB::TMDBTVDetails &details)
{
    if (!details.seasons)
        return 0;
    return std::count_if(
        details.seasons->cbegin(), details.seasons->cend(),
        [](const TMDB::TMDBTVDetails::Season &season) { return season.seasonNumber != 0; });
}

QString fileNameOf(const QUrl &url)
{
    return url.fileName();
}

bool usableTitle(const std::optional<QString> &title)
{
    return title && !title->isEmpty() && !isPlaceholderEpisodeTitle(*title);
}

QString mappingNote(qint64 fromSeason, qint64 fromEpisode, qint64 toSeason, qint64 toEpisode,
                    const QString &road)
{
    return u"Mapped "_s + pairText(fromSeason, fromEpisode) + u" \u2192 "_s
        + pairText(toSeason, toEpisode) + u" via "_s + road;
}

QString revivalKey(const QString &title)
{
    return text::normalizedSearchTitle(title).toLower();
}

struct RevivalEntry
{
    TMDBSearchResult result;
    qint64 seasonCount = 0;
    qint64 firstAirYear = 0;
};

} // namespace

QCoro::Task<RenamerResult> ResolutionFlow::finalizeResult(TMDBSearchResult match,
                                                          QList<TMDBSearchResult> alternatives,
                                                          QUrl fileURL, ParsedInfo parsed,
                                                          QUrl scopeURL,
                                                          std::optional<AudioTrackLanguages> tracks)
{
    EpisodeHandOver file;
    file.match = match;
    file.alternatives = alternatives;
    file.fileURL = fileURL;
    file.scopeURL = scopeURL;
    file.tracks = tracks;
    file.parsed = parsed;
    file.working = parsed;
    file.titleInHand = parsed.episodeTitle;

    if (!parsed.episode)
        co_return co_await withoutEpisode(file);
    if (match.kind == TMDBMediaKind::movie)
        co_return co_await m_confirmation.confirmAndPlace(file);
    co_return co_await seriesEpisode(file);
}

QCoro::Task<RenamerResult> ResolutionFlow::withoutEpisode(EpisodeHandOver file)
{
    AppLogger &log = AppLogger::shared();
    const ParsedInfo &parsed = file.parsed;
    const bool series = file.match.kind == TMDBMediaKind::series;
    const bool seasonZero = parsed.season == 0;

    if (seasonZero && series && parsed.episodeTitle && !parsed.episodeTitle->isEmpty()) {
        log.info(u"OVA/Special with no episode number. Searching TMDB Season 0 for episode title "
                 u"match: '"_s
                 + *parsed.episodeTitle + u"'"_s);
        std::optional<RenamerResult> found = co_await m_confirmation.seasonZeroTitleMatch(file);
        if (found)
            co_return *found;
    }
    if (parsed.airDate && series) {
        log.info(u"📅 Date-based episode detected: "_s + *parsed.airDate
                 + u". Searching TMDB seasons for matching air date..."_s);
        co_return co_await m_confirmation.airDateLookup(file);
    }
    if (parsed.mediaType != MediaType::movie && !parsed.airDate) {
        if (series && seasonZero) {
            const QString kind = parsed.mediaType == MediaType::anime ? u"anime"_s : u"series"_s;
            log.info(u"OVA/Special (Season 0) of series '%1' with no resolved episode for '%2'. "
                     u"Keeping as %3."_s.arg(file.match.title, fileNameOf(file.fileURL), kind));
            co_return co_await m_confirmation.confirmAndPlace(file);
        }
        const std::optional<qint64> season =
            parsed.season ? std::optional<qint64>(*parsed.season) : std::nullopt;
        const std::optional<QString> refusal = episodelessSeriesMessage(
            fileNameOf(file.fileURL), file.match.kind, file.match.title, season);
        if (refusal) {
            log.warning(*refusal);
            throw RenamerError::fileNotProcessable(*refusal);
        }
        if (!seasonZero) {
            file.working.mediaType = MediaType::movie;
            co_return co_await m_confirmation.confirmAndPlace(file);
        }
        log.info(u"OVA keyword detected but TMDB matched a movie ('"_s + file.match.title
                 + u"'). Treating as standalone OVA movie, not S00."_s);
        file.working.mediaType = MediaType::movie;
    }
    co_return co_await m_confirmation.confirmAndPlace(file);
}

QCoro::Task<RenamerResult> ResolutionFlow::seriesEpisode(EpisodeHandOver file)
{
    AppLogger &log = AppLogger::shared();
    State state;
    state.file = file;
    state.details = co_await m_engine.tmdb().tvDetails(file.match.id, english);
    state.seasonCount = seasonCountOf(state.details);

    const ParsedInfo &parsed = file.parsed;
    ParsedInfo &working = state.file.working;
    const qint64 parsedEpisode = *parsed.episode;

    if (parsed.season && state.seasonCount < *parsed.season
        && (parsed.seasonFromSxxExxPattern || parsed.seasonExplicitInFilename))
        state = co_await remapRevival(state);

    if (!working.season || working.season == 1) {
        const std::optional<qint64> arcSeason =
            arcNameSearch(fileNameOf(file.fileURL), working.title, state.details);
        if (arcSeason) {
            log.info(u"🎯 Arc name detected. Found season %1. Will use this season for SxxExx "
                     u"format."_s.arg(*arcSeason));
            working.season = int(*arcSeason);
            state.arcResolved = true;
        }
    }

    if (state.details.isAnime()) {
        working.mediaType = MediaType::anime;
    } else if (working.mediaType == MediaType::anime) {
        QString genres = u"none"_s;
        if (state.details.genres) {
            QStringList names;
            for (const TMDB::TMDBTVDetails::Genre &genre : *state.details.genres)
                if (genre.name)
                    names << *genre.name;
            genres = names.join(u", "_s);
        }
        log.info(u"Downgrading '%1' from anime to series — TMDB indicates this is not anime "
                 u"(originalLanguage: %2, genres: %3)."_s.arg(
                     working.title, state.details.originalLanguage.value_or(u"nil"_s), genres));
        working.mediaType = MediaType::series;
    }

    const std::optional<int> parsedSeason = parsed.season;
    if (working.season == 0) {
        log.debug(u"Season is 0 (Special/OVA). Keeping S00Exx format."_s);
    } else if (parsedEpisode == 0) {
        if (!working.season)
            working.season = 1;
        log.debug(u"Episode 0 detected (prologue). Forcing S"_s
                  + formatEpisodeNumber(*working.season) + u"E00 format."_s);
    } else if (state.arcResolved) {
        log.debug(u"Arc name resolved season. No further TMDB season resolution needed."_s);
    } else if (state.revivalResolved) {
        log.debug(u"Revival remapping resolved season %1. No further resolution needed."_s.arg(
            working.season.value_or(0)));
    } else if (parsedSeason && *parsedSeason >= 2 && state.seasonCount < *parsedSeason) {
        if (parsed.seasonFromSxxExxPattern)
            log.debug(u"Filename has explicit SxxExx season %1 > TMDB %2 season(s). SxxExx is "
                      u"literal — routing through air-gap for Episode Group resolution (will "
                      u"fall back to original numbers if groups can't help)."_s.arg(*parsedSeason)
                          .arg(state.seasonCount));
        else
            log.info(
                u"Filename has explicit season %1 but TMDB only has %2 season(s). Likely "
                u"merged-season anime. Will resolve to correct TMDB episode."_s.arg(*parsedSeason)
                    .arg(state.seasonCount));
        state = co_await mergedSeason(state);
    } else if (parsedSeason && *parsedSeason >= 2) {
        log.debug(u"Filename has explicit season %1 (> 1). TMDB has %2 season(s). Trusting "
                  u"SxxExx from filename."_s.arg(*parsedSeason)
                      .arg(state.seasonCount));
    } else if (working.season) {
        const qint64 episode = working.episode.value_or(int(parsedEpisode));
        const bool needed =
            co_await needsSeasonResolution(&m_engine, state.file.match.id, state.details, episode);
        if (needed) {
            log.info(u"Series uses continuous episode numbering on TMDB. Will resolve episode %1 "
                     u"to correct TMDB season."_s.arg(parsedEpisode));
            state = co_await resolveFlat(state);
        }
    } else {
        log.info(u"No season in filename. Will resolve episode %1 to TMDB season/episode."_s.arg(
            parsedEpisode));
        state = co_await resolveFlat(state);
    }

    state = co_await commonTail(state);
    state.file.seriesDetails = state.details;
    state.file.seasonCount = state.seasonCount;
    co_return co_await m_confirmation.confirmAndPlace(state.file);
}

QCoro::Task<ResolutionFlow::State> ResolutionFlow::remapRevival(State state)
{
    AppLogger &log = AppLogger::shared();
    const TMDBSearchResult match = state.file.match;
    const qint64 season = *state.file.parsed.season;
    const QString key = revivalKey(match.title);

    YearFilteredSearch search(m_engine.tmdb());
    const QList<TMDBSearchResult> results =
        co_await search.searchTMDBSeries(match.title, std::nullopt);

    QList<RevivalEntry> entries;
    for (const TMDBSearchResult &candidate : results.mid(0, 10)) {
        if (revivalKey(candidate.title) != key)
            continue;
        std::optional<TMDB::TMDBTVDetails> details;
        try {
            details = co_await m_engine.tmdb().tvDetails(candidate.id, english);
        } catch (...) {
            // One entry TMDB cannot show only narrows the choice.
            continue;
        }
        qint64 seasonCount = 0;
        qint64 episodes = 0;
        for (const TMDB::TMDBTVDetails::Season &entrySeason :
             details->seasons.value_or(QList<TMDB::TMDBTVDetails::Season>())) {
            if (entrySeason.seasonNumber.value_or(0) > 0) {
                ++seasonCount;
                episodes += entrySeason.episodeCount.value_or(0);
            }
        }
        const QString yearText = candidate.year
            ? *candidate.year
            : (details->firstAirDate ? details->firstAirDate->left(4) : u"0"_s);
        bool read = false;
        qint64 year = yearText.toLongLong(&read);
        if (!read)
            year = 0;
        if (seasonCount > 0 && year > 0 && episodes >= 2) {
            entries.append({candidate, seasonCount, year});
            log.debug(
                u"Revival candidate: '%1' (ID: %2, Year: %3, Seasons: %4, Episodes: %5)"_s.arg(
                    candidate.title, QString::number(candidate.id), QString::number(year),
                    QString::number(seasonCount), QString::number(episodes)));
        } else {
            log.debug(u"Revival skip: '%1' (ID: %2) — stub/placeholder entry (year: %3, seasons: "
                      u"%4, episodes: %5)."_s.arg(
                          candidate.title, QString::number(candidate.id), QString::number(year),
                          QString::number(seasonCount), QString::number(episodes)));
        }
    }

    const bool oneYear = std::all_of(entries.cbegin(), entries.cend(), [&](const RevivalEntry &e) {
        return e.firstAirYear == entries.first().firstAirYear;
    });
    if (entries.size() < 2 || oneYear)
        co_return state;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RevivalEntry &a, const RevivalEntry &b) {
                         return a.firstAirYear < b.firstAirYear;
                     });

    std::optional<RevivalEntry> chosen;
    qint64 mapped = 0;
    qint64 before = 0;
    for (const RevivalEntry &entry : entries) {
        const qint64 end = before + entry.seasonCount;
        if (before < season && season <= end) {
            chosen = entry;
            mapped = season - before;
            log.info(u"Revival/reboot detected: '%1' has %2 entries. Parsed S%3 falls into '%4' "
                     u"(%5, ID: %6) as S%7."_s.arg(
                         match.title, QString::number(entries.size()), formatEpisodeNumber(season),
                         entry.result.title, QString::number(entry.firstAirYear),
                         QString::number(entry.result.id), formatEpisodeNumber(mapped)));
            break;
        }
        before = end;
    }
    if (!chosen && season > before) {
        chosen = entries.last();
        mapped = season - (before - chosen->seasonCount);
        log.info(u"Revival/reboot detected: S%1 exceeds all known entries (total %2 seasons). "
                 u"Mapping to latest entry '%3' (%4) as S%5."_s.arg(
                     formatEpisodeNumber(season), QString::number(before), chosen->result.title,
                     QString::number(chosen->firstAirYear), formatEpisodeNumber(mapped)));
    }
    if (!chosen)
        co_return state;

    state.file.match = chosen->result;
    state.file.working.season = int(mapped);
    state.details = co_await m_engine.tmdb().tvDetails(chosen->result.id, english);
    state.seasonCount = seasonCountOf(state.details);
    state.revivalResolved = true;
    co_return state;
}

QCoro::Task<ResolutionFlow::State> ResolutionFlow::resolveFlat(State state)
{
    AppLogger &log = AppLogger::shared();
    const qint64 flat = *state.file.parsed.episode;
    const qint64 seriesID = state.file.match.id;
    state.flatResolved = true;

    struct Found
    {
        qint64 season = 0;
        qint64 episode = 0;
        std::optional<QString> title;
    };
    std::optional<Found> found;
    bool defaulted = false;
    bool tryIndex = true;

    log.info(u"🔍 TMDB Season Resolution: Resolving flat episode %1 for '%2'..."_s.arg(
        QString::number(flat), state.file.match.title));
    log.info(u"  - Strategy 1: Cumulative season walk..."_s);
    std::optional<QList<TMDB::TMDBSeasonDetails>> seasons;
    try {
        seasons = co_await allSeasonDetails(&m_engine, seriesID, state.details);
    } catch (const TMDB::TMDBError &error) {
        log.warning(u"  - Strategy 1 failed: "_s + error.errorDescription());
    } catch (const std::exception &error) {
        log.warning(u"  - Strategy 1 failed: "_s + QString::fromUtf8(error.what()));
    }
    if (seasons) {
        qint64 total = 0;
        for (const TMDB::TMDBSeasonDetails &season : *seasons) {
            if (!season.seasonNumber)
                continue;
            const QList<TMDB::TMDBEpisode> episodes =
                season.episodes.value_or(QList<TMDB::TMDBEpisode>());
            if (flat < total + 1 || flat > total + episodes.size()) {
                total += episodes.size();
                continue;
            }
            const TMDB::TMDBEpisode &record = episodes.at(flat - total - 1);
            std::optional<QString> title =
                record.name ? std::optional(record.name->trimmed()) : std::nullopt;
            if (!usableTitle(title))
                title.reset();
            log.info(u"  ✓ Resolved: episode %1 → S%2E%3 - '%4'"_s.arg(
                QString::number(flat), formatEpisodeNumber(*season.seasonNumber),
                formatEpisodeNumber(record.episodeNumber.value_or(0)),
                title.value_or(u"(no title)"_s)));
            tryIndex = false;
            if (record.episodeNumber)
                found = Found {*season.seasonNumber, *record.episodeNumber, title};
            else
                defaulted = true;
            break;
        }
        if (tryIndex)
            log.warning(u"  - Strategy 1: Episode %1 not found in cumulative season walk (total: "
                        u"%2)"_s.arg(flat)
                            .arg(total));
    }

    if (tryIndex) {
        log.info(u"  - Strategy 2: Episode Groups index..."_s);
        const std::optional<QList<AppRenamerEngine::TMDBEpisodeIndexEntry>> index =
            co_await buildEpisodeIndex(&m_engine, seriesID);
        if (!index) {
            log.warning(u"  - Episode Groups index could not be built"_s);
            defaulted = true;
        } else {
            const auto entry = std::find_if(index->cbegin(), index->cend(),
                                            [&](const AppRenamerEngine::TMDBEpisodeIndexEntry &e) {
                                                return e.flatEpisode == flat;
                                            });
            if (entry == index->cend()) {
                log.warning(u"  - Episode %1 not found in Episode Groups index"_s.arg(flat));
                defaulted = true;
            } else {
                log.info(u"  ✓ Found in Episode Groups: S%1E%2 - '%3'"_s.arg(
                    QString::number(entry->season.value_or(0)),
                    QString::number(entry->episode.value_or(0)), entry->title.value_or(u"nil"_s)));
                if (entry->season && entry->episode)
                    found = Found {*entry->season, *entry->episode, entry->title};
                else
                    defaulted = true;
            }
        }
    }

    ParsedInfo &working = state.file.working;
    if (defaulted || !found) {
        working.season = 1;
        working.episode = int(flat);
        log.warning(u"  ✗ Could not resolve episode %1 to TMDB season. Defaulting to S01E%2."_s.arg(
            QString::number(flat), formatEpisodeNumber(flat)));
        co_return state;
    }

    working.season = int(found->season);
    working.episode = int(found->episode);
    std::optional<QString> title = found->title;
    if (!title) {
        log.info(u"  - Strategy 3: Direct API lookup for S%1E%2..."_s.arg(found->season)
                     .arg(found->episode));
        const std::optional<EpisodeMatchResult> direct =
            co_await episodeTitle(&m_engine, seriesID, found->season, found->episode, flat);
        if (direct)
            title = direct->title;
    }
    if (title) {
        if (isPlaceholderEpisodeTitle(*title)) {
            log.info(u"  - Discarding generic/placeholder episode title: '"_s + *title + u"'"_s);
        } else {
            working.episodeTitle = title;
            state.file.titleInHand = title;
        }
    }
    log.info(u"  ✓ TMDB Season Resolution complete: episode %1 → S%2E%3"_s.arg(
        QString::number(flat), formatEpisodeNumber(found->season),
        formatEpisodeNumber(found->episode)));
    co_return state;
}

QCoro::Task<ResolutionFlow::State> ResolutionFlow::mergedSeason(State state)
{
    const qint64 season = *state.file.parsed.season;
    const qint64 episode = *state.file.parsed.episode;
    const bool remapToTMDB = m_engine.settings().airGapRemapToTMDB();
    const AirGapRemapResult answer = co_await remapAnimeEpisode(
        &m_engine, state.file.match.id, state.details, season, episode, remapToTMDB);

    ParsedInfo &working = state.file.working;
    working.season = int(answer.season);
    working.episode = int(answer.episode);
    if (usableTitle(answer.title)) {
        working.episodeTitle = answer.title;
        state.file.titleInHand = answer.title;
    }
    if (answer.season != season || answer.episode != episode) {
        state.file.remappingNote = mappingNote(season, episode, answer.season, answer.episode,
                                               u"merged-season resolution"_s);
        state.mergedRemapped = true;
    }
    AppLogger::shared().info(u"Merged-season resolution: %1 → %2 '%3'"_s.arg(
        pairText(season, episode), pairText(answer.season, answer.episode),
        answer.title.value_or(u"(no title)"_s)));
    co_return state;
}

QCoro::Task<ResolutionFlow::State> ResolutionFlow::commonTail(State state)
{
    AppLogger &log = AppLogger::shared();
    ParsedInfo &working = state.file.working;
    const ParsedInfo &parsed = state.file.parsed;
    const qint64 seriesID = state.file.match.id;

    if (!state.flatResolved && !state.arcResolved && parsed.season.value_or(0) <= 1) {
        const std::optional<qint64> arcSeason =
            arcNameSearch(fileNameOf(state.file.fileURL), working.title, state.details);
        if (arcSeason && working.season != arcSeason) {
            const QString old = working.season ? u"Optional(%1)"_s.arg(*working.season) : u"nil"_s;
            log.info(u"Overriding parsed season based on arc name match. Old: %1, New: %2"_s.arg(
                old, QString::number(*arcSeason)));
            working.season = int(*arcSeason);
        }
    }
    if (!working.season)
        working.season = 1;

    if (working.mediaType == MediaType::anime) {
        const qint64 season = *working.season;
        // After a merged-season remap the working pair is the one TMDB knows; mixing its season
        // with the file's old episode would ask about an episode nobody named.
        const qint64 episode = working.episode.value_or(0);
        if (m_engine.settings().enableAnimeAirGapLogic() && !state.flatResolved && season >= 1
            && episode >= 1 && !parsed.seasonExplicitInFilename) {
            const bool remapToTMDB = m_engine.settings().airGapRemapToTMDB();
            const AirGapRemapResult answer = co_await remapAnimeEpisode(
                &m_engine, seriesID, state.details, season, episode, remapToTMDB);
            working.season = int(answer.season);
            working.episode = int(answer.episode);
            working.endEpisode.reset();
            if (usableTitle(answer.title)) {
                working.episodeTitle = answer.title;
                state.file.titleInHand = answer.title;
            }
            if (answer.season != season || answer.episode != episode)
                state.file.remappingNote = mappingNote(season, episode, answer.season,
                                                       answer.episode, u"air-gap detection"_s);
        } else if (m_engine.settings().enableAnimeAirGapLogic() && season >= 1
                   && parsed.seasonExplicitInFilename) {
            log.debug(u"Air-Gap Logic: SKIPPED — season %1 was explicitly parsed from filename "
                      u"(e.g., ordinal/SxxExx/Roman numeral). Trusting %2."_s.arg(
                          QString::number(season), pairText(season, episode)));
        }
    }

    if (episodeTitleInHandStands(state.file.titleInHand))
        co_return state;
    const qint64 season = *working.season;
    const qint64 episode = working.episode.value_or(0);
    const std::optional<EpisodeMatchResult> result =
        co_await episodeTitle(&m_engine, seriesID, season, episode);
    if (result) {
        working.episodeTitle = result->title;
        state.file.episodeDetails = result;
        const auto number = [](std::optional<qint64> value) {
            return value ? QString::number(*value) : u"nil"_s;
        };
        log.info(u"TMDB episodeDetails response: requested %1, API returned episodeNumber=%2, "
                 u"seasonNumber=%3, title='%4'"_s.arg(pairText(season, episode),
                                                      number(result->episodeNumber),
                                                      number(result->seasonNumber), result->title));
        co_return state;
    }
    if (state.file.titleInHand)
        co_return state;
    if (working.mediaType == MediaType::anime && season >= 2 && parsed.seasonExplicitInFilename)
        co_return state;
    log.warning(
        u"⚠️ No usable episode title for '%1' %2 (TMDB ID: %3) — TMDB has none, or only "
        u"a placeholder. Naming the file without one; it will not be revisited if TMDB "
        u"publishes one later. If the numbering also looks wrong, the series match may "
        u"be."_s.arg(state.file.match.title, pairText(season, episode), QString::number(seriesID)));
    co_return state;
}

} // namespace kivora
