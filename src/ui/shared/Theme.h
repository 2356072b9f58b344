#pragma once

#include "core/settings/SettingsValueTypes.h"
#include "ui/shared/ColorTables.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQmlIntegration>

class QJSEngine;
class QQmlEngine;

namespace kivora {
class KivoSettingsStore;
}

namespace kivora::ui {

// The observed colour theme. It follows the stored `appTheme` setting and announces each change
// through `themeChanged`, the NOTIFY signal of every colour below, so every binding that drew a
// themed colour is drawn again without anything being reloaded. Main thread only.
//
// Bindings read properties only: a binding depends on the properties it reads, never on what a
// function call happened to look at. Colours picked by a name are maps keyed by that name
// (`Theme.accessibleTextColors[textStyle]`); the opacity helpers take the theme as an argument
// (`Theme.textOpacity(0.3, Theme.theme)`) so the binding reads it.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // "Purple", "Dark" or "Light", as stored.
    Q_PROPERTY(QString theme READ themeName NOTIFY themeChanged)
    Q_PROPERTY(bool isLight READ isLight NOTIFY themeChanged)

#define KIVORA_THEME_COLOR_PROPERTY(name, p, d, l)                                                 \
    Q_PROPERTY(QColor name READ name NOTIFY themeChanged)
    KIVORA_THEMED_COLORS(KIVORA_THEME_COLOR_PROPERTY)
#undef KIVORA_THEME_COLOR_PROPERTY

    // The colours that the stored theme setting chooses rather than the observed theme; the two
    // agree again as soon as the store announces a change.
    Q_PROPERTY(QColor shadowColorForStoredTheme READ shadowColorForStoredTheme NOTIFY themeChanged)
    Q_PROPERTY(QColor denseDropdownTint READ denseDropdownTint NOTIFY themeChanged)
    Q_PROPERTY(QColor panelFill READ panelFill NOTIFY themeChanged)

    // Style name ("primary", "secondary", "tertiary"; icons also "accent", "success", "warning",
    // "error") to colour: the plain colours, the contrast-safe ones, and the contrast-safe ones
    // under forced dark tokens (drawn as on the purple theme's dark backdrop whatever the theme).
    Q_PROPERTY(QVariantMap textStyleColors READ textStyleColors NOTIFY themeChanged)
    Q_PROPERTY(QVariantMap iconStyleColors READ iconStyleColors NOTIFY themeChanged)
    Q_PROPERTY(QVariantMap accessibleTextColors READ accessibleTextColors NOTIFY themeChanged)
    Q_PROPERTY(QVariantMap accessibleIconColors READ accessibleIconColors NOTIFY themeChanged)
    Q_PROPERTY(
        QVariantMap forcedDarkAccessibleTextColors READ forcedDarkAccessibleTextColors CONSTANT)
    Q_PROPERTY(
        QVariantMap forcedDarkAccessibleIconColors READ forcedDarkAccessibleIconColors CONSTANT)

    // Palette member ("surface", "success", ...) to colour, for the observed theme and for a view
    // under forced dark tokens.
    Q_PROPERTY(QVariantMap paletteColors READ paletteColors NOTIFY themeChanged)
    Q_PROPERTY(QVariantMap forcedDarkPaletteColors READ forcedDarkPaletteColors CONSTANT)

    // Signal hue ("green", "orange", ...) to its text colour and tint.
    Q_PROPERTY(QVariantMap signalTextColors READ signalTextColors NOTIFY themeChanged)
    Q_PROPERTY(QVariantMap signalTints READ signalTints NOTIFY themeChanged)

public:
    // Starts at the stored theme and keeps in step with the store, which must outlive it.
    explicit Theme(KivoSettingsStore &settings, QObject *parent = nullptr);

    // The application's theme, on the shared settings store; never destroyed.
    static Theme &shared();

    // Makes this the Theme singleton of `engine`, which never owns it: it must outlive the engine.
    void lendTo(QQmlEngine &engine);
    // The QML engine's instance: the one lent to it, else the shared one.
    static Theme *create(QQmlEngine *engine, QJSEngine *);

    AppTheme theme() const
    {
        return m_theme;
    }
    QString themeName() const;
    bool isLight() const
    {
        return m_theme == AppTheme::light;
    }

    // Takes the stored theme when it differs from the observed one; otherwise changes nothing and
    // tells nobody.
    Q_INVOKABLE void sync();

#define KIVORA_THEME_COLOR_GETTER(name, p, d, l) QColor name() const;
    KIVORA_THEMED_COLORS(KIVORA_THEME_COLOR_GETTER)
#undef KIVORA_THEME_COLOR_GETTER

    // An opacity of the theme's contrast colour; `theme` is a theme name, Theme.theme in a
    // binding (an unknown name counts as purple).
    Q_INVOKABLE QColor contrastOverlay(qreal opacity, const QString &theme) const;
    Q_INVOKABLE QColor textOpacity(qreal opacity, const QString &theme) const;
    Q_INVOKABLE QColor iconOpacity(qreal opacity, const QString &theme) const;

    QColor shadowColorForStoredTheme() const;
    QColor denseDropdownTint() const;
    QColor panelFill() const;

    QVariantMap textStyleColors() const;
    QVariantMap iconStyleColors() const;
    QVariantMap accessibleTextColors() const;
    QVariantMap accessibleIconColors() const;
    QVariantMap forcedDarkAccessibleTextColors() const;
    QVariantMap forcedDarkAccessibleIconColors() const;
    QVariantMap paletteColors() const;
    QVariantMap forcedDarkPaletteColors() const;
    QVariantMap signalTextColors() const;
    QVariantMap signalTints() const;

signals:
    void themeChanged();

private:
    KivoSettingsStore &m_settings;
    AppTheme m_theme;
};

} // namespace kivora::ui
