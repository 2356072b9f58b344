#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

// Reading season, episode and air date from a release name with patterns alone: no AI, no TMDB,
// no engine state. Every function here is pure and may run on any thread.
namespace kivora {

// The episode numbers of one file name. A value has one of three shapes, never a mix: season and
// episode (with or without endEpisode); absolute episode (with or without absoluteEndEpisode);
// air date alone.
struct LocalEpisodeParse
{
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<int> endEpisode;
    std::optional<int> absoluteEpisode;
    std::optional<int> absoluteEndEpisode;
    std::optional<QString> airDate; // yyyy-mm-dd exactly as written, no calendar check

    bool operator==(const LocalEpisodeParse &) const = default;
};

// The longest file name, in UTF-16 units, that the local readers take on. Real names are far
// shorter (file systems cap them at 255 bytes); a longer text is refused outright, because a few
// of the patterns take time that grows with the square of a run of blanks.
inline constexpr qsizetype maximumParsedNameLength = 1024;

// Which episode a file is, once its title is already known (the watchlist shortcut and re-match).
// `fileName` is the last path component with its extension. Nothing when no rule reads it, or
// when the name is longer than maximumParsedNameLength.
std::optional<LocalEpisodeParse> parseLocalEpisode(const QString &fileName);

// A season written as words: "2nd Season", "second season", "Season 2" or "ni no shou".
// Gives 1 to 19, or nothing.
std::optional<int> parseOrdinalSeason(const QString &text);

// A date written year, month, day with one of ". - _ space" between the parts, standing at the
// start of the name or after a separator: groups 1 to 3 are year (19xx or 20xx), month and day.
// No options; shared by every reader of air dates.
const QRegularExpression &airDatePattern();

} // namespace kivora
