#include "renamer/scoring/RemakeDetection.h"

#include "core/text/StrictParsing.h"
#include "core/text/VisibleText.h"
#include "renamer/scoring/JapaneseOriginSignals.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr qint64 highEpisode = 100; // above this a long-running series is expected
constexpr qint64 recentStartYear = 2020;
constexpr qsizetype minimumTitleLetters = 3;
constexpr qint64 fewSeasonsEpisode = 50;

} // namespace

RegularSeasons regularSeasonTally(const QList<TMDB::TMDBTVDetails::Season> &seasons)
{
    RegularSeasons regular;
    for (const TMDB::TMDBTVDetails::Season &season : seasons) {
        if (season.seasonNumber.value_or(0) > 0) {
            regular.episodeTotal += season.episodeCount.value_or(0);
            ++regular.count;
        }
    }
    return regular;
}

bool isRemakeCandidate(ScoreSheet &sheet, const TMDBSearchResult &candidate,
                       const TMDB::TMDBTVDetails &details, const QString &searchTitle,
                       qint64 episode)
{
    const RegularSeasons regular =
        details.seasons ? regularSeasonTally(*details.seasons) : RegularSeasons {};
    if (details.seasons && episode > highEpisode && regular.episodeTotal > 0) {
        const qint64 needed = episode / 2;
        if (regular.episodeTotal < needed) {
            sheet.note(u"    - 🚨 REMAKE DETECTED: Looking for episode %1 but series only has %2 "
                       u"episodes (needs at least %3)"_s.arg(QString::number(episode),
                                                             QString::number(regular.episodeTotal),
                                                             QString::number(needed)),
                       LogLevel::info);
            return true;
        }
        sheet.note(
            u"    - ✅ Episode count check PASSED: Series has %1 episodes, sufficient for "
            u"episode %2"_s.arg(QString::number(regular.episodeTotal), QString::number(episode)),
            LogLevel::info);
    }

    if (episode > highEpisode && candidate.year) {
        const std::optional<qint64> year = text::parseInteger(*candidate.year);
        if (year && *year >= recentStartYear) {
            sheet.note(u"    - Remake detection: High episode count (%1) but recent start year "
                       u"(%2) suggests remake/reboot"_s.arg(QString::number(episode),
                                                            QString::number(*year)));
            return true;
        }
    }

    // A title in capitals is how TMDB often names a live-action adaptation of an animated show;
    // a search for exactly that title is left alone.
    const QString letters = text::lettersOnly(candidate.title);
    if (text::graphemeCount(letters) >= minimumTitleLetters && letters == letters.toUpper()
        && !isAnimation(details) && !searchTitle.toUpper().startsWith(candidate.title.toUpper())) {
        sheet.note(u"    - Remake detection: All-caps title '%1' suggests live-action/remake"_s.arg(
            candidate.title));
        return true;
    }

    if (details.overview) {
        const QString overview = details.overview->toLower();
        static const QStringList keywords {u"live-action"_s, u"live action"_s, u"adaptation"_s,
                                           u"remake"_s,      u"reboot"_s,      u"reimagining"_s};
        for (const QString &keyword : keywords) {
            if (overview.contains(keyword)) {
                sheet.note(
                    u"    - Remake detection: Overview contains remake/live-action keywords"_s);
                return true;
            }
        }
    }

    if (episode > fewSeasonsEpisode && details.seasons
        && (regular.count == 1 || regular.count == 2)) {
        sheet.note(
            u"    - Remake detection: Only %1 season(s) for high episode request (%2) "
            u"suggests remake"_s.arg(QString::number(regular.count), QString::number(episode)));
        return true;
    }
    return false;
}

} // namespace kivora
