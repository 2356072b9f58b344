#pragma once

#include <QColor>

// Colours compared the way they are drawn. Header only, for the design system's tests.
namespace kivora::test {

// sRGB from whole components 0...255.
inline QColor rgb(int red, int green, int blue, qreal alpha = 1)
{
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0),
                            float(alpha));
}

inline QColor grey(qreal level, qreal alpha = 1)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// Equal to the precision a colour is drawn with, whatever spec either is kept in.
inline bool sameColor(const QColor &actual, const QColor &expected)
{
    const QColor a = actual.toRgb();
    const QColor e = expected.toRgb();
    return qAbs(a.redF() - e.redF()) < 1e-3 && qAbs(a.greenF() - e.greenF()) < 1e-3
        && qAbs(a.blueF() - e.blueF()) < 1e-3 && qAbs(a.alphaF() - e.alphaF()) < 1e-3;
}

} // namespace kivora::test
