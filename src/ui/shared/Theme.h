#pragma once

#include "core/settings/SettingsValueTypes.h"
#include "ui/shared/ColorTables.h"

#include <QColor>
#include <QObject>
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

    Q_INVOKABLE QColor contrastOverlay(qreal opacity) const;
    Q_INVOKABLE QColor textOpacity(qreal opacity) const;
    Q_INVOKABLE QColor iconOpacity(qreal opacity) const;
    // The colours chosen by the stored theme setting rather than the observed theme.
    Q_INVOKABLE QColor shadowColorForStoredTheme() const;
    Q_INVOKABLE QColor denseDropdownTintForStoredTheme() const;
    Q_INVOKABLE QColor panelFillForStoredTheme() const;

    // Styles by name ("primary", "secondary", "tertiary"; icons also "accent", "success",
    // "warning", "error"). An unknown name is logged and draws transparent.
    Q_INVOKABLE QColor textStyleColor(const QString &style) const;
    Q_INVOKABLE QColor iconStyleColor(const QString &style) const;
    Q_INVOKABLE QColor accessibleTextColor(const QString &style, bool forceDarkTokens) const;
    Q_INVOKABLE QColor accessibleIconColor(const QString &style, bool forceDarkTokens) const;

    // A member of the palette ("surface", "success", ...) for the theme a view resolved itself:
    // the purple theme under forced dark tokens, the observed theme otherwise.
    Q_INVOKABLE QColor paletteColor(const QString &member, bool forceDarkTokens) const;

    // A signal hue by name ("green", "orange", ...): its text colour and tint for this theme.
    Q_INVOKABLE QColor signalTextColor(const QString &hue) const;
    Q_INVOKABLE QColor signalTint(const QString &hue) const;

signals:
    void themeChanged();

private:
    KivoSettingsStore &m_settings;
    AppTheme m_theme;
};

} // namespace kivora::ui
