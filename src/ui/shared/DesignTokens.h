#pragma once

#include "core/settings/SettingsValueTypes.h"
#include "ui/shared/ColorTables.h"
#include "ui/shared/TokenTables.h"

#include <QColor>
#include <QFont>

#include <array>
#include <optional>

// The application's catalogue of magnitudes and colours that every view draws with. Lengths are
// logical pixels (the original points), durations seconds, opacities 0...1. Nothing here follows
// the theme by itself: themed values take the theme as an argument, and `Theme` hands them to QML
// for the current one.
namespace kivora::ui::DesignTokens {

namespace Spacing {
KIVORA_DT_SPACING(KIVORA_TOKEN_CONSTANT)
}
namespace IconSize {
KIVORA_DT_ICON_SIZE(KIVORA_TOKEN_CONSTANT)
}
namespace BackButton {
KIVORA_DT_BACK_BUTTON(KIVORA_TOKEN_CONSTANT)
}
namespace PageHeader {
KIVORA_DT_PAGE_HEADER(KIVORA_TOKEN_CONSTANT)
}
namespace DisplayText {
KIVORA_DT_DISPLAY_TEXT(KIVORA_TOKEN_CONSTANT)
}
namespace FontSize {
KIVORA_DT_FONT_SIZE(KIVORA_TOKEN_CONSTANT)
}
namespace Dimension {
KIVORA_DT_DIMENSION(KIVORA_TOKEN_CONSTANT)
}
namespace Measure {
KIVORA_DT_MEASURE(KIVORA_TOKEN_CONSTANT)
}
namespace BorderWidth {
KIVORA_DT_BORDER_WIDTH(KIVORA_TOKEN_CONSTANT)
}
namespace Motion {
KIVORA_DT_MOTION(KIVORA_TOKEN_CONSTANT)
}
namespace Layout {
KIVORA_DT_LAYOUT(KIVORA_TOKEN_CONSTANT)
}
namespace CornerRadius {
KIVORA_DT_CORNER_RADIUS(KIVORA_TOKEN_CONSTANT)
}
namespace DetailSheetLayout {
KIVORA_DT_DETAIL_SHEET_LAYOUT(KIVORA_TOKEN_CONSTANT)
}
namespace DetailTypography::Text {
KIVORA_DT_DETAIL_TEXT(KIVORA_TOKEN_CONSTANT)
}
namespace CapsuleBadge {
KIVORA_DT_CAPSULE_BADGE(KIVORA_TOKEN_CONSTANT)
}
namespace RatingThreshold {
KIVORA_DT_RATING_THRESHOLD(KIVORA_TOKEN_CONSTANT)
}
namespace Opacity {
KIVORA_DT_OPACITY(KIVORA_TOKEN_CONSTANT)
}
namespace SemanticSpacing {
KIVORA_DT_SEMANTIC_SPACING(KIVORA_TOKEN_CONSTANT)
}

// The system font at a size (logical pixels) and QFont weight.
QFont systemFont(qreal size, int weight = QFont::Normal);

namespace Stepper {
struct Metrics
{
    qreal chevronSize = 0;
    qreal buttonWidth = 0;
    qreal buttonHeight = 0;
    QFont valueFont;
    qreal valueMinWidth = 0;
};
Metrics regular();
Metrics compact();
inline constexpr int glyphWeight = QFont::Bold;
} // namespace Stepper

namespace TextFont {
QFont f26();
QFont f22();
QFont f17();
QFont f15();
QFont f13Bold();
QFont f13();
QFont f12();
QFont f11();
QFont f11b();
QFont f11c();
QFont f11d();
QFont f22Bold();
QFont f15Bold();
} // namespace TextFont

namespace DetailTypography {
QFont size26(int weight);
QFont size17(int weight);
QFont size12(int weight);
QFont size15(int weight);
QFont size13(int weight);
QFont size11(int weight);
} // namespace DetailTypography

#define KIVORA_DECLARE_COLOR(name, value) QColor name();

namespace Colors {
KIVORA_DT_COLORS(KIVORA_DECLARE_COLOR)
QColor white(qreal opacity);
QColor black(qreal opacity);
QColor darkened(const QColor &color, double contrast);
} // namespace Colors

namespace Swatch {
QColor statusGreen(AppTheme theme);
QColor statusBlue(AppTheme theme);
QColor statusAmber(AppTheme theme);
QColor statusRed(AppTheme theme);
QColor statusGray(AppTheme theme);
QColor statusGold(AppTheme theme);
QColor statusPlum(AppTheme theme);
bool isLight(AppTheme theme);
KIVORA_DT_SWATCHES(KIVORA_DECLARE_COLOR)
} // namespace Swatch

namespace HouseholdChipColors {
struct Pair
{
    QColor fill;
    QColor ink;
    bool operator==(const Pair &) const = default;
};
Pair owner();
Pair you();
Pair sameAccount();
Pair invited();
} // namespace HouseholdChipColors

namespace DetailSheetColors {
KIVORA_DT_DETAIL_SHEET_COLORS(KIVORA_DECLARE_COLOR)
inline constexpr qreal k28 = 28;
inline constexpr qreal k4 = 4;
} // namespace DetailSheetColors

namespace Shadow {
KIVORA_DT_SHADOW(KIVORA_TOKEN_CONSTANT)
QColor subtleColor();
QColor strongColor();
} // namespace Shadow

#undef KIVORA_DECLARE_COLOR

// A hue whose shade follows the theme: pale on the purple gradient, the system colour on the dark
// theme, deep on the light one.
enum class Signal { green, orange, red, yellow, blue, pink, purple, cyan, teal, mint };
inline constexpr std::array allSignals {
    Signal::green, Signal::orange, Signal::red,  Signal::yellow, Signal::blue,
    Signal::pink,  Signal::purple, Signal::cyan, Signal::teal,   Signal::mint};
QColor systemColor(Signal signal);
QColor deepColor(Signal signal);
QColor paleColor(Signal signal);
QColor textColor(Signal signal, AppTheme theme);
QColor tint(Signal signal, AppTheme theme);

// The colours of one theme.
struct ColorPalette
{
    AppTheme theme = AppTheme::purple;

#define KIVORA_DECLARE_PALETTE_COLOR(name, purple, dark, light) QColor name() const;
    KIVORA_PALETTE_COLORS(KIVORA_DECLARE_PALETTE_COLOR)
#undef KIVORA_DECLARE_PALETTE_COLOR
};

// The sRGB components (0...1) of a colour, or nothing when it has none: an invalid colour, or
// extended components outside 0...1.
struct Srgb
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};
std::optional<Srgb> srgbComponents(const QColor &color);

// `color` scaled darker in steps of 0.01 of brightness, from full brightness down, until its
// contrast against white reaches `contrast`; returned untouched when it already does or has no
// sRGB form.
QColor darkened(const QColor &color, double contrast);

// An sRGB colour from 0xRRGGBB.
QColor colorFromHex(quint32 hex, qreal opacity = 1);

} // namespace kivora::ui::DesignTokens
