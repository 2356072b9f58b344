#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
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

// The Unicode letters (and their combining marks) of `text`, in order.
QString lettersOnly(const QString &text);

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

} // namespace kivora
