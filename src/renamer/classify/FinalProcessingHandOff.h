#pragma once

#include "core/models/WatchlistItem.h"
#include "renamer/engine/FinalProcessing.h"

#include <QHash>
#include <QString>

namespace kivora {

class FinalResolution;
class OpenAIClientProtocol;
class TitleMatching;

// From a checked AI answer to the file's result, one step after the other: the local parse of
// the name, the TVDB hint from the request list, the TMDB search and choice, then season,
// episode, name and place. Any step's failure is the file's, passed on as it was thrown.
class FinalProcessingHandOff final : public FinalProcessing
{
public:
    // `requestItemsByReleaseTitle` is the engine's map of grabbed release titles to request
    // items. Everything given must outlive this object.
    FinalProcessingHandOff(OpenAIClientProtocol &ai,
                           const QHash<QString, WatchlistItem> &requestItemsByReleaseTitle,
                           TitleMatching &search, FinalResolution &resolution)
        : m_ai(ai)
        , m_requestItems(requestItemsByReleaseTitle)
        , m_search(search)
        , m_resolution(resolution)
    { }

    QCoro::Task<RenamerResult> process(AINormalizationResult answer, FilePair file) override;

private:
    OpenAIClientProtocol &m_ai;
    const QHash<QString, WatchlistItem> &m_requestItems;
    TitleMatching &m_search;
    FinalResolution &m_resolution;
};

} // namespace kivora
