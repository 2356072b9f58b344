#pragma once

#include "ui/shared/ColorTables.h"
#include "ui/shared/ColorValues.h"
#include "ui/shared/DesignTokens.h"
#include "ui/shared/TokenTables.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQmlIntegration>

// The two catalogues as QML reads them: `DesignTokens.spacing.s16`, `DesignSystem.modal.m440`,
// `DesignTokens.colors.brandPrimary`. Each group is a read-only object built from the same list as
// the C++ constants.

// A constant of a group: its value straight from the list.
#define KIVORA_QML_TOKEN(Type, name, value)                                                        \
    Q_PROPERTY(Type name READ name CONSTANT)                                                       \
public:                                                                                            \
    Type name() const                                                                              \
    {                                                                                              \
        return value;                                                                              \
    }

// A fixed colour of a group, built by the list's own expression.
#define KIVORA_QML_COLOR(name, value)                                                              \
    Q_PROPERTY(QColor name READ name CONSTANT)                                                     \
public:                                                                                            \
    QColor name() const                                                                            \
    {                                                                                              \
        using namespace colorvalues;                                                               \
        return value;                                                                              \
    }

namespace kivora::ui {

class TokensSpacingGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_SPACING(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensIconSizeGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_ICON_SIZE(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensBackButtonGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_BACK_BUTTON(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensPageHeaderGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_PAGE_HEADER(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensDisplayTextGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_DISPLAY_TEXT(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensFontSizeGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_FONT_SIZE(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensDimensionGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_DIMENSION(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensMeasureGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_MEASURE(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensBorderWidthGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_BORDER_WIDTH(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensMotionGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_MOTION(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensLayoutGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_LAYOUT(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensCornerRadiusGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_CORNER_RADIUS(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensDetailSheetLayoutGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_DETAIL_SHEET_LAYOUT(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensDetailTextGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_DETAIL_TEXT(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensCapsuleBadgeGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_CAPSULE_BADGE(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensRatingThresholdGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_RATING_THRESHOLD(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensOpacityGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_OPACITY(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensShadowGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_SHADOW(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensSemanticSpacingGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_SEMANTIC_SPACING(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensStepperRegularGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_STEPPER_REGULAR(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensStepperCompactGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_STEPPER_COMPACT(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class TokensColorsGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_COLORS(KIVORA_QML_COLOR)

public:
    using QObject::QObject;
};

class TokensSwatchGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_SWATCHES(KIVORA_QML_COLOR)

public:
    using QObject::QObject;
};

class TokensHouseholdChipsGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_HOUSEHOLD_CHIPS(KIVORA_QML_COLOR)

public:
    using QObject::QObject;
};

class TokensDetailSheetColorsGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DT_DETAIL_SHEET_COLORS(KIVORA_QML_COLOR)

public:
    using QObject::QObject;
};

class SystemModalButtonLayoutGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_MODAL_BUTTON_LAYOUT(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemSpacingGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_SPACING(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemSignInButtonGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_SIGN_IN_BUTTON(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemButtonSizeGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_BUTTON_SIZE(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemCardHeightGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_CARD_HEIGHT(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemCornerRadiusGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_CORNER_RADIUS(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemBorderWidthGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_BORDER_WIDTH(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemPaddingGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_PADDING(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemGridGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_GRID(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemTextGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_TEXT(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemShadowGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_SHADOW(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemOpacityGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_OPACITY(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemAnimationGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_ANIMATION(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemModalGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_MODAL(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemWindowGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_WINDOW(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class SystemComponentSizeGroup : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    KIVORA_DS_COMPONENT_SIZE(KIVORA_QML_TOKEN)

public:
    using QObject::QObject;
};

class DesignTokensCatalogue : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesignTokens)
    QML_SINGLETON
    Q_PROPERTY(kivora::ui::TokensSpacingGroup *spacing READ spacing CONSTANT)
    Q_PROPERTY(kivora::ui::TokensIconSizeGroup *iconSize READ iconSize CONSTANT)
    Q_PROPERTY(kivora::ui::TokensBackButtonGroup *backButton READ backButton CONSTANT)
    Q_PROPERTY(kivora::ui::TokensPageHeaderGroup *pageHeader READ pageHeader CONSTANT)
    Q_PROPERTY(kivora::ui::TokensDisplayTextGroup *displayText READ displayText CONSTANT)
    Q_PROPERTY(kivora::ui::TokensFontSizeGroup *fontSize READ fontSize CONSTANT)
    Q_PROPERTY(kivora::ui::TokensDimensionGroup *dimension READ dimension CONSTANT)
    Q_PROPERTY(kivora::ui::TokensMeasureGroup *measure READ measure CONSTANT)
    Q_PROPERTY(kivora::ui::TokensBorderWidthGroup *borderWidth READ borderWidth CONSTANT)
    Q_PROPERTY(kivora::ui::TokensMotionGroup *motion READ motion CONSTANT)
    Q_PROPERTY(kivora::ui::TokensLayoutGroup *layout READ layout CONSTANT)
    Q_PROPERTY(kivora::ui::TokensCornerRadiusGroup *cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(
        kivora::ui::TokensDetailSheetLayoutGroup *detailSheetLayout READ detailSheetLayout CONSTANT)
    Q_PROPERTY(kivora::ui::TokensDetailTextGroup *detailText READ detailText CONSTANT)
    Q_PROPERTY(kivora::ui::TokensCapsuleBadgeGroup *capsuleBadge READ capsuleBadge CONSTANT)
    Q_PROPERTY(
        kivora::ui::TokensRatingThresholdGroup *ratingThreshold READ ratingThreshold CONSTANT)
    Q_PROPERTY(kivora::ui::TokensOpacityGroup *opacity READ opacity CONSTANT)
    Q_PROPERTY(kivora::ui::TokensShadowGroup *shadow READ shadow CONSTANT)
    Q_PROPERTY(
        kivora::ui::TokensSemanticSpacingGroup *semanticSpacing READ semanticSpacing CONSTANT)
    Q_PROPERTY(kivora::ui::TokensStepperRegularGroup *stepperRegular READ stepperRegular CONSTANT)
    Q_PROPERTY(kivora::ui::TokensStepperCompactGroup *stepperCompact READ stepperCompact CONSTANT)
    Q_PROPERTY(kivora::ui::TokensColorsGroup *colors READ colors CONSTANT)
    Q_PROPERTY(kivora::ui::TokensSwatchGroup *swatch READ swatch CONSTANT)
    Q_PROPERTY(kivora::ui::TokensHouseholdChipsGroup *householdChips READ householdChips CONSTANT)
    Q_PROPERTY(
        kivora::ui::TokensDetailSheetColorsGroup *detailSheetColors READ detailSheetColors CONSTANT)
    Q_PROPERTY(QColor shadowSubtleColor READ shadowSubtleColor CONSTANT)
    Q_PROPERTY(QColor shadowStrongColor READ shadowStrongColor CONSTANT)

public:
    explicit DesignTokensCatalogue(QObject *parent = nullptr);
    TokensSpacingGroup *spacing() const { return m_spacing; }
    TokensIconSizeGroup *iconSize() const { return m_iconSize; }
    TokensBackButtonGroup *backButton() const { return m_backButton; }
    TokensPageHeaderGroup *pageHeader() const { return m_pageHeader; }
    TokensDisplayTextGroup *displayText() const { return m_displayText; }
    TokensFontSizeGroup *fontSize() const { return m_fontSize; }
    TokensDimensionGroup *dimension() const { return m_dimension; }
    TokensMeasureGroup *measure() const { return m_measure; }
    TokensBorderWidthGroup *borderWidth() const { return m_borderWidth; }
    TokensMotionGroup *motion() const { return m_motion; }
    TokensLayoutGroup *layout() const { return m_layout; }
    TokensCornerRadiusGroup *cornerRadius() const { return m_cornerRadius; }
    TokensDetailSheetLayoutGroup *detailSheetLayout() const { return m_detailSheetLayout; }
    TokensDetailTextGroup *detailText() const { return m_detailText; }
    TokensCapsuleBadgeGroup *capsuleBadge() const { return m_capsuleBadge; }
    TokensRatingThresholdGroup *ratingThreshold() const { return m_ratingThreshold; }
    TokensOpacityGroup *opacity() const { return m_opacity; }
    TokensShadowGroup *shadow() const { return m_shadow; }
    TokensSemanticSpacingGroup *semanticSpacing() const { return m_semanticSpacing; }
    TokensStepperRegularGroup *stepperRegular() const { return m_stepperRegular; }
    TokensStepperCompactGroup *stepperCompact() const { return m_stepperCompact; }
    TokensColorsGroup *colors() const { return m_colors; }
    TokensSwatchGroup *swatch() const { return m_swatch; }
    TokensHouseholdChipsGroup *householdChips() const { return m_householdChips; }
    TokensDetailSheetColorsGroup *detailSheetColors() const { return m_detailSheetColors; }
    QColor shadowSubtleColor() const { return DesignTokens::Shadow::subtleColor(); }
    QColor shadowStrongColor() const { return DesignTokens::Shadow::strongColor(); }

    // The ready-made fonts by their member name ("f13Bold"); the regular 13 for an unknown one.
    Q_INVOKABLE QFont textFont(const QString &name) const;
    // The system font of a size and weight (QML's font.weight values).
    Q_INVOKABLE QFont systemFont(qreal size, int weight) const;
    // `color` darkened to `contrast` against white.
    Q_INVOKABLE QColor darkened(const QColor &color, double contrast) const;
    // An sRGB colour from 0xRRGGBB.
    Q_INVOKABLE QColor hexColor(int hex, qreal opacity = 1) const;

private:
    TokensSpacingGroup *const m_spacing;
    TokensIconSizeGroup *const m_iconSize;
    TokensBackButtonGroup *const m_backButton;
    TokensPageHeaderGroup *const m_pageHeader;
    TokensDisplayTextGroup *const m_displayText;
    TokensFontSizeGroup *const m_fontSize;
    TokensDimensionGroup *const m_dimension;
    TokensMeasureGroup *const m_measure;
    TokensBorderWidthGroup *const m_borderWidth;
    TokensMotionGroup *const m_motion;
    TokensLayoutGroup *const m_layout;
    TokensCornerRadiusGroup *const m_cornerRadius;
    TokensDetailSheetLayoutGroup *const m_detailSheetLayout;
    TokensDetailTextGroup *const m_detailText;
    TokensCapsuleBadgeGroup *const m_capsuleBadge;
    TokensRatingThresholdGroup *const m_ratingThreshold;
    TokensOpacityGroup *const m_opacity;
    TokensShadowGroup *const m_shadow;
    TokensSemanticSpacingGroup *const m_semanticSpacing;
    TokensStepperRegularGroup *const m_stepperRegular;
    TokensStepperCompactGroup *const m_stepperCompact;
    TokensColorsGroup *const m_colors;
    TokensSwatchGroup *const m_swatch;
    TokensHouseholdChipsGroup *const m_householdChips;
    TokensDetailSheetColorsGroup *const m_detailSheetColors;
};

class DesignSystemCatalogue : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesignSystem)
    QML_SINGLETON
    Q_PROPERTY(
        kivora::ui::SystemModalButtonLayoutGroup *modalButtonLayout READ modalButtonLayout CONSTANT)
    Q_PROPERTY(kivora::ui::SystemSpacingGroup *spacing READ spacing CONSTANT)
    Q_PROPERTY(kivora::ui::SystemSignInButtonGroup *signInButton READ signInButton CONSTANT)
    Q_PROPERTY(kivora::ui::SystemButtonSizeGroup *buttonSize READ buttonSize CONSTANT)
    Q_PROPERTY(kivora::ui::SystemCardHeightGroup *cardHeight READ cardHeight CONSTANT)
    Q_PROPERTY(kivora::ui::SystemCornerRadiusGroup *cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(kivora::ui::SystemBorderWidthGroup *borderWidth READ borderWidth CONSTANT)
    Q_PROPERTY(kivora::ui::SystemPaddingGroup *padding READ padding CONSTANT)
    Q_PROPERTY(kivora::ui::SystemGridGroup *grid READ grid CONSTANT)
    Q_PROPERTY(kivora::ui::SystemTextGroup *text READ text CONSTANT)
    Q_PROPERTY(kivora::ui::SystemShadowGroup *shadow READ shadow CONSTANT)
    Q_PROPERTY(kivora::ui::SystemOpacityGroup *opacity READ opacity CONSTANT)
    Q_PROPERTY(kivora::ui::SystemAnimationGroup *animation READ animation CONSTANT)
    Q_PROPERTY(kivora::ui::SystemModalGroup *modal READ modal CONSTANT)
    Q_PROPERTY(kivora::ui::SystemWindowGroup *window READ window CONSTANT)
    Q_PROPERTY(kivora::ui::SystemComponentSizeGroup *componentSize READ componentSize CONSTANT)
    Q_PROPERTY(QColor shadowSubtleColor READ shadowSubtleColor CONSTANT)
    Q_PROPERTY(QColor shadowStrongColor READ shadowStrongColor CONSTANT)
    Q_PROPERTY(QColor signInWhite READ signInWhite CONSTANT)
    Q_PROPERTY(QColor signInCharcoal READ signInCharcoal CONSTANT)
    Q_PROPERTY(QColor signInStoneGray READ signInStoneGray CONSTANT)
    Q_PROPERTY(QFont semibold15 READ semibold15 CONSTANT)

public:
    explicit DesignSystemCatalogue(QObject *parent = nullptr);
    SystemModalButtonLayoutGroup *modalButtonLayout() const { return m_modalButtonLayout; }
    SystemSpacingGroup *spacing() const { return m_spacing; }
    SystemSignInButtonGroup *signInButton() const { return m_signInButton; }
    SystemButtonSizeGroup *buttonSize() const { return m_buttonSize; }
    SystemCardHeightGroup *cardHeight() const { return m_cardHeight; }
    SystemCornerRadiusGroup *cornerRadius() const { return m_cornerRadius; }
    SystemBorderWidthGroup *borderWidth() const { return m_borderWidth; }
    SystemPaddingGroup *padding() const { return m_padding; }
    SystemGridGroup *grid() const { return m_grid; }
    SystemTextGroup *text() const { return m_text; }
    SystemShadowGroup *shadow() const { return m_shadow; }
    SystemOpacityGroup *opacity() const { return m_opacity; }
    SystemAnimationGroup *animation() const { return m_animation; }
    SystemModalGroup *modal() const { return m_modal; }
    SystemWindowGroup *window() const { return m_window; }
    SystemComponentSizeGroup *componentSize() const { return m_componentSize; }
    QColor shadowSubtleColor() const;
    QColor shadowStrongColor() const;
    QColor signInWhite() const;
    QColor signInCharcoal() const;
    QColor signInStoneGray() const;
    QFont semibold15() const;

    Q_INVOKABLE qreal capHeightOffset(qreal fontSize) const;

private:
    SystemModalButtonLayoutGroup *const m_modalButtonLayout;
    SystemSpacingGroup *const m_spacing;
    SystemSignInButtonGroup *const m_signInButton;
    SystemButtonSizeGroup *const m_buttonSize;
    SystemCardHeightGroup *const m_cardHeight;
    SystemCornerRadiusGroup *const m_cornerRadius;
    SystemBorderWidthGroup *const m_borderWidth;
    SystemPaddingGroup *const m_padding;
    SystemGridGroup *const m_grid;
    SystemTextGroup *const m_text;
    SystemShadowGroup *const m_shadow;
    SystemOpacityGroup *const m_opacity;
    SystemAnimationGroup *const m_animation;
    SystemModalGroup *const m_modal;
    SystemWindowGroup *const m_window;
    SystemComponentSizeGroup *const m_componentSize;
};

} // namespace kivora::ui

#undef KIVORA_QML_TOKEN
#undef KIVORA_QML_COLOR
