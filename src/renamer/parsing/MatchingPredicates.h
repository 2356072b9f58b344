#pragma once

#include "core/models/TMDBDetails.h"
#include "core/models/TMDBSearchResult.h"
#include "core/models/TMDBSeasonModels.h"
#include "core/models/WatchlistItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <exception>
#include <optional>

// Small stateless tests that title search, candidate scoring and season resolution share.
namespace kivora {

// Release groups known for anime, and the film and television groups (with the streaming-source
// tags that stand where a group would). Lower case, without "-", "_" or " ".
const QSet<QString> &knownAnimeReleaseGroups();
const QSet<QString> &knownGeneralReleaseGroups();

enum class ReleaseGroupKind { none = 0, anime = 1, general = 2 };

// The group lower-cased and stripped of "-", "_" and " ", looked up in the anime list first.
ReleaseGroupKind classifyReleaseGroup(const QString &group);

// True when `word` is empty or not a whole decimal integer (optional sign, 64-bit range).
bool isNotAnInteger(const QString &word);

// Whether a candidate title is the wanted entry of a numbered film series ("kestrel movie 2")
// rather than another franchise that merely contains the base title. All three texts are already
// lower-cased and normalised for search.
bool franchiseMovieMatch(const QString &candidateTitle, const QString &baseTitle,
                         const QString &fullTitle);

// How far a candidate's year text lies from `targetYear`; a missing or unreadable year counts as
// year 0, so it sorts after every real year. Saturates instead of overflowing.
std::int64_t yearDistance(const std::optional<QString> &year, int targetYear);

// Sort predicate for film candidates: the year nearest `targetYear` first, then more votes. Works
// on any record with `year` (optional text) and `voteCount`.
template<typename Candidate>
bool yearProximityOrder(const Candidate &a, const Candidate &b, int targetYear)
{
    const std::int64_t distanceA = yearDistance(a.year, targetYear);
    const std::int64_t distanceB = yearDistance(b.year, targetYear);
    if (distanceA != distanceB)
        return distanceA < distanceB;
    return a.voteCount > b.voteCount;
}

// The entries of a numbered film series in release order: by year text, ascending; a candidate
// without a year, or with an empty one, after all others. Stable, as are the orders below.
QList<TMDBSearchResult> sortedFranchiseCandidates(QList<TMDBSearchResult> candidates);

// The episodes or seasons of an episode group by their place in it; no place counts as 0.
QList<TMDB::TMDBEpisode> sortedByGroupOrder(QList<TMDB::TMDBEpisode> episodes);
QList<TMDB::TMDBGroupedSeason> sortedByGroupOrder(QList<TMDB::TMDBGroupedSeason> seasons);

// A series' fetched seasons by season number; no number counts as 0.
QList<TMDB::TMDBSeasonDetails> sortedBySeasonNumber(QList<TMDB::TMDBSeasonDetails> seasons);

// The seasons other than the specials (season 0), in order; a season without a number stays.
QList<TMDB::TMDBTVDetails::Season>
regularSeasons(const QList<TMDB::TMDBTVDetails::Season> &seasons);

// The items Radarr or Sonarr knows (with a `radarrId` or a `sonarrId`), in order: only their
// downloads appear in the services' histories.
QList<WatchlistItem> arrKnownItems(const QList<WatchlistItem> &items);

// Whether `error` says TMDB could not be reached: a TMDB answer of 429 or 5xx, the backend runner
// giving up or refusing (offline), or a request that got no answer at all. Any other TMDB error, a
// 404 among them, means TMDB did answer.
bool isTMDBUnreachable(const std::exception &error);

} // namespace kivora
