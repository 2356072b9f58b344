#include "ui/shared/Theme.h"

#include "core/AppLogger.h"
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

void logUnknown(const QString &what, const QString &name)
{
    AppLogger::shared().warning(u"No %1 is called \"%2\""_s.arg(what, name), u"ui"_s);
}

std::optional<DesignTokens::Signal> signalNamed(const QString &hue)
{
    static const QStringList names {u"green"_s, u"orange"_s, u"red"_s,  u"yellow"_s, u"blue"_s,
                                    u"pink"_s,  u"purple"_s, u"cyan"_s, u"teal"_s,   u"mint"_s};
    const qsizetype index = names.indexOf(hue);
    if (index < 0)
        return std::nullopt;
    return DesignTokens::allSignals.at(size_t(index));
}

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

QColor Theme::contrastOverlay(qreal opacity) const
{
    return DesignSystem::Colors::contrastOverlay(opacity, m_theme);
}

QColor Theme::textOpacity(qreal opacity) const
{
    return DesignSystem::Colors::textOpacity(opacity, m_theme);
}

QColor Theme::iconOpacity(qreal opacity) const
{
    return DesignSystem::Colors::iconOpacity(opacity, m_theme);
}

QColor Theme::shadowColorForStoredTheme() const
{
    return DesignSystem::Colors::shadowColor(m_settings.appTheme());
}

QColor Theme::denseDropdownTintForStoredTheme() const
{
    return DesignSystem::Colors::denseDropdownTint(m_settings.appTheme(), m_theme);
}

QColor Theme::panelFillForStoredTheme() const
{
    return DesignSystem::Colors::panelFill(m_settings.appTheme(), m_theme);
}

QColor Theme::textStyleColor(const QString &style) const
{
    if (const auto named = DesignSystem::textStyleNamed(style))
        return DesignSystem::color(*named, m_theme);
    logUnknown(u"text style"_s, style);
    return Qt::transparent;
}

QColor Theme::iconStyleColor(const QString &style) const
{
    if (const auto named = DesignSystem::iconStyleNamed(style))
        return DesignSystem::color(*named, m_theme);
    logUnknown(u"icon style"_s, style);
    return Qt::transparent;
}

QColor Theme::accessibleTextColor(const QString &style, bool forceDarkTokens) const
{
    if (const auto named = DesignSystem::textStyleNamed(style))
        return DesignSystem::accessibleColor(*named, m_theme, forceDarkTokens);
    logUnknown(u"text style"_s, style);
    return Qt::transparent;
}

QColor Theme::accessibleIconColor(const QString &style, bool forceDarkTokens) const
{
    if (const auto named = DesignSystem::iconStyleNamed(style))
        return DesignSystem::accessibleColor(*named, m_theme, forceDarkTokens);
    logUnknown(u"icon style"_s, style);
    return Qt::transparent;
}

QColor Theme::paletteColor(const QString &member, bool forceDarkTokens) const
{
    const DesignTokens::ColorPalette palette {
        DesignSystem::resolvedTheme(m_theme, forceDarkTokens)};
#define KIVORA_PALETTE_MEMBER(name, p, d, l)                                                       \
    if (member == QLatin1String(#name))                                                            \
        return palette.name();
    KIVORA_PALETTE_COLORS(KIVORA_PALETTE_MEMBER)
#undef KIVORA_PALETTE_MEMBER
    logUnknown(u"palette colour"_s, member);
    return Qt::transparent;
}

QColor Theme::signalTextColor(const QString &hue) const
{
    if (const auto signal = signalNamed(hue))
        return DesignTokens::textColor(*signal, m_theme);
    logUnknown(u"signal hue"_s, hue);
    return Qt::transparent;
}

QColor Theme::signalTint(const QString &hue) const
{
    if (const auto signal = signalNamed(hue))
        return DesignTokens::tint(*signal, m_theme);
    logUnknown(u"signal hue"_s, hue);
    return Qt::transparent;
}

} // namespace kivora::ui
