#include "ui/shared/Motion.h"

#include <cmath>
#include <numbers>

namespace kivora::ui {

void Motion::setReduced(bool reduced)
{
    if (reduced == m_reduced)
        return;
    m_reduced = reduced;
    emit reducedChanged();
}

Motion::Curve Motion::spring(qreal response, qreal damping)
{
    if (!(response > 0))
        return {};
    const qreal omega = 2 * std::numbers::pi / response;
    // ln(100): the swing has shrunk to 1 % of the distance.
    constexpr qreal settle = 4.605;
    if (damping >= 1) {
        // A critically damped spring also carries a linear term: about 6.6 / omega to 1 %.
        return {int(std::lround(1000 * 6.64 / (omega * damping))), QEasingCurve::OutCubic, 0};
    }
    const qreal zeta = qMax<qreal>(damping, 0.05);
    const int duration = int(std::lround(1000 * settle / (zeta * omega)));
    // The first overshoot of a damped swing, as a share of the distance; OutBack's parameter
    // gives about a tenth of overshoot at 1.70158, close enough to linear for small shares.
    const qreal share = std::exp(-std::numbers::pi * zeta / std::sqrt(1 - zeta * zeta));
    return {duration, QEasingCurve::OutBack, 1.70158 * share / 0.1};
}

int Motion::duration(qreal seconds) const
{
    return m_reduced || !(seconds > 0) ? 0 : int(std::lround(seconds * 1000));
}

int Motion::springDuration(qreal response, qreal damping) const
{
    return m_reduced ? 0 : spring(response, damping).durationMs;
}

int Motion::springEasing(qreal damping) const
{
    return spring(1, damping).easing;
}

qreal Motion::springOvershoot(qreal damping) const
{
    return spring(1, damping).overshoot;
}

} // namespace kivora::ui
