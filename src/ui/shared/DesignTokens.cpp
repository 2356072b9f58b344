#include "ui/shared/DesignTokens.h"

#include "ui/shared/ColorValues.h"

#include <cmath>

namespace kivora::ui::DesignTokens {

using namespace colorvalues;

QFont systemFont(qreal size, int weight)
{
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

namespace Stepper {

namespace {

// The values of a metrics list, in its order: chevron, button width and height, value font size,
// value minimum width.
Metrics metricsOf(const std::array<qreal, 5> &values)
{
    return {values[0], values[1], values[2], systemFont(values[3]), values[4]};
}

} // namespace

#define KIVORA_STEPPER_VALUE(Type, name, value) value,

Metrics regular()
{
    return metricsOf({KIVORA_DT_STEPPER_REGULAR(KIVORA_STEPPER_VALUE)});
}

Metrics compact()
{
    return metricsOf({KIVORA_DT_STEPPER_COMPACT(KIVORA_STEPPER_VALUE)});
}

#undef KIVORA_STEPPER_VALUE

} // namespace Stepper

namespace TextFont {
QFont f26()
{
    return systemFont(26);
}
QFont f22()
{
    return systemFont(22);
}
QFont f17()
{
    return systemFont(17);
}
QFont f15()
{
    return systemFont(15);
}
QFont f13Bold()
{
    return systemFont(13, QFont::Bold);
}
QFont f13()
{
    return systemFont(13);
}
QFont f12()
{
    return systemFont(12);
}
QFont f11()
{
    return systemFont(11);
}
QFont f11b()
{
    return systemFont(11);
}
QFont f11c()
{
    return systemFont(11);
}
QFont f11d()
{
    return systemFont(11);
}
QFont f22Bold()
{
    return systemFont(22, QFont::Bold);
}
QFont f15Bold()
{
    return systemFont(15, QFont::Bold);
}
} // namespace TextFont

namespace DetailTypography {
QFont size26(int weight)
{
    return systemFont(26, weight);
}
QFont size17(int weight)
{
    return systemFont(17, weight);
}
QFont size12(int weight)
{
    return systemFont(12, weight);
}
QFont size15(int weight)
{
    return systemFont(15, weight);
}
QFont size13(int weight)
{
    return systemFont(13, weight);
}
QFont size11(int weight)
{
    return systemFont(11, weight);
}
} // namespace DetailTypography

#define KIVORA_DEFINE_COLOR(name, value)                                                           \
    QColor name()                                                                                  \
    {                                                                                              \
        return value;                                                                              \
    }

namespace Colors {
KIVORA_DT_COLORS(KIVORA_DEFINE_COLOR)

QColor white(qreal opacity)
{
    return whiteAt(opacity);
}

QColor black(qreal opacity)
{
    return blackAt(opacity);
}

QColor darkened(const QColor &color, double contrast)
{
    return DesignTokens::darkened(color, contrast);
}
} // namespace Colors

namespace Swatch {
KIVORA_DT_SWATCHES(KIVORA_DEFINE_COLOR)

bool isLight(AppTheme theme)
{
    return theme == AppTheme::light;
}

QColor statusGreen(AppTheme theme)
{
    return isLight(theme) ? srgb(20, 130, 90) : Colors::statusGreen();
}

QColor statusBlue(AppTheme theme)
{
    return isLight(theme) ? srgb(40, 90, 150) : srgb(110, 160, 220);
}

QColor statusAmber(AppTheme theme)
{
    return isLight(theme) ? srgb(150, 100, 30) : Colors::statusAmber();
}

QColor statusRed(AppTheme theme)
{
    return isLight(theme) ? srgb(180, 50, 50) : srgb(220, 100, 100);
}

QColor statusGray(AppTheme theme)
{
    return isLight(theme) ? srgb(90, 90, 100) : srgb(150, 150, 160);
}

QColor statusGold(AppTheme theme)
{
    return isLight(theme) ? srgb(160, 120, 20) : Colors::statusGold();
}

QColor statusPlum(AppTheme theme)
{
    return isLight(theme) ? srgb(140, 80, 120) : srgb(200, 140, 180);
}
} // namespace Swatch

namespace HouseholdChipColors {
Pair owner()
{
    return {srgb(207, 239, 217), srgb(11, 74, 36)};
}
Pair you()
{
    return {srgb(216, 225, 255), srgb(18, 48, 111)};
}
Pair sameAccount()
{
    return {srgb(207, 239, 239), srgb(10, 74, 74)};
}
Pair invited()
{
    return {srgb(255, 231, 194), srgb(106, 59, 0)};
}
} // namespace HouseholdChipColors

namespace DetailSheetColors {
KIVORA_DT_DETAIL_SHEET_COLORS(KIVORA_DEFINE_COLOR)
} // namespace DetailSheetColors

namespace Shadow {
QColor subtleColor()
{
    return blackAt(0.15);
}

QColor strongColor()
{
    return blackAt(0.3);
}
} // namespace Shadow

#undef KIVORA_DEFINE_COLOR

namespace {

struct SignalShades
{
    QColor system;
    QColor deep;
    QColor pale;
};

// System colours fixed to the light system palette, like the other named colours.
SignalShades shades(Signal signal)
{
    switch (signal) {
    case Signal::green:
        return {srgb(52, 199, 89), srgb(23, 107, 44), srgb(213, 245, 221)};
    case Signal::orange:
        return {srgb(255, 149, 0), srgb(143, 66, 0), srgb(255, 233, 213)};
    case Signal::red:
        return {srgb(255, 59, 48), srgb(168, 32, 37), srgb(255, 236, 236)};
    case Signal::yellow:
        return {srgb(255, 204, 0), srgb(115, 84, 0), srgb(255, 238, 153)};
    case Signal::blue:
        return {srgb(0, 122, 255), srgb(0, 88, 192), srgb(229, 244, 255)};
    case Signal::pink:
        return {srgb(255, 45, 85), srgb(154, 31, 82), srgb(255, 235, 239)};
    case Signal::purple:
        return {srgb(175, 82, 222), srgb(123, 47, 184), srgb(251, 234, 253)};
    case Signal::cyan:
        return {srgb(50, 173, 230), srgb(0, 94, 107), srgb(206, 244, 254)};
    case Signal::teal:
        return {srgb(48, 176, 199), srgb(0, 99, 91), srgb(204, 246, 248)};
    case Signal::mint:
        return {srgb(0, 199, 190), srgb(0, 99, 75), srgb(204, 247, 243)};
    }
    return {};
}

} // namespace

QColor systemColor(Signal signal)
{
    return shades(signal).system;
}

QColor deepColor(Signal signal)
{
    return shades(signal).deep;
}

QColor paleColor(Signal signal)
{
    return shades(signal).pale;
}

QColor textColor(Signal signal, AppTheme theme)
{
    switch (theme) {
    case AppTheme::purple:
        return paleColor(signal);
    case AppTheme::dark:
        return systemColor(signal);
    case AppTheme::light:
        return deepColor(signal);
    }
    return paleColor(signal);
}

QColor tint(Signal signal, AppTheme theme)
{
    return theme == AppTheme::light ? deepColor(signal) : systemColor(signal);
}

#define KIVORA_DEFINE_PALETTE_COLOR(name, p, d, l)                                                 \
    QColor ColorPalette::name() const                                                              \
    {                                                                                              \
        return themed(theme, p, d, l);                                                             \
    }
KIVORA_PALETTE_COLORS(KIVORA_DEFINE_PALETTE_COLOR)
#undef KIVORA_DEFINE_PALETTE_COLOR

std::optional<Srgb> srgbComponents(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended components are read as they are: toRgb() would clamp them into range.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    const Srgb components {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    for (const double component : {components.red, components.green, components.blue})
        if (!(component >= 0 && component <= 1))
            return std::nullopt;
    return components;
}

namespace {

double linearised(double component)
{
    return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

double contrastAgainstWhite(double red, double green, double blue)
{
    const double luminance =
        0.2126 * linearised(red) + 0.7152 * linearised(green) + 0.0722 * linearised(blue);
    return 1.05 / (luminance + 0.05);
}

} // namespace

QColor darkened(const QColor &color, double contrast)
{
    const std::optional<Srgb> components = srgbComponents(color);
    if (!components)
        return color;
    // Steps are counted in whole hundredths, so the factor is exactly 1 - steps / 100 and the
    // same steps give the same grey on every machine.
    int steps = 0;
    double factor = 1.0;
    while (factor > 0) {
        if (contrastAgainstWhite(components->red * factor, components->green * factor,
                                 components->blue * factor)
            >= contrast)
            break;
        ++steps;
        factor = 1.0 - steps / 100.0;
    }
    if (steps == 0)
        return color;
    factor = qMax(0.0, factor);
    return fractions(components->red * factor, components->green * factor,
                     components->blue * factor, components->alpha);
}

QColor colorFromHex(quint32 hex, qreal opacity)
{
    return srgb(int((hex >> 16) & 0xff), int((hex >> 8) & 0xff), int(hex & 0xff), opacity);
}

} // namespace kivora::ui::DesignTokens
