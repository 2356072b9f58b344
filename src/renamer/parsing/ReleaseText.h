#pragma once

#include "core/models/TMDBSearchResult.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Text operations on release names and titles that the engine shares: release groups, the search
// row of fetched details, seasons written as Roman numerals and the word tools of arc-name
// matching. Pure; safe on any thread.
namespace kivora {

namespace TMDB {
struct TMDBMovieDetails;
struct TMDBTVDetails;
} // namespace TMDB

// What a details request for one TMDB id answered: a film's or a series' details (include
// "core/models/TMDBDetails.h" to make one).
using TMDBDetails = std::variant<TMDB::TMDBMovieDetails, TMDB::TMDBTVDetails>;

// The release group of a file name: a leading "[Group]", else a trailing "-GROUP" that is no
// quality or codec tag, else a short leading "GRP-".
std::optional<QString> releaseGroup(const QString &fileName);

// The search row for details fetched by id: the kind, id, title, year (the date's first four
// characters), poster, overview, vote count (0 when unknown) and original language; no backdrop,
// release date or certification. Throws RenamerError (fileNotProcessable) when the details are a
// film's where a series is expected, or the other way round.
TMDBSearchResult searchResult(const TMDBDetails &details, bool isSeries);

// The season, 1 to 10, that a Roman numeral in a title or file name names.
std::optional<int> romanNumeralSeason(const QString &text);

// Levenshtein distance counted in user-perceived characters, case-sensitive.
int editDistance(const QString &a, const QString &b);

// Whether `acronym` (2 to 6 characters) is made of the initials of the phrase's significant words,
// allowing one slip for acronyms of four characters or more.
bool isAcronym(const QString &acronym, const QString &phrase);

// The words of `text` of at least three characters that are no stop words, lower-cased, in order
// and with repeats.
QStringList significantWords(const QString &text);

} // namespace kivora
