#include "ui/shared/TokenGroups.h"

#include "ui/shared/DesignSystem.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui {

DesignTokensCatalogue::DesignTokensCatalogue(QObject *parent)
    : QObject(parent)
    , m_spacing(new TokensSpacingGroup(this))
    , m_iconSize(new TokensIconSizeGroup(this))
    , m_backButton(new TokensBackButtonGroup(this))
    , m_pageHeader(new TokensPageHeaderGroup(this))
    , m_displayText(new TokensDisplayTextGroup(this))
    , m_fontSize(new TokensFontSizeGroup(this))
    , m_dimension(new TokensDimensionGroup(this))
    , m_measure(new TokensMeasureGroup(this))
    , m_borderWidth(new TokensBorderWidthGroup(this))
    , m_motion(new TokensMotionGroup(this))
    , m_layout(new TokensLayoutGroup(this))
    , m_cornerRadius(new TokensCornerRadiusGroup(this))
    , m_detailSheetLayout(new TokensDetailSheetLayoutGroup(this))
    , m_detailText(new TokensDetailTextGroup(this))
    , m_capsuleBadge(new TokensCapsuleBadgeGroup(this))
    , m_ratingThreshold(new TokensRatingThresholdGroup(this))
    , m_opacity(new TokensOpacityGroup(this))
    , m_shadow(new TokensShadowGroup(this))
    , m_semanticSpacing(new TokensSemanticSpacingGroup(this))
    , m_stepperRegular(new TokensStepperRegularGroup(this))
    , m_stepperCompact(new TokensStepperCompactGroup(this))
    , m_colors(new TokensColorsGroup(this))
    , m_swatch(new TokensSwatchGroup(this))
    , m_householdChips(new TokensHouseholdChipsGroup(this))
    , m_detailSheetColors(new TokensDetailSheetColorsGroup(this))
{ }

QFont DesignTokensCatalogue::textFont(const QString &name) const
{
    namespace F = DesignTokens::TextFont;
    static const QHash<QString, QFont (*)()> fonts {
        {u"f26"_s, F::f26},        {u"f22"_s, F::f22},         {u"f17"_s, F::f17},
        {u"f15"_s, F::f15},        {u"f13Bold"_s, F::f13Bold}, {u"f13"_s, F::f13},
        {u"f12"_s, F::f12},        {u"f11"_s, F::f11},         {u"f11b"_s, F::f11b},
        {u"f11c"_s, F::f11c},      {u"f11d"_s, F::f11d},       {u"f22Bold"_s, F::f22Bold},
        {u"f15Bold"_s, F::f15Bold}};
    const auto font = fonts.constFind(name);
    return font == fonts.cend() ? F::f13() : (*font)();
}

QFont DesignTokensCatalogue::systemFont(qreal size, int weight) const
{
    return DesignTokens::systemFont(size, weight);
}

QColor DesignTokensCatalogue::darkened(const QColor &color, double contrast) const
{
    return DesignTokens::darkened(color, contrast);
}

QColor DesignTokensCatalogue::hexColor(int hex, qreal opacity) const
{
    return DesignTokens::colorFromHex(quint32(hex), opacity);
}

DesignSystemCatalogue::DesignSystemCatalogue(QObject *parent)
    : QObject(parent)
    , m_modalButtonLayout(new SystemModalButtonLayoutGroup(this))
    , m_spacing(new SystemSpacingGroup(this))
    , m_signInButton(new SystemSignInButtonGroup(this))
    , m_buttonSize(new SystemButtonSizeGroup(this))
    , m_cardHeight(new SystemCardHeightGroup(this))
    , m_cornerRadius(new SystemCornerRadiusGroup(this))
    , m_borderWidth(new SystemBorderWidthGroup(this))
    , m_padding(new SystemPaddingGroup(this))
    , m_grid(new SystemGridGroup(this))
    , m_text(new SystemTextGroup(this))
    , m_shadow(new SystemShadowGroup(this))
    , m_opacity(new SystemOpacityGroup(this))
    , m_animation(new SystemAnimationGroup(this))
    , m_modal(new SystemModalGroup(this))
    , m_window(new SystemWindowGroup(this))
    , m_componentSize(new SystemComponentSizeGroup(this))
{ }

QColor DesignSystemCatalogue::shadowSubtleColor() const
{
    return DesignSystem::Shadow::subtleColor();
}

QColor DesignSystemCatalogue::shadowStrongColor() const
{
    return DesignSystem::Shadow::strongColor();
}

QColor DesignSystemCatalogue::signInWhite() const
{
    return DesignSystem::SignInButton::white();
}

QColor DesignSystemCatalogue::signInCharcoal() const
{
    return DesignSystem::SignInButton::charcoal();
}

QColor DesignSystemCatalogue::signInStoneGray() const
{
    return DesignSystem::SignInButton::stoneGray();
}

QFont DesignSystemCatalogue::semibold15() const
{
    return DesignSystem::Fonts::semibold15();
}

qreal DesignSystemCatalogue::capHeightOffset(qreal fontSize) const
{
    return DesignSystem::Text::capHeightOffset(fontSize);
}

} // namespace kivora::ui
