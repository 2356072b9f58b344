#pragma once

// Every colour of the two catalogues, one list per group. Each list is expanded into C++ functions
// (DesignTokens.h, DesignSystem.h) and into the properties QML reads (Theme.h, TokenGroups.h).
// Themed rows are X(name, purple, dark, light). Inside a row `P(member)` is that palette member
// for the row's theme, and the helpers of ColorValues.h build the values: srgb(60, 60, 67) is
// opaque sRGB, whiteAt(0.8) / blackAt(0.3) the plain colours at an opacity, fractions(1, 0.75,
// 0.35) sRGB given in 0...1.

// ---- Fixed colours: X(name, value)

#define KIVORA_DT_COLORS(X)                                                                        \
    X(brandPrimary, srgb(90, 108, 220))                                                            \
    X(brandDeep, srgb(74, 89, 180))                                                                \
    X(brandBright, srgb(79, 95, 232))                                                              \
    X(brandSoft, srgb(136, 150, 247))                                                              \
    X(backdrop, fractions(0.06, 0.06, 0.10))                                                       \
    X(backdropRaised, fractions(0.14, 0.12, 0.22))                                                 \
    X(statusBlue, srgb(90, 140, 200))                                                              \
    X(statusAmber, srgb(200, 140, 70))                                                             \
    X(statusGreen, srgb(60, 180, 140))                                                             \
    X(statusRed, srgb(200, 80, 80))                                                                \
    X(coral, srgb(255, 100, 100))                                                                  \
    X(statusGray, srgb(120, 120, 130))                                                             \
    X(statusGold, srgb(210, 170, 60))                                                              \
    X(apricot, fractions(1.0, 0.75, 0.35))                                                         \
    X(graphite, fractions(0.35, 0.35, 0.38))                                                       \
    X(statusPlum, srgb(140, 80, 120))                                                              \
    X(midnight, fractions(0.08, 0.07, 0.14))                                                       \
    X(white, whiteAt(1))                                                                           \
    X(black, blackAt(1))                                                                           \
    X(gray, systemGray())                                                                          \
    X(onColor, whiteAt(1))                                                                         \
    X(periwinkle, srgb(134, 169, 252))

#define KIVORA_DT_SWATCHES(X)                                                                      \
    X(teal, fractions(0.33, 0.73, 0.73))                                                           \
    X(green, fractions(0.2, 0.78, 0.45))                                                           \
    X(mintPastel, fractions(0.6, 0.9, 0.7))                                                        \
    X(bluePastel, fractions(0.6, 0.75, 0.95))                                                      \
    X(violetPastel, fractions(0.7, 0.6, 0.9))                                                      \
    X(pinkPastel, fractions(0.9, 0.7, 0.8))                                                        \
    X(greenVivid, fractions(0.0, 0.82, 0.47))                                                      \
    X(lavender, fractions(0.75, 0.55, 0.95))                                                       \
    X(sky, fractions(0.4, 0.7, 1.0))                                                               \
    X(lime, fractions(0.4, 0.9, 0.5))                                                              \
    X(orange, fractions(1.0, 0.7, 0.3))                                                            \
    X(red, srgb(255, 102, 102))                                                                    \
    X(pink, fractions(1.0, 0.5, 0.75))                                                             \
    X(aqua, fractions(0.3, 0.85, 0.85))                                                            \
    X(yellow, fractions(1.0, 0.9, 0.3))                                                            \
    X(brick, fractions(0.85, 0.35, 0.35))                                                          \
    X(sand, fractions(0.95, 0.75, 0.4))                                                            \
    X(rose, fractions(0.85, 0.55, 0.55))                                                           \
    X(steel, fractions(0.55, 0.7, 0.9))                                                            \
    X(wheat, fractions(0.9, 0.8, 0.45))                                                            \
    X(peach, fractions(0.9, 0.65, 0.4))                                                            \
    X(sage, fractions(0.55, 0.8, 0.55))                                                            \
    X(lilac, fractions(0.75, 0.6, 0.85))                                                           \
    X(salmon, fractions(0.85, 0.5, 0.5))                                                           \
    X(seafoam, fractions(0.5, 0.8, 0.65))                                                          \
    X(honey, fractions(0.9, 0.7, 0.35))                                                            \
    X(moss, fractions(0.55, 0.75, 0.6))                                                            \
    X(heather, fractions(0.7, 0.7, 0.8))                                                           \
    X(vermilion, fractions(0.95, 0.45, 0.35))                                                      \
    X(orchid, fractions(0.85, 0.65, 1.0))                                                          \
    X(denim, fractions(0.353, 0.549, 0.706))                                                       \
    X(indigo, fractions(0.35, 0.2, 0.9))                                                           \
    X(violet, fractions(0.55, 0.3, 1.0))                                                           \
    X(tealDeep, fractions(0.0, 0.55, 0.62))                                                        \
    X(purple, srgb(115, 48, 212))                                                                  \
    X(navy, srgb(19, 51, 131))                                                                     \
    X(royalBlue, srgb(59, 123, 247))                                                               \
    X(amber, srgb(235, 175, 0))                                                                    \
    X(burntOrange, srgb(228, 96, 0))                                                               \
    X(sunflower, srgb(255, 194, 48))                                                               \
    X(cyan, srgb(0, 204, 255))                                                                     \
    X(turquoise, srgb(3, 218, 198))                                                                \
    X(gold, srgb(255, 213, 79))                                                                    \
    X(raspberry, srgb(207, 102, 121))

// Household member chips: fill and ink of each kind.
#define KIVORA_DT_HOUSEHOLD_CHIPS(X)                                                               \
    X(ownerFill, srgb(207, 239, 217))                                                              \
    X(ownerInk, srgb(11, 74, 36))                                                                  \
    X(youFill, srgb(216, 225, 255))                                                                \
    X(youInk, srgb(18, 48, 111))                                                                   \
    X(sameAccountFill, srgb(207, 239, 239))                                                        \
    X(sameAccountInk, srgb(10, 74, 74))                                                            \
    X(invitedFill, srgb(255, 231, 194))                                                            \
    X(invitedInk, srgb(106, 59, 0))

// The title detail sheet, always dark.
#define KIVORA_DT_DETAIL_SHEET_COLORS(X)                                                           \
    X(background, fractions(0.06, 0.06, 0.10))                                                     \
    X(backgroundRaised, fractions(0.14, 0.12, 0.22))                                               \
    X(textPrimary, whiteAt(0.95))                                                                  \
    X(textSecondary, whiteAt(0.8))                                                                 \
    X(cardFill, whiteAt(0.05))                                                                     \
    X(border, whiteAt(0.15))                                                                       \
    X(accent, srgb(90, 108, 220))                                                                  \
    X(accentSoft, srgb(136, 150, 247))                                                             \
    X(accentDeep, srgb(74, 89, 180))                                                               \
    X(fillSubtle, whiteAt(0.06))                                                                   \
    X(fillFaint, whiteAt(0.04))                                                                    \
    X(star, srgb(255, 214, 10))                                                                    \
    X(deepBlue, srgb(19, 51, 131))                                                                 \
    X(coral, fractions(1.0, 0.52, 0.5))                                                            \
    X(teal, fractions(0.0, 0.55, 0.62))

// ---- The palette of a theme: X(name, purple, dark, light)

#define KIVORA_PALETTE_COLORS(X)                                                                   \
    X(backgroundStart, srgb(19, 51, 131), srgb(18, 18, 18), srgb(245, 245, 245))                   \
    X(backgroundEnd, srgb(115, 48, 212), srgb(30, 30, 30), srgb(234, 234, 234))                    \
    X(brand, DesignTokens::Colors::brandPrimary(), DesignTokens::Colors::brandPrimary(),           \
      DesignTokens::Colors::brandDeep())                                                           \
    X(brandPressed, DesignTokens::Colors::brandDeep(), DesignTokens::Colors::brandDeep(),          \
      DesignTokens::Colors::brandDeep())                                                           \
    X(brandBright, DesignTokens::Colors::brandBright(), DesignTokens::Colors::brandBright(),       \
      DesignTokens::Colors::brandDeep())                                                           \
    X(brandSoft, DesignTokens::Colors::brandSoft(), DesignTokens::Colors::brandSoft(),             \
      DesignTokens::Colors::brandDeep())                                                           \
    X(highlight, systemCyan(), srgb(3, 218, 198), srgb(0, 107, 107))                               \
    X(accent, srgb(224, 250, 255), srgb(3, 218, 198), srgb(0, 102, 204))                           \
    X(textPrimary, whiteAt(0.95), whiteAt(0.85), srgb(60, 60, 67))                                 \
    X(textSecondary, whiteAt(0.8), whiteAt(0.6), srgb(60, 60, 67, 0.8))                            \
    X(label, whiteAt(0.95), whiteAt(0.6), srgb(94, 94, 98))                                        \
    X(surface, whiteAt(0.05), srgb(40, 40, 42), whiteAt(1))                                        \
    X(border, whiteAt(0.15), whiteAt(0.12), srgb(209, 209, 214))                                   \
    X(onAccent, whiteAt(1), whiteAt(1), blackAt(1))                                                \
    X(inverse, whiteAt(1), whiteAt(1), blackAt(1))                                                 \
    X(heading, whiteAt(1), whiteAt(1), srgb(28, 28, 30))                                           \
    X(success, srgb(90, 200, 100), srgb(129, 199, 132), srgb(27, 110, 42))                         \
    X(warning, srgb(255, 200, 90), srgb(255, 213, 79), srgb(154, 79, 0))                           \
    X(danger, srgb(255, 100, 100), srgb(207, 102, 121), srgb(183, 28, 28))                         \
    X(dangerStrong, srgb(179, 59, 59), srgb(179, 68, 85), srgb(198, 40, 40))                       \
    X(shadow, blackAt(0.25), blackAt(0.25), blackAt(0.15))                                         \
    X(brandDeep, DesignTokens::Colors::brandDeep(), DesignTokens::Colors::brandDeep(),             \
      DesignTokens::Colors::brandDeep())                                                           \
    X(white, whiteAt(1), whiteAt(1), whiteAt(1))                                                   \
    X(scrim, blackAt(0.1), blackAt(0.1), blackAt(0.1))                                             \
    X(hairline, whiteAt(0.12), whiteAt(0.12), blackAt(0.08))                                       \
    X(title, whiteAt(1), whiteAt(1), srgb(28, 28, 30))

// ---- The themed colours every view reads: X(name, purple, dark, light). The last row is the
// primary text of panes drawn on either backdrop: black in the light theme, white otherwise.

#define KIVORA_THEMED_COLORS(X)                                                                    \
    X(primaryText, P(textPrimary), P(textPrimary), P(textPrimary))                                 \
    X(secondaryText, P(label), P(label), P(label))                                                 \
    X(tertiaryText, P(label), P(label), P(label))                                                  \
    X(mutedText, whiteAt(0.7), whiteAt(0.7), blackAt(0.6))                                         \
    X(placeholderText, whiteAt(0.7), whiteAt(0.7), srgb(60, 60, 67, 0.75))                         \
    X(secondaryLabel, systemSecondaryLabel(), systemSecondaryLabel(), blackAt(0.6))                \
    X(secondaryStyle, systemSecondaryLabel(), systemSecondaryLabel(), blackAt(0.6))                \
    X(contrastText, P(inverse), P(inverse), P(inverse))                                            \
    X(contrastForeground, P(onAccent), P(onAccent), P(onAccent))                                   \
    X(heading, P(heading), P(heading), P(heading))                                                 \
    X(title, P(heading), P(heading), P(heading))                                                   \
    X(alwaysWhite, whiteAt(1), whiteAt(1), whiteAt(1))                                             \
    X(backgroundStart, P(backgroundStart), P(backgroundStart), P(backgroundStart))                 \
    X(backgroundEnd, P(backgroundEnd), P(backgroundEnd), P(backgroundEnd))                         \
    X(surface, P(surface), P(surface), P(surface))                                                 \
    X(cardBackground, whiteAt(0.05), whiteAt(0.05), whiteAt(1))                                    \
    X(raisedSurface, srgb(42, 38, 64), srgb(44, 44, 46), whiteAt(1))                               \
    X(secondarySurface, whiteAt(0.12), srgb(42, 42, 42), srgb(242, 242, 247))                      \
    X(groupedBackground, srgb(61, 32, 102), srgb(42, 42, 42), srgb(242, 242, 247))                 \
    X(controlFill, whiteAt(0.15), srgb(58, 58, 60), srgb(232, 232, 237))                           \
    X(wash5, whiteAt(0.05), whiteAt(0.05), blackAt(0.04))                                          \
    X(wash6, whiteAt(0.06), whiteAt(0.06), blackAt(0.06))                                          \
    X(wash8, whiteAt(0.08), whiteAt(0.08), blackAt(0.06))                                          \
    X(wash10, whiteAt(0.1), whiteAt(0.1), blackAt(0.08))                                           \
    X(wash10b, whiteAt(0.1), whiteAt(0.1), blackAt(0.15))                                          \
    X(wash10c, whiteAt(0.1), whiteAt(0.1), blackAt(0.15))                                          \
    X(wash10d, whiteAt(0.1), whiteAt(0.12), blackAt(0.15))                                         \
    X(wash12, P(hairline), P(hairline), P(hairline))                                               \
    X(wash12b, P(hairline), P(hairline), P(hairline))                                              \
    X(wash15, whiteAt(0.15), whiteAt(0.15), blackAt(0.08))                                         \
    X(wash15b, whiteAt(0.15), whiteAt(0.15), blackAt(0.08))                                        \
    X(wash20, whiteAt(0.2), whiteAt(0.2), blackAt(0.12))                                           \
    X(wash20b, whiteAt(0.2), whiteAt(0.2), blackAt(0.15))                                          \
    X(wash20c, whiteAt(0.2), whiteAt(0.2), blackAt(0.12))                                          \
    X(wash40, whiteAt(0.4), whiteAt(0.4), blackAt(0.25))                                           \
    X(shade30, blackAt(0.3), whiteAt(0.05), blackAt(0.06))                                         \
    X(lightDivider, clearColor(), clearColor(), blackAt(0.12))                                     \
    X(border, P(border), P(border), P(border))                                                     \
    X(shadow, blackAt(0.25), blackAt(0.8), blackAt(0.15))                                          \
    X(shadowSoft, P(shadow), P(shadow), P(shadow))                                                 \
    X(shadow12, blackAt(0.12), blackAt(0.12), blackAt(0.05))                                       \
    X(shadow25, blackAt(0.25), blackAt(0.25), blackAt(0.1))                                        \
    X(scrim, P(scrim), P(scrim), P(scrim))                                                         \
    X(accent, P(brand), P(brand), P(brand))                                                        \
    X(accentHighlight, withAlpha(DesignTokens::Colors::brandPrimary(), 0.8),                       \
      withAlpha(DesignTokens::Colors::brandPrimary(), 0.8),                                        \
      withAlpha(DesignTokens::Colors::brandDeep(), 0.15))                                          \
    X(accentMuted, withAlpha(DesignTokens::Colors::brandPrimary(), 0.6),                           \
      withAlpha(DesignTokens::Colors::brandPrimary(), 0.6),                                        \
      withAlpha(DesignTokens::Colors::brandDeep(), 0.6))                                           \
    X(accentBright, P(brandBright), P(brandBright), P(brandBright))                                \
    X(accentSoft, P(brandSoft), P(brandSoft), P(brandSoft))                                        \
    X(accentDeep, DesignTokens::Colors::brandDeep(), DesignTokens::Colors::brandDeep(),            \
      DesignTokens::Colors::brandDeep())                                                           \
    X(violet, srgb(123, 104, 238), srgb(139, 95, 207), DesignTokens::Colors::brandDeep())          \
    X(violetTint, srgb(123, 104, 238, 0.25), srgb(139, 95, 207, 0.2),                              \
      withAlpha(DesignTokens::Colors::brandDeep(), 0.15))                                          \
    X(highlight, P(highlight), P(highlight), P(highlight))                                         \
    X(paletteAccent, P(accent), P(accent), P(accent))                                              \
    X(teal, srgb(0, 188, 212), srgb(3, 218, 198), srgb(1, 135, 134))                               \
    X(tealSoft, srgb(13, 33, 55, 0.4), srgb(3, 218, 198, 0.15), srgb(1, 135, 134, 0.12))           \
    X(tealStrong, srgb(13, 33, 55, 0.9), srgb(3, 218, 198, 0.5), srgb(1, 135, 134, 0.4))           \
    X(tagTint, srgb(100, 230, 220), srgb(187, 134, 252, 0.24), srgb(98, 0, 238, 0.12))             \
    X(success, P(success), P(success), P(success))                                                 \
    X(warning, P(warning), P(warning), P(warning))                                                 \
    X(danger, P(danger), P(danger), P(danger))                                                     \
    X(destructive, P(dangerStrong), P(dangerStrong), P(dangerStrong))                              \
    X(successText, srgb(213, 245, 221), P(success), P(success))                                    \
    X(warningText, srgb(255, 238, 153), P(warning), P(warning))                                    \
    X(dangerText, srgb(255, 236, 236), P(danger), P(danger))                                       \
    X(attention, srgb(255, 238, 153), DesignTokens::Colors::apricot(), srgb(143, 66, 0))           \
    X(switchTrackOff, whiteAt(0.16), whiteAt(0.16), blackAt(0.08))                                 \
    X(switchBorder, whiteAt(0.1), whiteAt(0.1), blackAt(0.1))                                      \
    X(chipFillOff, whiteAt(0.1), whiteAt(0.1), blackAt(0.08))                                      \
    X(chipBorder, whiteAt(0.2), whiteAt(0.2), blackAt(0.15))                                       \
    X(stepperBorder, whiteAt(0.1), whiteAt(0.12), blackAt(0.15))                                   \
    X(searchIconInk, whiteAt(0.6), whiteAt(0.6), srgb(60, 60, 67, 0.6))                            \
    X(toolbarButtonFill, whiteAt(0.15), whiteAt(0.15), blackAt(0.1))                               \
    X(infoPaneFill, whiteAt(0.12), whiteAt(0.08), srgb(255, 149, 0, 0.1))                          \
    X(infoPaneBulb, srgb(255, 204, 0), srgb(255, 204, 0), srgb(255, 149, 0))                       \
    X(themeAdaptedPrimaryText, whiteAt(1), whiteAt(1), blackAt(1))                                \
    /* Dropdown panels and their rows; the destructive red of the dark themes is the system red */ \
    X(dropdownTint, withAlpha(P(backgroundEnd), 0.35), blackAt(0.25), whiteAt(0.3))               \
    X(optionText, whiteAt(1), whiteAt(1), blackAt(1))                                              \
    X(optionSelectedText, DesignTokens::Colors::backdrop(), DesignTokens::Colors::backdrop(),      \
      whiteAt(1))                                                                                  \
    X(optionSelectedFill, whiteAt(0.6), whiteAt(0.6), DesignTokens::Colors::brandDeep())           \
    X(optionHoverFill, whiteAt(0.1), whiteAt(0.1), blackAt(0.1))                                   \
    X(optionNote, whiteAt(0.95), whiteAt(0.85), srgb(60, 60, 67))                                  \
    X(optionDestructiveSymbol, srgb(255, 59, 48), srgb(255, 59, 48), srgb(168, 32, 37))           \
    X(menuDivider, whiteAt(0.15), whiteAt(0.12), srgb(209, 209, 214))

// ---- Semantic styles: X(style, purple, dark, light)

#define KIVORA_TEXT_STYLE_COLORS(X)                                                                \
    X(primary, whiteAt(1), whiteAt(1), blackAt(1))                                                 \
    X(secondary, P(textPrimary), P(textPrimary), P(textPrimary))                                   \
    X(tertiary, P(label), P(label), P(label))

#define KIVORA_ICON_STYLE_COLORS(X)                                                                \
    X(primary, whiteAt(1), whiteAt(1), blackAt(1))                                                 \
    X(secondary, P(textPrimary), P(textPrimary), P(textPrimary))                                   \
    X(tertiary, P(label), P(label), P(label))                                                      \
    X(accent, whiteAt(1), whiteAt(1), srgb(28, 28, 30))                                            \
    X(success, P(success), P(success), P(success))                                                 \
    X(warning, P(warning), P(warning), P(warning))                                                 \
    X(error, P(danger), P(danger), P(danger))

// The contrast-safe mapping: the third text level never drops to the low-contrast grey and icons
// have their own status shades.
#define KIVORA_ACCESSIBLE_TEXT_COLORS(X)                                                           \
    X(primary, whiteAt(1), whiteAt(1), blackAt(1))                                                 \
    X(secondary, whiteAt(0.95), whiteAt(0.85), srgb(60, 60, 67))                                   \
    X(tertiary, whiteAt(0.95), whiteAt(0.85), srgb(60, 60, 67))

#define KIVORA_ACCESSIBLE_ICON_COLORS(X)                                                           \
    X(primary, whiteAt(1), whiteAt(1), srgb(28, 28, 30))                                           \
    X(secondary, whiteAt(0.95), whiteAt(0.85), srgb(60, 60, 67, 0.85))                             \
    X(tertiary, whiteAt(0.95), whiteAt(0.85), srgb(60, 60, 67, 0.85))                              \
    X(accent, whiteAt(1), whiteAt(1), srgb(28, 28, 30))                                            \
    X(success, srgb(90, 200, 100), srgb(129, 199, 132), srgb(56, 142, 60))                         \
    X(warning, srgb(255, 200, 90), srgb(255, 213, 79), srgb(245, 124, 0))                          \
    X(error, srgb(255, 100, 100), srgb(207, 102, 121), srgb(229, 115, 115))
