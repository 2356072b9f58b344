#include "renamer/scoring/TitleSignals.h"

#include "core/text/TitleText.h"
#include "core/text/VisibleText.h"
#include "renamer/scoring/RemakeDetection.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

struct TitleWeights
{
    qint64 remake = -1'000'000;
    qint64 enoughEpisodes = 500'000;
    qint64 halfTheEpisodes = 200'000;
    qint64 farTooFewEpisodes = -800'000;
    qint64 highEpisodeFlat = 300'000;
    qint64 highEpisodeNotFlat = -100'000;
    qint64 exactTitle = 500'000;
    qint64 leadingTitle = 100'000; // less for each character the candidate adds
    qint64 leadingTitlePerExtraCharacter = 10'000;
    qint64 arcName = 250'000;
};
constexpr TitleWeights titleWeights;

constexpr qint64 highEpisode = 100;
constexpr qsizetype arcMinimumSeasons = 2;

QString composed(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

void applyEpisodeCount(ScoreSheet &sheet, const TitleSignalInput &input)
{
    if (!input.seasons)
        return;
    const qint64 total = regularSeasonTally(*input.seasons).episodeTotal;
    const QString episode = QString::number(input.episode);
    if (total >= input.episode) {
        sheet.change(titleWeights.enoughEpisodes,
                     u"    - BONUS: Series has %1 episodes, can accommodate episode %2"_s.arg(
                         QString::number(total), episode));
    } else if (total >= input.episode / 2) {
        sheet.change(titleWeights.halfTheEpisodes,
                     u"    - BONUS: Series has %1 episodes (≥50% of %2)"_s.arg(
                         QString::number(total), episode));
    } else if (total > 0 && total < input.episode / 10) {
        sheet.change(
            titleWeights.farTooFewEpisodes,
            u"    - PENALTY: Series only has %1 episodes, far too few for episode %2"_s.arg(
                QString::number(total), episode));
    }
}

void applyTitleMatch(ScoreSheet &sheet, const TitleSignalInput &input)
{
    const QString search = composed(input.searchTitle);
    const QString candidate = composed(input.candidateTitle);
    if (search == candidate) {
        sheet.change(titleWeights.exactTitle, u"    - BONUS: Exact title match"_s);
        return;
    }
    // Compared by whole characters, so "Ab" is no start of "Ab́c".
    const qsizetype searchLength = text::graphemeCount(search);
    if (text::graphemePrefix(candidate, searchLength) != search)
        return;
    const qint64 extra = text::graphemeCount(candidate) - searchLength;
    const qint64 bonus =
        titleWeights.leadingTitle - titleWeights.leadingTitlePerExtraCharacter * extra;
    if (bonus > 0)
        sheet.change(bonus, u"    - BONUS: Partial title match"_s);
}

void applyArcName(ScoreSheet &sheet, const TitleSignalInput &input)
{
    if (!input.seasons || input.seasons->size() < arcMinimumSeasons)
        return;
    const QString search = composed(input.searchTitle);
    for (const TMDB::TMDBTVDetails::Season &season : *input.seasons) {
        if (!season.name || season.seasonNumber.value_or(0) <= 0)
            continue;
        const QString name = composed(text::normalizedSearchTitle(*season.name));
        if (name.isEmpty() || !search.contains(name))
            continue;
        sheet.change(
            titleWeights.arcName,
            u"    - BONUS: Main series with matching arc/season name '%1'"_s.arg(*season.name));
        return;
    }
}

} // namespace

void applyTitleSignals(ScoreSheet &sheet, const TitleSignalInput &input)
{
    if (input.remake)
        sheet.change(titleWeights.remake, u"    - PENALTY: Detected remake/reboot"_s);
    if (input.episode > highEpisode) {
        applyEpisodeCount(sheet, input);
        if (input.usesFlatNumbering) {
            sheet.change(
                titleWeights.highEpisodeFlat,
                u"    - BONUS: High episode number (%1) + series uses flat numbering"_s.arg(
                    QString::number(input.episode)));
        } else {
            sheet.change(titleWeights.highEpisodeNotFlat,
                         u"    - PENALTY: High episode number (%1) but series doesn't use flat "
                         u"numbering"_s.arg(QString::number(input.episode)));
        }
    }
    applyTitleMatch(sheet, input);
    applyArcName(sheet, input);
}

} // namespace kivora
