#pragma once

#include "core/models/WatchlistStatus.h"
#include "core/settings/SettingsValueTypes.h"

#include <QColor>
#include <QString>

#include <optional>

// How a title's state is drawn: the colour of each watchlist status, the status pill's symbol,
// word and colour, and the audience score of the rating badge.
namespace kivora::ui::StatusAppearance {

// The badge colour of a status: amber on its way, green organised, grey when it cannot come,
// blue while waiting. The purple and dark themes share their shades.
QColor badgeColor(WatchlistStatus status, AppTheme theme);

// Downloading, downloaded or processing.
bool isOnItsWay(WatchlistStatus status);

struct Pill
{
    QString symbol;
    QString text;
    // Before it is darkened for white text.
    QColor color;
    bool pulses = false;
    bool operator==(const Pill &) const = default;
};

// The pill of a status. `searchMarked` is whether a search for the item is running; it counts
// only for an item that has an id and still waits (watchlist or requested). `theme` chooses the
// badge colours; `filled` asks for the filled variant of the symbol where the icons have one.
Pill pill(WatchlistStatus status, bool hasItemId, bool searchMarked, AppTheme theme,
          bool filled = false);

// The pill's fill: its colour darkened until white text on it reads at 4.6:1.
QColor pillFill(const QColor &color);

enum class RatingLevel { good, fair, poor };

struct RatingScore
{
    int percent = 0;
    RatingLevel level = RatingLevel::poor;
    bool operator==(const RatingScore &) const = default;
};

// A 0...10 vote average as a whole percentage, truncated ("7.25" is 72), with its traffic-light
// level; nothing when ten times the rating is not finite or does not fit an int, so no badge
// shows a made-up score.
std::optional<RatingScore> ratingScore(double rating);

// The dot of a level: system green, yellow or red.
QColor ratingDotColor(RatingLevel level);

} // namespace kivora::ui::StatusAppearance
