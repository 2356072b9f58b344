#include "ui/shared/StatusAppearance.h"

#include "ui/shared/DesignTokens.h"
#include "ui/shared/SymbolTable.h"

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui::StatusAppearance {

QColor badgeColor(WatchlistStatus status, AppTheme theme)
{
    switch (status) {
    case WatchlistStatus::downloading:
    case WatchlistStatus::downloaded:
    case WatchlistStatus::processing:
        return DesignTokens::Swatch::statusAmber(theme);
    case WatchlistStatus::organized:
        return DesignTokens::Swatch::statusGreen(theme);
    case WatchlistStatus::unmatchable:
    case WatchlistStatus::unavailable:
        return DesignTokens::Colors::gray();
    case WatchlistStatus::watchlist:
    case WatchlistStatus::requested:
    case WatchlistStatus::failed:
    case WatchlistStatus::skipped:
        break;
    }
    return DesignTokens::Swatch::statusBlue(theme);
}

bool isOnItsWay(WatchlistStatus status)
{
    return status == WatchlistStatus::downloading || status == WatchlistStatus::downloaded
        || status == WatchlistStatus::processing;
}

namespace {

Pill pillFor(WatchlistStatus status, bool hasItemId, bool searchMarked, AppTheme theme)
{
    const bool waiting =
        status == WatchlistStatus::watchlist || status == WatchlistStatus::requested;
    if (hasItemId && waiting && searchMarked)
        return {u"magnifyingglass"_s, u"Searching"_s, DesignTokens::DetailSheetColors::teal(),
                true};

    const QColor color = badgeColor(status, theme);
    switch (status) {
    case WatchlistStatus::downloading:
    case WatchlistStatus::downloaded:
    case WatchlistStatus::processing:
        return {u"arrow.down.circle"_s, u"On Its Way"_s, color, true};
    case WatchlistStatus::organized:
        return {u"checkmark.seal.fill"_s, u"Watchable"_s, color, false};
    case WatchlistStatus::unmatchable:
        return {u"exclamationmark.triangle"_s, u"Unavailable"_s, color, false};
    case WatchlistStatus::unavailable:
        return {u"minus.circle"_s, u"Unavailable"_s, color, false};
    case WatchlistStatus::watchlist:
    case WatchlistStatus::requested:
    case WatchlistStatus::failed:
    case WatchlistStatus::skipped:
        break;
    }
    return {u"clock"_s, u"Queued"_s, color, false};
}

} // namespace

Pill pill(WatchlistStatus status, bool hasItemId, bool searchMarked, AppTheme theme, bool filled)
{
    Pill chosen = pillFor(status, hasItemId, searchMarked, theme);
    const QString fill = chosen.symbol + u".fill"_s;
    if (filled && !chosen.symbol.endsWith(u".fill"_s) && SymbolTable::find(fill))
        chosen.symbol = fill;
    return chosen;
}

QColor pillFill(const QColor &color)
{
    return DesignTokens::darkened(color, 4.6);
}

std::optional<RatingScore> ratingScore(double rating)
{
    const double tenfold = std::trunc(rating * 10);
    if (!std::isfinite(tenfold) || tenfold < double(std::numeric_limits<int>::min())
        || tenfold > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    const int percent = int(tenfold);
    if (percent >= DesignTokens::RatingThreshold::good)
        return RatingScore {percent, RatingLevel::good};
    if (percent < DesignTokens::RatingThreshold::fair)
        return RatingScore {percent, RatingLevel::poor};
    return RatingScore {percent, RatingLevel::fair};
}

QColor ratingDotColor(RatingLevel level)
{
    switch (level) {
    case RatingLevel::good:
        return DesignTokens::systemColor(DesignTokens::Signal::green);
    case RatingLevel::fair:
        return DesignTokens::systemColor(DesignTokens::Signal::yellow);
    case RatingLevel::poor:
        break;
    }
    return DesignTokens::systemColor(DesignTokens::Signal::red);
}

} // namespace kivora::ui::StatusAppearance
