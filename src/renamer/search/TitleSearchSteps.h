#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "media/AudioTrackLanguages.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

// What one title search hands between its steps, and the steps that the title search calls but
// does not own: the numbered-franchise short-cut, the widening of series results (base series,
// film fallbacks, specials) and the conclusion (scoring, validation, AI help, the outcome).
namespace kivora {

// What the title search found for one file.
struct TitleMatchOutcome
{
    TMDBSearchResult match;
    QList<TMDBSearchResult> alternatives; // shown beside the match
    ParsedInfo parsedInfo; // the search's own copy of the parse, as the search left it
    std::optional<AudioTrackLanguages> audioTrackMetadata; // only when scoring read the file

    bool operator==(const TitleMatchOutcome &) const = default;
};

// The title search as final processing calls it: finds the TMDB title a parsed file name stands
// for and chooses among the candidates.
class TitleMatching
{
public:
    virtual ~TitleMatching() = default;

    // `watchlistTvdbId` is the TVDB id of the requested title the name belongs to, if any. Throws
    // when nothing fitting is found or TMDB fails.
    virtual QCoro::Task<TitleMatchOutcome>
    searchAndMatchTMDB(ParsedInfo parsedInfo, QString fileName, std::optional<QUrl> fileURL,
                       std::optional<qint64> watchlistTvdbId) = 0;
};

// The state of one title search as it passes from step to step.
struct TitleSearchState
{
    // As the caller gave them.
    ParsedInfo parsedInfo;
    QString fileName; // the file's last path component, extension included
    std::optional<QUrl> fileURL;
    std::optional<qint64> watchlistTvdbId;

    ParsedInfo workingInfo; // the search's copy of parsedInfo, which steps may change
    QString normalizedQuery; // the cleaned title every step compares against
    QString movieQuery; // film road only: what the film search was asked
    QList<TMDBSearchResult> results; // the current candidates, in order

    bool operator==(const TitleSearchState &) const = default;
};

// Finds the entry of a numbered film series ("Title Movie 3") for a file name. Never throws.
class FranchiseMovieSearch
{
public:
    virtual ~FranchiseMovieSearch() = default;
    virtual QCoro::Task<std::optional<TMDBSearchResult>>
    searchFranchiseMovie(QString fileName, ParsedInfo parsed) = 0;
};

// The series road's steps after the fallbacks that fill an empty list: the base-series search
// for anime, the film fallbacks for anime and specials and the special-film override. A failed
// search fails the whole title search.
class SeriesResultSteps
{
public:
    virtual ~SeriesResultSteps() = default;
    virtual QCoro::Task<TitleSearchState> widenSeriesResults(TitleSearchState state) = 0;
};

// The end every road shares: scoring and validation where they apply, AI tie-breaks and title
// correction, and the outcome, or RenamerError::tmdbLookupFailed when nothing fits.
class TitleSearchConclusion
{
public:
    virtual ~TitleSearchConclusion() = default;
    virtual QCoro::Task<TitleMatchOutcome> conclude(TitleSearchState state) = 0;
};

} // namespace kivora
