#include "renamer/classify/FinalProcessingHandOff.h"

#include "core/AppLogger.h"
#include "renamer/engine/FinalResolution.h"
#include "renamer/parsing/LocalParse.h"
#include "renamer/parsing/TvdbIdHint.h"
#include "renamer/search/TitleSearchSteps.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QCoro::Task<RenamerResult> FinalProcessingHandOff::process(AINormalizationResult answer,
                                                           FilePair file)
{
    const QString fileName = file.fileURL.fileName();
    AppLogger::shared().debug(u"--- Starting final processing for: %1 ---"_s.arg(fileName));
    // Read before the first suspension: the map belongs to the engine, and the hint depends on
    // nothing the parse works out.
    const std::optional<int> hint = tvdbIdHint(fileName, m_requestItems);
    TitleMatching &search = m_search;
    FinalResolution &resolution = m_resolution;

    const ParsedInfo parsed = co_await parseLocally(std::move(answer), fileName, &m_ai);
    const TitleMatchOutcome found = co_await search.searchAndMatchTMDB(
        parsed, fileName, file.fileURL, hint ? std::optional<qint64>(*hint) : std::nullopt);
    // The search may have corrected the parse; its reading is the one that counts from here.
    const RenamerResult result = co_await resolution.finalizeResult(
        found.match, found.alternatives, file.fileURL, found.parsedInfo, file.scopeURL,
        found.audioTrackMetadata);
    co_return result;
}

} // namespace kivora
