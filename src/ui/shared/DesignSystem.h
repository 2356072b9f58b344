#pragma once

#include "core/settings/SettingsValueTypes.h"
#include "ui/shared/ColorTables.h"
#include "ui/shared/DesignTokens.h"
#include "ui/shared/TokenTables.h"

#include <QColor>
#include <QFont>


// The second catalogue: the measures of sheets, windows and components, and the themed colours
// every view reads, each a function of the theme it is drawn for.
namespace kivora::ui::DesignSystem {

namespace ModalButtonLayout {
KIVORA_DS_MODAL_BUTTON_LAYOUT(KIVORA_TOKEN_CONSTANT)
}
namespace Spacing {
KIVORA_DS_SPACING(KIVORA_TOKEN_CONSTANT)
}
namespace SignInButton {
QColor white();
QColor charcoal();
QColor stoneGray();
KIVORA_DS_SIGN_IN_BUTTON(KIVORA_TOKEN_CONSTANT)
} // namespace SignInButton
namespace ButtonSize {
KIVORA_DS_BUTTON_SIZE(KIVORA_TOKEN_CONSTANT)
}
namespace CardHeight {
KIVORA_DS_CARD_HEIGHT(KIVORA_TOKEN_CONSTANT)
}
namespace CornerRadius {
KIVORA_DS_CORNER_RADIUS(KIVORA_TOKEN_CONSTANT)
}
namespace BorderWidth {
KIVORA_DS_BORDER_WIDTH(KIVORA_TOKEN_CONSTANT)
}
namespace Padding {
KIVORA_DS_PADDING(KIVORA_TOKEN_CONSTANT)
}
namespace Grid {
KIVORA_DS_GRID(KIVORA_TOKEN_CONSTANT)
}
namespace Fonts {
QFont semibold15();
}
namespace Text {
// Half the cap height of the regular system font of that size, measured on each call.
qreal capHeightOffset(qreal fontSize);
KIVORA_DS_TEXT(KIVORA_TOKEN_CONSTANT)
} // namespace Text
namespace Shadow {
QColor subtleColor();
QColor strongColor();
KIVORA_DS_SHADOW(KIVORA_TOKEN_CONSTANT)
} // namespace Shadow
namespace Opacity {
KIVORA_DS_OPACITY(KIVORA_TOKEN_CONSTANT)
}
namespace Animation {
KIVORA_DS_ANIMATION(KIVORA_TOKEN_CONSTANT)
}
namespace Modal {
KIVORA_DS_MODAL(KIVORA_TOKEN_CONSTANT)
}
namespace Window {
KIVORA_DS_WINDOW(KIVORA_TOKEN_CONSTANT)
}
namespace ComponentSize {
KIVORA_DS_COMPONENT_SIZE(KIVORA_TOKEN_CONSTANT)
}

namespace Colors {
#define KIVORA_DECLARE_THEMED_COLOR(name, purple, dark, light) QColor name(AppTheme theme);
KIVORA_THEMED_COLORS(KIVORA_DECLARE_THEMED_COLOR)
#undef KIVORA_DECLARE_THEMED_COLOR

QColor contrastOverlay(qreal opacity, AppTheme theme);
QColor textOpacity(qreal opacity, AppTheme theme);
QColor iconOpacity(qreal opacity, AppTheme theme);
QColor shadowColor(AppTheme forTheme);
// Choose the branch by `forTheme` (the stored setting) but resolve the colours for `observed`.
QColor denseDropdownTint(AppTheme forTheme, AppTheme observed);
QColor panelFill(AppTheme forTheme, AppTheme observed);
} // namespace Colors

enum class TextStyle { primary, secondary, tertiary };
enum class IconStyle { primary, secondary, tertiary, accent, success, warning, error };

// The plain colours of the styles.
QColor color(TextStyle style, AppTheme theme);
QColor color(IconStyle style, AppTheme theme);
// The contrast-safe colours that accessible text and icons use; `forceDarkTokens` draws them as
// on the dark backdrop of the purple theme, whatever `theme` is.
QColor accessibleColor(TextStyle style, AppTheme theme, bool forceDarkTokens);
QColor accessibleColor(IconStyle style, AppTheme theme, bool forceDarkTokens);

// The theme a view that honours forced dark tokens resolves its colours for.
inline AppTheme resolvedTheme(AppTheme observed, bool forceDarkTokens)
{
    return forceDarkTokens ? AppTheme::purple : observed;
}

} // namespace kivora::ui::DesignSystem
