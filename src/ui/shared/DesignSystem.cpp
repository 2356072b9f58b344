#include "ui/shared/DesignSystem.h"

#include "ui/shared/ColorValues.h"

#include <QFontMetricsF>

namespace kivora::ui::DesignSystem {

using namespace colorvalues;
using DesignTokens::ColorPalette;

namespace SignInButton {
QColor white()
{
    return srgb(255, 255, 255);
}

QColor charcoal()
{
    return srgb(31, 31, 31);
}

QColor stoneGray()
{
    return srgb(116, 119, 117);
}
} // namespace SignInButton

namespace Fonts {
QFont semibold15()
{
    return DesignTokens::systemFont(15, QFont::DemiBold);
}
} // namespace Fonts

namespace Text {
qreal capHeightOffset(qreal fontSize)
{
    return QFontMetricsF(DesignTokens::systemFont(fontSize)).capHeight() * 0.5;
}
} // namespace Text

namespace Shadow {
// The same colours as the other catalogue's, so the two never disagree.
QColor subtleColor()
{
    return DesignTokens::Shadow::subtleColor();
}

QColor strongColor()
{
    return DesignTokens::Shadow::strongColor();
}
} // namespace Shadow

#define P(member) ColorPalette {theme}.member()

namespace Colors {

#define KIVORA_DEFINE_THEMED_COLOR(name, p, d, l)                                                  \
    QColor name(AppTheme theme)                                                                    \
    {                                                                                              \
        return themed(theme, p, d, l);                                                             \
    }
KIVORA_THEMED_COLORS(KIVORA_DEFINE_THEMED_COLOR)
#undef KIVORA_DEFINE_THEMED_COLOR

QColor contrastOverlay(qreal opacity, AppTheme theme)
{
    return theme == AppTheme::light ? blackAt(0.75 * opacity) : whiteAt(opacity);
}

QColor textOpacity(qreal opacity, AppTheme theme)
{
    return theme == AppTheme::light ? blackAt(qMax(0.6, opacity)) : whiteAt(opacity);
}

QColor iconOpacity(qreal opacity, AppTheme theme)
{
    return theme == AppTheme::light ? blackAt(0.45) : whiteAt(opacity);
}

QColor shadowColor(AppTheme forTheme)
{
    return forTheme == AppTheme::light ? blackAt(0.08) : blackAt(0.55);
}

QColor denseDropdownTint(AppTheme forTheme, AppTheme observed)
{
    switch (forTheme) {
    case AppTheme::purple:
        return withAlpha(backgroundEnd(observed), 0.7);
    case AppTheme::dark:
        return blackAt(0.5);
    case AppTheme::light:
        return surface(observed);
    }
    return surface(observed);
}

QColor panelFill(AppTheme forTheme, AppTheme observed)
{
    return forTheme == AppTheme::purple ? backgroundEnd(observed) : surface(observed);
}

} // namespace Colors

namespace {

#define KIVORA_STYLE_CASE(style, p, d, l)                                                          \
    case Style::style:                                                                             \
        return themed(theme, p, d, l);

QColor plainText(TextStyle style, AppTheme theme)
{
    using Style = TextStyle;
    switch (style) {
        KIVORA_TEXT_STYLE_COLORS(KIVORA_STYLE_CASE)
    }
    return {};
}

QColor plainIcon(IconStyle style, AppTheme theme)
{
    using Style = IconStyle;
    switch (style) {
        KIVORA_ICON_STYLE_COLORS(KIVORA_STYLE_CASE)
    }
    return {};
}

QColor accessibleText(TextStyle style, AppTheme theme)
{
    using Style = TextStyle;
    switch (style) {
        KIVORA_ACCESSIBLE_TEXT_COLORS(KIVORA_STYLE_CASE)
    }
    return {};
}

QColor accessibleIcon(IconStyle style, AppTheme theme)
{
    using Style = IconStyle;
    switch (style) {
        KIVORA_ACCESSIBLE_ICON_COLORS(KIVORA_STYLE_CASE)
    }
    return {};
}

#undef KIVORA_STYLE_CASE

} // namespace

#undef P

QColor color(TextStyle style, AppTheme theme)
{
    return plainText(style, theme);
}

QColor color(IconStyle style, AppTheme theme)
{
    return plainIcon(style, theme);
}

QColor accessibleColor(TextStyle style, AppTheme theme, bool forceDarkTokens)
{
    return accessibleText(style, resolvedTheme(theme, forceDarkTokens));
}

QColor accessibleColor(IconStyle style, AppTheme theme, bool forceDarkTokens)
{
    return accessibleIcon(style, resolvedTheme(theme, forceDarkTokens));
}

} // namespace kivora::ui::DesignSystem
