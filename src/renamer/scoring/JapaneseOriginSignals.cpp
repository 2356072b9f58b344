#include "renamer/scoring/JapaneseOriginSignals.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr qint64 animationGenreId = 16;

// Weights of the audio signals.
struct AudioWeights
{
    qint64 japaneseAudioJapaneseAnimation = 400'000;
    qint64 japaneseAudioJapaneseOrigin = 200'000;
    qint64 japaneseAudioOtherOrigin = -300'000;
    qint64 englishOnlyJapaneseAnimation = -50'000;
    qint64 englishAudioOtherOrigin = 100'000;
    qint64 dualAudio = 150'000;
};
constexpr AudioWeights audioWeights;

bool hasAnyCode(const QStringList &codes, const QString &two, const QString &three)
{
    return codes.contains(two) || codes.contains(three);
}

} // namespace

bool isJapaneseOrigin(const TMDB::TMDBTVDetails &details)
{
    return details.originalLanguage.value_or(QString()) == u"ja"_s;
}

bool isAnimation(const TMDB::TMDBTVDetails &details)
{
    return details.genres
        && std::any_of(details.genres->cbegin(), details.genres->cend(),
                       [](const TMDB::TMDBTVDetails::Genre &genre) {
                           return genre.id == animationGenreId;
                       });
}

bool isJapaneseAnimation(const TMDB::TMDBTVDetails &details)
{
    return isJapaneseOrigin(details) && isAnimation(details);
}

void applyFranchiseMismatch(ScoreSheet &sheet, qint64 coreWordPenalty)
{
    if (coreWordPenalty <= 0)
        return;
    sheet.change(-coreWordPenalty,
                 u"    - PENALTY: Franchise mismatch detected. Penalty: -"_s
                     + QString::number(coreWordPenalty));
}

void applyAudioLanguageSignals(ScoreSheet &sheet, const TMDB::TMDBTVDetails &details,
                               const std::optional<AudioTrackLanguages> &audio)
{
    if (!audio || audio->audioLanguages.isEmpty())
        return;
    const QStringList &codes = audio->audioLanguages;
    sheet.note(u"    - Audio tracks detected: [%1] (%2 track(s))"_s.arg(
        codes.join(u", "_s), QString::number(audio->audioTrackCount)));

    const bool japaneseAudio = hasAnyCode(codes, u"ja"_s, u"jpn"_s);
    const bool englishAudio = hasAnyCode(codes, u"en"_s, u"eng"_s);
    const bool japaneseOrigin = isJapaneseOrigin(details);
    const bool japaneseAnimation = isJapaneseAnimation(details);

    if (japaneseAudio) {
        if (japaneseAnimation) {
            sheet.change(
                audioWeights.japaneseAudioJapaneseAnimation,
                u"    - BONUS: Japanese audio track matches Japanese Animation candidate"_s);
        } else if (japaneseOrigin) {
            sheet.change(audioWeights.japaneseAudioJapaneseOrigin,
                         u"    - BONUS: Japanese audio track matches Japanese-origin candidate"_s);
        } else {
            sheet.change(audioWeights.japaneseAudioOtherOrigin,
                         u"    - PENALTY: Japanese audio track but candidate is not "
                         u"Japanese-origin ('"_s
                             + details.originalLanguage.value_or(QString()) + u"')"_s);
            return;
        }
        if (englishAudio && audio->audioTrackCount > 1) {
            sheet.change(
                audioWeights.dualAudio,
                u"    - BONUS: Dual-audio (JA+EN) file strongly indicates anime release"_s);
        }
        return;
    }
    if (!englishAudio)
        return;
    if (japaneseAnimation) {
        sheet.change(audioWeights.englishOnlyJapaneseAnimation,
                     u"    - PENALTY (mild): English-only audio but candidate is Japanese "
                     u"Animation. Possible dub"_s);
    } else if (!japaneseOrigin) {
        sheet.change(audioWeights.englishAudioOtherOrigin,
                     u"    - BONUS: English audio track matches non-Japanese candidate"_s);
    }
}

} // namespace kivora
