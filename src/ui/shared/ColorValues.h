#pragma once

#include "core/settings/SettingsValueTypes.h"

#include <QColor>

// The small builders the colour tables are written with.
namespace kivora::ui::colorvalues {

// Opaque sRGB from whole components 0...255, or at an opacity.
inline QColor srgb(int red, int green, int blue, qreal opacity = 1)
{
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0),
                            float(opacity));
}

// sRGB from components given in 0...1.
inline QColor fractions(qreal red, qreal green, qreal blue, qreal opacity = 1)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

inline QColor whiteAt(qreal opacity)
{
    return fractions(1, 1, 1, opacity);
}

inline QColor blackAt(qreal opacity)
{
    return fractions(0, 0, 0, opacity);
}

inline QColor clearColor()
{
    return fractions(0, 0, 0, 0);
}

inline QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// One row of a themed table: the colour for `theme`.
inline QColor themed(AppTheme theme, const QColor &purple, const QColor &dark, const QColor &light)
{
    switch (theme) {
    case AppTheme::purple:
        return purple;
    case AppTheme::dark:
        return dark;
    case AppTheme::light:
        return light;
    }
    return purple;
}

// Named system colours, fixed to the values of the light system palette: this desktop has no
// shared accent palette to follow.
inline QColor systemCyan()
{
    return srgb(50, 173, 230);
}

inline QColor systemGray()
{
    return srgb(142, 142, 147);
}

// The secondary label colour of a dark appearance, which the purple and dark themes use.
inline QColor systemSecondaryLabel()
{
    return whiteAt(0.55);
}

} // namespace kivora::ui::colorvalues
