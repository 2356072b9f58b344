#pragma once

#include "core/models/ArrApiModels.h"
#include "core/models/WatchlistItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Finding the request item a downloaded file belongs to from its name alone, and judging whether
// that finding is plausible. Pure; safe on any thread.
namespace kivora {

// The first item whose TMDB id is the "{tmdb-N}" token of the name, of the kind the name shows:
// a name with an episode tag (S01E02, 1x02) takes only series and anime, any other only films.
std::optional<WatchlistItem> itemFromTmdbToken(const QString &fileName,
                                               const QList<WatchlistItem> &items);

// The item for a file name: its TMDB token, else the grabbed release titles of `releaseMap`
// (lower-cased title to item) compared as they are and then simplified, else the longest request
// title, of an item Sonarr or Radarr knows, that the simplified name begins with. Release titles
// that two items fit loosely in one comparison give no item at all.
std::optional<WatchlistItem> requestItemForFileName(const QString &fileName,
                                                    const QHash<QString, WatchlistItem> &releaseMap,
                                                    const QList<WatchlistItem> &items);

// Marks of an anime release: dual audio, multiple subtitles, or a leading "[Group]" (a name that
// mentions 2023 is left out: a leading "[2023]" is a year, not a group).
bool hasAnimeIndicators(const QString &fileName);

// The episode number a name shows after an E, an x or a lone hyphen (two to four digits, not a
// resolution such as 1080p); none when there is none or it is below 1.
std::optional<int> fileEpisodeNumber(const QString &fileName);

// The highest episode or absolute episode number of a series' episode list; 0 for an empty list.
qint64 highestEpisodeNumber(const QList<SonarrFullEpisode> &episodes);

} // namespace kivora
