#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "renamer/RenamerResult.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace kivora {

class AppRenamerEngine;
class FinalResolution;
class OpenAIClientProtocol;

// The user's corrections of a wrong match, for the results list: a re-match to another candidate
// of the first identification, and a manual match to a title found by hand. Both skip the
// identification and hand the file straight to the season, episode and placement step; their
// failures are that step's (or the AI parser's) errors, unchanged. Main thread; every
// collaborator must outlive the calls.
class MatchCorrections
{
public:
    MatchCorrections(AppRenamerEngine &engine, FinalResolution &resolution,
                     OpenAIClientProtocol &ai)
        : m_engine(engine)
        , m_resolution(resolution)
        , m_ai(ai)
    { }

    // The file of `earlier` as `candidate`, keeping `earlier`'s alternatives and reading its audio
    // languages again. Once it succeeds, files with the same parsed title get `candidate` (kind
    // included) from then on.
    QCoro::Task<RenamerResult> rematch(RenamerResult earlier, TMDBSearchResult candidate);
    // The file as `candidate`, with the parse the user confirmed; the candidate is the only
    // alternative.
    QCoro::Task<RenamerResult> manualMatch(QUrl fileURL, QUrl scopeURL, ParsedInfo parsed,
                                           TMDBSearchResult candidate);
    // TMDB's series (or films) for `query`, with no year, in TMDB's order.
    QCoro::Task<QList<TMDBSearchResult>> searchTMDB(QString query, bool isSeries);

    // What a re-match knows of the file: a film candidate's title and year with the name's
    // release group; for a series, the candidate's title with the name's own numbers, or the AI
    // parser's reading, unchanged, when the name has no episode, absolute number or air date.
    QCoro::Task<ParsedInfo> rematchParsedInfo(QString fileName, TMDBSearchResult selection);

private:
    AppRenamerEngine &m_engine;
    FinalResolution &m_resolution;
    OpenAIClientProtocol &m_ai;
};

} // namespace kivora
