#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQmlIntegration>

namespace kivora::ui {

// The one place that turns the design's springs and eased curves into Qt animation settings. QML
// reads durations and easing types from here; with `reduced` set (the user asked for less
// motion, and every view test sets it) each duration is 0, so animated changes land at once.
class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)

public:
    struct Curve
    {
        int durationMs = 0;
        QEasingCurve::Type easing = QEasingCurve::Linear;
        // The overshoot of QEasingCurve::OutBack; 0 for other curves.
        qreal overshoot = 0;
        bool operator==(const Curve &) const = default;
    };

    using QObject::QObject;

    bool reduced() const { return m_reduced; }
    void setReduced(bool reduced);

    // A spring of `response` seconds (the period of its undamped swing) and `damping` (1 settles
    // without overshoot): the time it takes to settle within 1 % of its target, an ease-out for
    // a damped spring and an overshooting ease-out for a bouncy one. Not the same physics; the
    // same feel.
    static Curve spring(qreal response, qreal damping);

    // Milliseconds of an ease of `seconds`, 0 when motion is reduced.
    Q_INVOKABLE int duration(qreal seconds) const;
    Q_INVOKABLE int springDuration(qreal response, qreal damping) const;
    Q_INVOKABLE int springEasing(qreal damping) const;
    Q_INVOKABLE qreal springOvershoot(qreal damping) const;

signals:
    void reducedChanged();

private:
    bool m_reduced = false;
};

} // namespace kivora::ui
