#pragma once

#include "core/models/TMDBSearchModels.h"
#include "core/models/TMDBSearchResult.h"
#include "renamer/scoring/ScoreSheet.h"

#include <QString>

#include <optional>

// The text measures that choose among a search's candidates: alternative titles, episode
// overviews, specials' titles and how far a match strays from the searched title. Pure functions.
namespace kivora {

// `text` without anything but ASCII lower-case letters, digits and blanks; accented letters go.
QString keptAsciiAlphanumerics(const QString &text);

// `title` lower-cased with everything but ASCII letters, digits and blanks dropped (not folded:
// "Pokémon" gives "pokmon"), blank runs made one space, trimmed.
QString alphanumericKey(const QString &title);

// Raises `sheet` by the bonus of the first alternative title whose key equals, holds or is held
// by `queryKey` (the alphanumeric key of the searched title), and writes why, quoting
// `searchTitle`. Later titles are not looked at, even one that would give more. Returns the bonus.
qint64 applyAlternativeTitleBonus(ScoreSheet &sheet, const TMDB::TMDBAlternativeTitles &titles,
                                  const QString &queryKey, const QString &searchTitle);

// The share of an episode overview's keywords (four letters or more, common words left out) that
// appear anywhere in the file name, from 0 to 1.
double overviewKeywordRelevance(const QString &overview, const QString &fileName);

// Raises `sheet` by 200000 times `relevance` when it is above 0.1, and writes why. Returns the
// bonus.
qint64 applyOverviewBonus(ScoreSheet &sheet, double relevance, const QString &title);

// The form a special's title is compared in: lower-case ASCII letters, digits and single spaces.
QString ovaForm(const QString &text);

// How well `candidate` fits a special searched as `queryForm` (its `ovaForm`): equal beats
// holding the query beats being held by it; a series weighs more than a film.
qint64 ovaScore(const QString &queryForm, const TMDBSearchResult &candidate);

// Whether a match's title resembles the searched title well enough to keep it: one holds the
// other once both are lower-cased and folded, or half the searched words of three letters or more
// are in the match. `overlap` receives the share of searched words found.
bool resemblesSearchTitle(const QString &searchTitle, const QString &matchTitle, double &overlap);

} // namespace kivora
