#include "ui/shared/Theme.h"

#include "core/settings/KivoSettingsStore.h"
#include "ui/shared/DesignSystem.h"
#include "ui/shared/DesignTokens.h"

#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui {

namespace {

// The engine property that carries the theme lent to it.
constexpr char themeProperty[] = "kivoraTheme";

} // namespace

Theme::Theme(KivoSettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_theme(settings.appTheme())
{
    connect(&settings, &KivoSettingsStore::appThemeChanged, this, &Theme::sync);
}

Theme &Theme::shared()
{
    static Theme *const theme = new Theme(KivoSettingsStore::shared());
    return *theme;
}

void Theme::lendTo(QQmlEngine &engine)
{
    engine.setProperty(themeProperty, QVariant::fromValue(this));
}

Theme *Theme::create(QQmlEngine *engine, QJSEngine *)
{
    auto *theme = engine->property(themeProperty).value<Theme *>();
    if (!theme)
        theme = &shared();
    // The engine must never delete a theme it was lent.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

QString Theme::themeName() const
{
    switch (m_theme) {
    case AppTheme::purple:
        return u"Purple"_s;
    case AppTheme::dark:
        return u"Dark"_s;
    case AppTheme::light:
        return u"Light"_s;
    }
    return u"Purple"_s;
}

void Theme::sync()
{
    const AppTheme stored = m_settings.appTheme();
    if (stored == m_theme)
        return;
    m_theme = stored;
    emit themeChanged();
}

#define KIVORA_THEME_COLOR_DEFINITION(name, p, d, l)                                               \
    QColor Theme::name() const                                                                     \
    {                                                                                              \
        return DesignSystem::Colors::name(m_theme);                                                \
    }
KIVORA_THEMED_COLORS(KIVORA_THEME_COLOR_DEFINITION)
#undef KIVORA_THEME_COLOR_DEFINITION

namespace {

AppTheme themeNamed(const QString &name)
{
    if (name == u"Dark"_s)
        return AppTheme::dark;
    if (name == u"Light"_s)
        return AppTheme::light;
    return AppTheme::purple;
}

#define KIVORA_TEXT_STYLE_ENTRY(style, p, d, l)                                                    \
    {QStringLiteral(#style), DesignSystem::TextStyle::style},
#define KIVORA_ICON_STYLE_ENTRY(style, p, d, l)                                                    \
    {QStringLiteral(#style), DesignSystem::IconStyle::style},

// Every style or member of a table by name, coloured by `color`.
template<class Style, class Color>
QVariantMap colorsByName(const QList<std::pair<QString, Style>> &styles, Color color)
{
    QVariantMap colors;
    for (const auto &[name, style] : styles)
        colors.insert(name, color(style));
    return colors;
}

const QList<std::pair<QString, DesignSystem::TextStyle>> &textStyles()
{
    static const QList<std::pair<QString, DesignSystem::TextStyle>> styles {
        KIVORA_TEXT_STYLE_COLORS(KIVORA_TEXT_STYLE_ENTRY)};
    return styles;
}

const QList<std::pair<QString, DesignSystem::IconStyle>> &iconStyles()
{
    static const QList<std::pair<QString, DesignSystem::IconStyle>> styles {
        KIVORA_ICON_STYLE_COLORS(KIVORA_ICON_STYLE_ENTRY)};
    return styles;
}

#undef KIVORA_TEXT_STYLE_ENTRY
#undef KIVORA_ICON_STYLE_ENTRY

QVariantMap paletteByName(AppTheme theme)
{
    const DesignTokens::ColorPalette palette {theme};
    QVariantMap colors;
#define KIVORA_PALETTE_ENTRY(name, p, d, l) colors.insert(QStringLiteral(#name), palette.name());
    KIVORA_PALETTE_COLORS(KIVORA_PALETTE_ENTRY)
#undef KIVORA_PALETTE_ENTRY
    return colors;
}

const QStringList &signalNames()
{
    static const QStringList names {u"green"_s, u"orange"_s, u"red"_s,  u"yellow"_s, u"blue"_s,
                                    u"pink"_s,  u"purple"_s, u"cyan"_s, u"teal"_s,   u"mint"_s};
    return names;
}

template<class Color>
QVariantMap signalsByName(Color color)
{
    QVariantMap colors;
    for (size_t i = 0; i < DesignTokens::allSignals.size(); ++i)
        colors.insert(signalNames().at(qsizetype(i)), color(DesignTokens::allSignals.at(i)));
    return colors;
}

} // namespace

QColor Theme::contrastOverlay(qreal opacity, const QString &theme) const
{
    return DesignSystem::Colors::contrastOverlay(opacity, themeNamed(theme));
}

QColor Theme::textOpacity(qreal opacity, const QString &theme) const
{
    return DesignSystem::Colors::textOpacity(opacity, themeNamed(theme));
}

QColor Theme::iconOpacity(qreal opacity, const QString &theme) const
{
    return DesignSystem::Colors::iconOpacity(opacity, themeNamed(theme));
}

QColor Theme::shadowColorForStoredTheme() const
{
    return DesignSystem::Colors::shadowColor(m_settings.appTheme());
}

QColor Theme::denseDropdownTint() const
{
    return DesignSystem::Colors::denseDropdownTint(m_settings.appTheme(), m_theme);
}

QColor Theme::panelFill() const
{
    return DesignSystem::Colors::panelFill(m_settings.appTheme(), m_theme);
}

QVariantMap Theme::textStyleColors() const
{
    return colorsByName(textStyles(),
                        [this](auto style) { return DesignSystem::color(style, m_theme); });
}

QVariantMap Theme::iconStyleColors() const
{
    return colorsByName(iconStyles(),
                        [this](auto style) { return DesignSystem::color(style, m_theme); });
}

QVariantMap Theme::accessibleTextColors() const
{
    return colorsByName(textStyles(), [this](auto style) {
        return DesignSystem::accessibleColor(style, m_theme, false);
    });
}

QVariantMap Theme::accessibleIconColors() const
{
    return colorsByName(iconStyles(), [this](auto style) {
        return DesignSystem::accessibleColor(style, m_theme, false);
    });
}

QVariantMap Theme::forcedDarkAccessibleTextColors() const
{
    return colorsByName(textStyles(), [this](auto style) {
        return DesignSystem::accessibleColor(style, m_theme, true);
    });
}

QVariantMap Theme::forcedDarkAccessibleIconColors() const
{
    return colorsByName(iconStyles(), [this](auto style) {
        return DesignSystem::accessibleColor(style, m_theme, true);
    });
}

QVariantMap Theme::paletteColors() const
{
    return paletteByName(m_theme);
}

QVariantMap Theme::forcedDarkPaletteColors() const
{
    return paletteByName(DesignSystem::resolvedTheme(m_theme, true));
}

QVariantMap Theme::signalTextColors() const
{
    return signalsByName([this](auto signal) { return DesignTokens::textColor(signal, m_theme); });
}

QVariantMap Theme::signalTints() const
{
    return signalsByName([this](auto signal) { return DesignTokens::tint(signal, m_theme); });
}

} // namespace kivora::ui
