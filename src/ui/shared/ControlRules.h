#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQmlIntegration>

namespace kivora::ui {

// The decisions of the shared controls, for QML: which pill a status shows, what a rating badge
// reads, how a search query is kept on one line. Stateless; helpers that depend on the theme take
// its name (Theme.theme in a binding) so the binding follows a theme switch.
class ControlRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `status` is a stored status value ("downloading"); an unknown one reads as "watchlist".
    // Gives symbol (filled when `filled` and the icons have one), text, fill (darkened for white
    // text) and pulses.
    Q_INVOKABLE QVariantMap statusPill(const QString &status, bool hasItemId, bool searchMarked,
                                       const QString &theme, bool filled) const;
    Q_INVOKABLE QColor badgeColor(const QString &status, const QString &theme) const;

    // Gives percent and dotColor, or nothing at all for a rating no badge can show.
    Q_INVOKABLE QVariantMap ratingScore(double rating) const;

    // `text` with its line breaks flattened to blanks, or `text` itself when it has none.
    Q_INVOKABLE QString flattenedLineBreaks(const QString &text) const;
};

} // namespace kivora::ui
