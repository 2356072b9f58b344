#include "ui/shared/ControlRules.h"

#include "core/Json.h"
#include "ui/shared/SearchText.h"
#include "ui/shared/StatusAppearance.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui {

namespace {

WatchlistStatus statusNamed(const QString &name)
{
    return json::fromRawValue<WatchlistStatus>(name).value_or(WatchlistStatus::watchlist);
}

AppTheme themeNamed(const QString &name)
{
    return json::fromRawValue<AppTheme>(name).value_or(AppTheme::purple);
}

} // namespace

QVariantMap ControlRules::statusPill(const QString &status, bool hasItemId, bool searchMarked,
                                     const QString &theme, bool filled) const
{
    const StatusAppearance::Pill pill = StatusAppearance::pill(
        statusNamed(status), hasItemId, searchMarked, themeNamed(theme), filled);
    return {{u"symbol"_s, pill.symbol},
            {u"text"_s, pill.text},
            {u"fill"_s, StatusAppearance::pillFill(pill.color)},
            {u"pulses"_s, pill.pulses}};
}

QColor ControlRules::badgeColor(const QString &status, const QString &theme) const
{
    return StatusAppearance::badgeColor(statusNamed(status), themeNamed(theme));
}

QVariantMap ControlRules::ratingScore(double rating) const
{
    const std::optional<StatusAppearance::RatingScore> score =
        StatusAppearance::ratingScore(rating);
    if (!score)
        return {};
    return {{u"percent"_s, score->percent},
            {u"dotColor"_s, StatusAppearance::ratingDotColor(score->level)}};
}

QString ControlRules::flattenedLineBreaks(const QString &text) const
{
    return ui::flattenedLineBreaks(text).value_or(text);
}

} // namespace kivora::ui
