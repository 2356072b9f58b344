#pragma once

// The magnitudes of the two token catalogues, one list per group: X(type, name, value). Each list
// is expanded twice, into the C++ constants of DesignTokens.h / DesignSystem.h and into the
// read-only groups that QML reads (TokenGroups.h), so the two can never drift apart. Lists keep
// their declaration order, unsorted where the catalogue is; the letter suffixes tell apart members
// of equal value.

// ---- DesignTokens

#define KIVORA_DT_SPACING(X)                                                                       \
    X(qreal, s2, 2)                                                                                \
    X(qreal, s4, 4)                                                                                \
    X(qreal, s6, 6)                                                                                \
    X(qreal, s8, 8)                                                                                \
    X(qreal, s10, 10)                                                                              \
    X(qreal, s12, 12)                                                                              \
    X(qreal, s14, 14)                                                                              \
    X(qreal, s16, 16)                                                                              \
    X(qreal, s20, 20)                                                                              \
    X(qreal, s24, 24)                                                                              \
    X(qreal, s28, 28)                                                                              \
    X(qreal, s32, 32)                                                                              \
    X(qreal, s40, 40)                                                                              \
    X(qreal, s48, 48)

#define KIVORA_DT_ICON_SIZE(X)                                                                     \
    X(qreal, size8, 8)                                                                             \
    X(qreal, size10, 10)                                                                           \
    X(qreal, size11, 11)                                                                           \
    X(qreal, size12, 12)                                                                           \
    X(qreal, size13, 13)                                                                           \
    X(qreal, size14, 14)                                                                           \
    X(qreal, size15, 15)                                                                           \
    X(qreal, size16, 16)                                                                           \
    X(qreal, size17, 17)                                                                           \
    X(qreal, size18, 18)                                                                           \
    X(qreal, size20, 20)                                                                           \
    X(qreal, size24, 24)                                                                           \
    X(qreal, size26, 26)                                                                           \
    X(qreal, size32, 32)                                                                           \
    X(qreal, size40, 40)                                                                           \
    X(qreal, size56, 56)                                                                           \
    X(qreal, size64, 64)                                                                           \
    X(qreal, size80, 80)

// Weights are QFont::Weight values, which QML's font.weight takes as they are.
#define KIVORA_DT_BACK_BUTTON(X)                                                                   \
    X(qreal, iconSize, 14)                                                                         \
    X(int, iconWeight, 600)                                                                        \
    X(qreal, size, 40)

#define KIVORA_DT_PAGE_HEADER(X)                                                                   \
    X(qreal, titleSize, 22)                                                                        \
    X(int, titleWeight, 700)

#define KIVORA_DT_DISPLAY_TEXT(X)                                                                  \
    X(qreal, ratio50, 0.5)                                                                         \
    X(qreal, ratio40, 0.4)                                                                         \
    X(qreal, ratio100, 1.0)

#define KIVORA_DT_FONT_SIZE(X)                                                                     \
    X(qreal, f32, 32)                                                                              \
    X(qreal, f26, 26)                                                                              \
    X(qreal, f22, 22)                                                                              \
    X(qreal, f17, 17)                                                                              \
    X(qreal, f15, 15)                                                                              \
    X(qreal, f15b, 15)                                                                             \
    X(qreal, f13, 13)                                                                              \
    X(qreal, f15c, 15)                                                                             \
    X(qreal, f13b, 13)                                                                             \
    X(qreal, f12, 12)                                                                              \
    X(qreal, f11, 11)                                                                              \
    X(qreal, f11b, 11)

#define KIVORA_DT_DIMENSION(X)                                                                     \
    X(qreal, d4, 4)                                                                                \
    X(qreal, d6, 6)                                                                                \
    X(qreal, d8, 8)                                                                                \
    X(qreal, d10, 10)                                                                              \
    X(qreal, d12, 12)                                                                              \
    X(qreal, d14, 14)                                                                              \
    X(qreal, d16, 16)                                                                              \
    X(qreal, d18, 18)                                                                              \
    X(qreal, d20, 20)                                                                              \
    X(qreal, d22, 22)                                                                              \
    X(qreal, d24, 24)                                                                              \
    X(qreal, d28, 28)                                                                              \
    X(qreal, d32, 32)                                                                              \
    X(qreal, d36, 36)                                                                              \
    X(qreal, d40, 40)                                                                              \
    X(qreal, d44, 44)                                                                              \
    X(qreal, d48, 48)                                                                              \
    X(qreal, d52, 52)                                                                              \
    X(qreal, d56, 56)                                                                              \
    X(qreal, d60, 60)                                                                              \
    X(qreal, d64, 64)                                                                              \
    X(qreal, d72, 72)                                                                              \
    X(qreal, d80, 80)                                                                              \
    X(qreal, d90, 90)                                                                              \
    X(qreal, d100, 100)                                                                            \
    X(qreal, d120, 120)                                                                            \
    X(qreal, d140, 140)                                                                            \
    X(qreal, d160, 160)                                                                            \
    X(qreal, d180, 180)                                                                            \
    X(qreal, d200, 200)                                                                            \
    X(qreal, d220, 220)                                                                            \
    X(qreal, d250, 250)                                                                            \
    X(qreal, d280, 280)                                                                            \
    X(qreal, d300, 300)                                                                            \
    X(qreal, d340, 340)                                                                            \
    X(qreal, d350, 350)                                                                            \
    X(qreal, d360, 360)                                                                            \
    X(qreal, d400, 400)                                                                            \
    X(qreal, d420, 420)                                                                            \
    X(qreal, d480, 480)                                                                            \
    X(qreal, d500, 500)                                                                            \
    X(qreal, d520, 520)                                                                            \
    X(qreal, d550, 550)                                                                            \
    X(qreal, d600, 600)                                                                            \
    X(qreal, d650, 650)                                                                            \
    X(qreal, d700, 700)                                                                            \
    X(qreal, d750, 750)                                                                            \
    X(qreal, d800, 800)                                                                            \
    X(qreal, d900, 900)                                                                            \
    X(qreal, d1000, 1000)                                                                          \
    X(qreal, d1100, 1100)                                                                          \
    X(qreal, d1200, 1200)

#define KIVORA_DT_MEASURE(X) X(qreal, readable, 460)

#define KIVORA_DT_BORDER_WIDTH(X)                                                                  \
    X(qreal, hairline, 0.5)                                                                        \
    X(qreal, thin, 1)                                                                              \
    X(qreal, medium, 1.5)                                                                          \
    X(qreal, thick, 2)                                                                             \
    X(qreal, heavy, 4)

// Seconds.
#define KIVORA_DT_MOTION(X)                                                                        \
    X(qreal, instant, 0.1)                                                                         \
    X(qreal, quick, 0.15)                                                                          \
    X(qreal, fast, 0.2)                                                                            \
    X(qreal, snappy, 0.25)                                                                         \
    X(qreal, standard, 0.3)                                                                        \
    X(qreal, moderate, 0.4)                                                                        \
    X(qreal, slow, 0.5)                                                                            \
    X(qreal, slower, 0.6)                                                                          \
    X(qreal, leisurely, 1.2)                                                                       \
    X(qreal, seconds2, 2)                                                                          \
    X(qreal, seconds4, 4)                                                                          \
    X(qreal, seconds8, 8)                                                                          \
    X(qreal, seconds7, 7)

#define KIVORA_DT_LAYOUT(X)                                                                        \
    X(qreal, l24, 24)                                                                              \
    X(qreal, l34, 34)                                                                              \
    X(qreal, l48, 48)                                                                              \
    X(qreal, l80, 80)                                                                              \
    X(qreal, l80b, 80)                                                                             \
    X(qreal, l190, 190)                                                                            \
    X(qreal, l200, 200)                                                                            \
    X(qreal, l300, 300)                                                                            \
    X(qreal, l350, 350)                                                                            \
    X(qreal, l340, 340)                                                                            \
    X(qreal, l360, 360)                                                                            \
    X(qreal, l380, 380)                                                                            \
    X(qreal, l520, 520)                                                                            \
    X(qreal, l550, 550)                                                                            \
    X(qreal, l260, 260)                                                                            \
    X(qreal, l90, 90)                                                                              \
    X(qreal, l800, 800)                                                                            \
    X(qreal, l20, 20)                                                                              \
    X(qreal, l26, 26)                                                                              \
    X(qreal, l4, 4)                                                                                \
    X(qreal, l196, 196)                                                                            \
    X(qreal, l250, 250)                                                                            \
    X(qreal, l480, 480)                                                                            \
    X(qreal, l480b, 480)                                                                           \
    X(qreal, l52, 52)                                                                              \
    X(qreal, l10, 10)                                                                              \
    X(qreal, l28, 28)

#define KIVORA_DT_CORNER_RADIUS(X)                                                                 \
    X(qreal, r4, 4)                                                                                \
    X(qreal, r6, 6)                                                                                \
    X(qreal, r8, 8)                                                                                \
    X(qreal, r12, 12)                                                                              \
    X(qreal, r16, 16)                                                                              \
    X(qreal, r24, 24)                                                                              \
    X(qreal, r10, 10)                                                                              \
    X(qreal, r14, 14)                                                                              \
    X(qreal, r20, 20)                                                                              \
    X(qreal, pill, 100)

#define KIVORA_DT_DETAIL_SHEET_LAYOUT(X)                                                           \
    X(qreal, m24, 24)                                                                              \
    X(qreal, m520, 520)                                                                            \
    X(qreal, m64, 64)                                                                              \
    X(qreal, m140, 140)                                                                            \
    X(qreal, m8, 8)                                                                                \
    X(qreal, m16, 16)                                                                              \
    X(qreal, m12, 12)                                                                              \
    X(qreal, m12b, 12)                                                                             \
    X(qreal, m12c, 12)                                                                             \
    X(int, count720, 720)                                                                          \
    X(qreal, m20, 20)                                                                              \
    X(qreal, m16b, 16)                                                                             \
    X(qreal, m14, 14)                                                                              \
    X(qreal, m19, 19)                                                                              \
    X(qreal, m16c, 16)                                                                             \
    X(qreal, m6, 6)                                                                                \
    X(int, count8, 8)

#define KIVORA_DT_DETAIL_TEXT(X)                                                                   \
    X(qreal, t10, 10)                                                                              \
    X(qreal, t16, 16)                                                                              \
    X(qreal, t20, 20)                                                                              \
    X(qreal, t24, 24)                                                                              \
    X(qreal, t32, 32)                                                                              \
    X(qreal, t15, 15)                                                                              \
    X(qreal, t13, 13)                                                                              \
    X(qreal, t12, 12)                                                                              \
    X(qreal, t15b, 15)                                                                             \
    X(qreal, t12b, 12)                                                                             \
    X(qreal, t24b, 24)                                                                             \
    X(qreal, t15c, 15)

#define KIVORA_DT_CAPSULE_BADGE(X)                                                                 \
    X(qreal, fontSize, 11)                                                                         \
    X(int, fontWeight, 600)                                                                        \
    X(qreal, c16, 16)                                                                              \
    X(qreal, c8, 8)                                                                                \
    X(qreal, horizontalPadding, 8)                                                                 \
    X(qreal, verticalPadding, 4)

#define KIVORA_DT_RATING_THRESHOLD(X)                                                              \
    X(int, good, 70)                                                                               \
    X(int, fair, 50)

#define KIVORA_DT_OPACITY(X)                                                                       \
    X(qreal, o04, 0.04)                                                                            \
    X(qreal, o05, 0.05)                                                                            \
    X(qreal, o08, 0.08)                                                                            \
    X(qreal, o10, 0.1)                                                                             \
    X(qreal, o15, 0.15)                                                                            \
    X(qreal, o20, 0.2)                                                                             \
    X(qreal, o30, 0.3)                                                                             \
    X(qreal, o55, 0.55)                                                                            \
    X(qreal, o50, 0.5)                                                                             \
    X(qreal, o70, 0.7)                                                                             \
    X(qreal, o85, 0.85)                                                                            \
    X(qreal, o60, 0.6)                                                                             \
    X(qreal, o60b, 0.6)                                                                            \
    X(qreal, o40, 0.4)                                                                             \
    X(qreal, o80, 0.8)                                                                             \
    X(qreal, o90, 0.9)

// The two shadow colours (black 0.15 and 0.3) live with the colours.
#define KIVORA_DT_SHADOW(X)                                                                        \
    X(qreal, subtleRadius, 8)                                                                      \
    X(qreal, strongRadius, 16)                                                                     \
    X(qreal, subtleY, 4)                                                                           \
    X(qreal, strongY, 8)

#define KIVORA_DT_SEMANTIC_SPACING(X)                                                              \
    X(qreal, ss16, 16)                                                                             \
    X(qreal, ss20, 20)                                                                             \
    X(qreal, ss20b, 20)                                                                            \
    X(qreal, ss12, 12)                                                                             \
    X(qreal, ss8, 8)                                                                               \
    X(qreal, ss16b, 16)

// Stepper metrics: chevron size, button width and height, value font size, value minimum width.
#define KIVORA_DT_STEPPER_REGULAR(X)                                                               \
    X(qreal, chevronSize, 10)                                                                      \
    X(qreal, buttonWidth, 28)                                                                      \
    X(qreal, buttonHeight, 28)                                                                     \
    X(qreal, valueFontSize, 13)                                                                    \
    X(qreal, valueMinWidth, 48)
#define KIVORA_DT_STEPPER_COMPACT(X)                                                               \
    X(qreal, chevronSize, 8)                                                                       \
    X(qreal, buttonWidth, 20)                                                                      \
    X(qreal, buttonHeight, 24)                                                                     \
    X(qreal, valueFontSize, 12)                                                                    \
    X(qreal, valueMinWidth, 24)

// ---- DesignSystem

#define KIVORA_DS_MODAL_BUTTON_LAYOUT(X)                                                           \
    X(qreal, mb12, 12)                                                                             \
    X(qreal, mb24, 24)                                                                             \
    X(qreal, mb24b, 24)

#define KIVORA_DS_SPACING(X)                                                                       \
    X(qreal, s2, 2)                                                                                \
    X(qreal, s4, 4)                                                                                \
    X(qreal, s6, 6)                                                                                \
    X(qreal, s8, 8)                                                                                \
    X(qreal, s10, 10)                                                                              \
    X(qreal, s12, 12)                                                                              \
    X(qreal, s14, 14)                                                                              \
    X(qreal, s16, 16)                                                                              \
    X(qreal, s20, 20)                                                                              \
    X(qreal, s24, 24)                                                                              \
    X(qreal, s32, 32)                                                                              \
    X(qreal, s40, 40)                                                                              \
    X(qreal, s48, 48)

#define KIVORA_DS_SIGN_IN_BUTTON(X)                                                                \
    X(qreal, h36, 36)                                                                              \
    X(qreal, r8, 8)                                                                                \
    X(qreal, o85, 0.85)                                                                            \
    X(qreal, o50, 0.5)

#define KIVORA_DS_BUTTON_SIZE(X)                                                                   \
    X(qreal, b44, 44)                                                                              \
    X(qreal, b36, 36)                                                                              \
    X(qreal, b52, 52)                                                                              \
    X(qreal, b44b, 44)                                                                             \
    X(qreal, b36b, 36)

#define KIVORA_DS_CARD_HEIGHT(X)                                                                   \
    X(qreal, h200, 200)                                                                            \
    X(qreal, h280, 280)                                                                            \
    X(qreal, h360, 360)

#define KIVORA_DS_CORNER_RADIUS(X)                                                                 \
    X(qreal, r4, 4)                                                                                \
    X(qreal, r6, 6)                                                                                \
    X(qreal, r8, 8)                                                                                \
    X(qreal, r12, 12)                                                                              \
    X(qreal, r16, 16)                                                                              \
    X(qreal, r24, 24)

#define KIVORA_DS_BORDER_WIDTH(X)                                                                  \
    X(qreal, hairline, 0.5)                                                                        \
    X(qreal, thin, 1)                                                                              \
    X(qreal, thick, 2)

#define KIVORA_DS_PADDING(X)                                                                       \
    X(qreal, p16, 16)                                                                              \
    X(qreal, p20, 20)                                                                              \
    X(qreal, p20b, 20)                                                                             \
    X(qreal, p40, 40)                                                                              \
    X(qreal, p24, 24)                                                                              \
    X(qreal, p8, 8)                                                                                \
    X(qreal, p12, 12)                                                                              \
    X(qreal, p12b, 12)                                                                             \
    X(qreal, p16b, 16)                                                                             \
    X(qreal, p20c, 20)

#define KIVORA_DS_GRID(X) X(int, count6, 6)

#define KIVORA_DS_TEXT(X) X(int, count2, 2)

#define KIVORA_DS_SHADOW(X)                                                                        \
    X(qreal, radius8, 8)                                                                           \
    X(qreal, radius16, 16)                                                                         \
    X(qreal, radius16b, 16)                                                                        \
    X(qreal, offsetY4, 4)                                                                          \
    X(qreal, offsetY8, 8)                                                                          \
    X(qreal, offsetY8b, 8)

#define KIVORA_DS_OPACITY(X)                                                                       \
    X(qreal, o04, 0.04)                                                                            \
    X(qreal, o05, 0.05)                                                                            \
    X(qreal, o08, 0.08)                                                                            \
    X(qreal, o10, 0.1)                                                                             \
    X(qreal, o15, 0.15)                                                                            \
    X(qreal, o20, 0.2)                                                                             \
    X(qreal, o30, 0.3)                                                                             \
    X(qreal, o50, 0.5)                                                                             \
    X(qreal, o70, 0.7)                                                                             \
    X(qreal, o85, 0.85)

#define KIVORA_DS_ANIMATION(X)                                                                     \
    X(qreal, anim060, 0.6)                                                                         \
    X(qreal, anim030, 0.3)                                                                         \
    X(qreal, anim070, 0.7)                                                                         \
    X(qreal, anim020, 0.2)

#define KIVORA_DS_MODAL(X)                                                                         \
    X(qreal, m400, 400)                                                                            \
    X(qreal, m800, 800)                                                                            \
    X(qreal, m500, 500)                                                                            \
    X(qreal, m400b, 400)                                                                           \
    X(qreal, m280, 280)                                                                            \
    X(qreal, m480, 480)                                                                            \
    X(qreal, m440, 440)                                                                            \
    X(qreal, m600, 600)                                                                            \
    X(qreal, m500b, 500)                                                                           \
    X(qreal, m650, 650)                                                                            \
    X(qreal, m600b, 600)                                                                           \
    X(qreal, m700, 700)                                                                            \
    X(qreal, m600c, 600)                                                                           \
    X(qreal, m650b, 650)                                                                           \
    X(qreal, m16, 16)                                                                              \
    X(qreal, m12, 12)                                                                              \
    X(qreal, m80, 80)                                                                              \
    X(qreal, m300, 300)                                                                            \
    X(qreal, m400c, 400)                                                                           \
    X(qreal, m36, 36)                                                                              \
    X(qreal, m5, 5)                                                                                \
    X(qreal, m8, 8)                                                                                \
    X(qreal, m100, 100)                                                                            \
    X(qreal, backdropDim, 0.35)

#define KIVORA_DS_WINDOW(X)                                                                        \
    X(qreal, mainWidth, 1000)                                                                      \
    X(qreal, mainHeight, 700)                                                                      \
    X(qreal, w32, 32)                                                                              \
    X(qreal, bannerMaxWidth, 680)                                                                  \
    X(qreal, w16, 16)                                                                              \
    X(qreal, w41, 41)                                                                              \
    X(qreal, onboardingWidth, 918)                                                                 \
    X(qreal, onboardingHeight, 650)                                                                \
    X(qreal, w72, 72)                                                                              \
    X(qreal, settingsWidth, 1000)                                                                  \
    X(qreal, settingsHeight, 700)                                                                  \
    X(qreal, settingsSidebarWidth, 248)

#define KIVORA_DS_COMPONENT_SIZE(X)                                                                \
    X(qreal, c8, 8)                                                                                \
    X(qreal, c16, 16)                                                                              \
    X(qreal, c32, 32)                                                                              \
    X(qreal, c16b, 16)                                                                             \
    X(qreal, c14, 14)                                                                              \
    X(qreal, c24, 24)                                                                              \
    X(qreal, c32b, 32)                                                                             \
    X(qreal, c48, 48)                                                                              \
    X(qreal, c70, 70)                                                                              \
    X(qreal, c28, 28)                                                                              \
    X(qreal, c56, 56)                                                                              \
    X(qreal, c200, 200)                                                                            \
    X(qreal, c240, 240)                                                                            \
    X(qreal, c100, 100)                                                                            \
    X(qreal, c40, 40)                                                                              \
    X(qreal, c22, 22)                                                                              \
    X(qreal, c18, 18)                                                                              \
    X(qreal, c100b, 100)                                                                           \
    X(qreal, c80, 80)                                                                              \
    X(qreal, c32c, 32)                                                                             \
    X(qreal, c22b, 22)                                                                             \
    X(qreal, c18b, 18)                                                                             \
    X(qreal, c10, 10)                                                                              \
    X(qreal, c100c, 100)                                                                           \
    X(qreal, c20, 20)                                                                              \
    X(qreal, c40b, 40)                                                                             \
    X(qreal, c24b, 24)                                                                             \
    X(qreal, c15, 15)                                                                              \
    X(qreal, c2, 2)                                                                                \
    X(qreal, c120, 120)                                                                            \
    X(qreal, c80b, 80)                                                                             \
    X(qreal, c50, 50)                                                                              \
    X(qreal, c40c, 40)                                                                             \
    X(qreal, c3, 3)

// Expands a list into constants of the enclosing namespace.
#define KIVORA_TOKEN_CONSTANT(Type, name, value) inline constexpr Type name = value;
