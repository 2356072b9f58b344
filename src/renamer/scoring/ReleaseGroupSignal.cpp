#include "renamer/scoring/ReleaseGroupSignal.h"

#include "renamer/parsing/MatchingPredicates.h"
#include "renamer/scoring/JapaneseOriginSignals.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Weights of the release-group signal. A Western group says less about a series than an anime
// fansub group does, so its amounts are smaller.
struct ReleaseGroupWeights
{
    qint64 animeGroupJapaneseAnimation = 100'000;
    qint64 animeGroupOtherOrigin = -50'000;
    qint64 westernGroupOtherOrigin = 50'000;
    qint64 westernGroupJapaneseAnimation = -30'000;
};
constexpr ReleaseGroupWeights releaseGroupWeights;

} // namespace

void applyReleaseGroupSignal(ScoreSheet &sheet, const std::optional<QString> &releaseGroup,
                             const TMDB::TMDBTVDetails &details)
{
    if (!releaseGroup)
        return;
    const ReleaseGroupKind kind = classifyReleaseGroup(*releaseGroup);
    const bool japaneseOrigin = isJapaneseOrigin(details);
    const bool japaneseAnimation = isJapaneseAnimation(details);
    // A Japanese live-action series is left alone by both lists.
    if (kind == ReleaseGroupKind::anime) {
        if (japaneseAnimation) {
            sheet.change(
                releaseGroupWeights.animeGroupJapaneseAnimation,
                u"    - BONUS: Anime release group '%1' + Japanese Animation candidate"_s.arg(
                    *releaseGroup));
        } else if (!japaneseOrigin) {
            sheet.change(
                releaseGroupWeights.animeGroupOtherOrigin,
                u"    - PENALTY: Anime release group '%1' but non-Japanese candidate"_s.arg(
                    *releaseGroup));
        }
    } else if (kind == ReleaseGroupKind::general) {
        if (!japaneseOrigin) {
            sheet.change(releaseGroupWeights.westernGroupOtherOrigin,
                         u"    - BONUS: Western release group '%1' + non-Japanese candidate"_s.arg(
                             *releaseGroup));
        } else if (japaneseAnimation) {
            sheet.change(
                releaseGroupWeights.westernGroupJapaneseAnimation,
                u"    - PENALTY: Western release group '%1' but Japanese Animation candidate"_s.arg(
                    *releaseGroup));
        }
    }
}

} // namespace kivora
