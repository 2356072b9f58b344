#pragma once

#include "renamer/episodes/EpisodeTitles.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class AppRenamerEngine;

// The checks of a resolved series episode against what TMDB says of it, and the last lookups for
// an episode TMDB had no title for. They log what they find; only a severe runtime mismatch stops
// the file. All ask TMDB in English and run on the main thread; the engine must be alive when
// they are called.

// The episode number TMDB's season list puts at the file's position, when it differs from the
// file's own: a season that continues an earlier season's numbering (13, 14, ...) lists the
// file's 2nd episode as 14. Nothing when the season already has an entry numbered `episode`, the
// position is outside the list, the entry there has no number, or the request fails. Logs the
// renumbering.
QCoro::Task<std::optional<qint64>> seasonNumberingCheck(AppRenamerEngine *engine, qint64 seriesID,
                                                        qint64 season, qint64 episode);

// Compares the file's play length, when the engine knows it, with the episode's TMDB runtime and
// logs how well they agree. Throws RenamerError::fileNotProcessable when TMDB's episode runs 10
// minutes or less and the file more than an hour longer: the match is a promo or featurette.
void checkEpisodeRuntime(AppRenamerEngine &engine, const EpisodeMatchResult &details,
                         const QUrl &fileURL);

// Logs the start of the episode's synopsis, when it has one.
void noteEpisodeOverview(const EpisodeMatchResult &details);

// The title of the series' episode with this running number across all seasons, from the flat
// episode index; the first such entry wins.
QCoro::Task<std::optional<QString>> flatEpisodeTitle(AppRenamerEngine *engine, qint64 seriesID,
                                                     qint64 flatEpisode);

// What the numbering fallbacks found for an episode TMDB had no title for.
struct NumberingFallback
{
    // Found under continuous numbering in the file's season; the flow goes on to check it.
    std::optional<EpisodeMatchResult> details;
    // The running number now used for the file, with its title; none when nothing was found.
    std::optional<qint64> episode;
    std::optional<QString> title;
};

// An anime season named in the file (season 2 or later) whose episode TMDB does not know: TMDB
// may number the season on from the earlier ones, so the episode is looked up again under its
// running number, first in the file's season and then in the flat index. Logs what it found, or
// the missing-title warning. Never throws.
QCoro::Task<NumberingFallback> numberingFallback(AppRenamerEngine *engine, QString seriesTitle,
                                                 qint64 seriesID, qint64 season, qint64 episode);

// The warning for an episode that is named without a title.
void warnNoUsableEpisodeTitle(const QString &seriesTitle, qint64 seriesID, qint64 season,
                              qint64 episode);

} // namespace kivora
