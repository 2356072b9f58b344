#include "renamer/scoring/WatchlistTvdbSignal.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// A requested title's id is strong evidence: agreeing outweighs every title signal.
struct WatchlistWeights
{
    qint64 sameTvdbId = 700'000;
    qint64 otherTvdbId = -400'000;
};
constexpr WatchlistWeights watchlistWeights;

} // namespace

void applyWatchlistTvdbSignal(ScoreSheet &sheet, std::optional<qint64> watchlistTvdbId,
                              const TMDB::TMDBTVDetails &details)
{
    if (!watchlistTvdbId || *watchlistTvdbId < 1 || !details.externalIds
        || !details.externalIds->tvdbId)
        return;
    const qint64 candidateId = *details.externalIds->tvdbId;
    if (candidateId == *watchlistTvdbId) {
        sheet.change(watchlistWeights.sameTvdbId,
                     u"    - BONUS: TVDB ID match! Candidate TVDb %1 == Watchlist TVDb %1"_s.arg(
                         QString::number(candidateId)));
    } else {
        sheet.change(
            watchlistWeights.otherTvdbId,
            u"    - PENALTY: TVDB ID mismatch. Candidate TVDb %1 != Watchlist TVDb %2"_s.arg(
                QString::number(candidateId), QString::number(*watchlistTvdbId)));
    }
}

} // namespace kivora
