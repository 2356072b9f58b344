#pragma once

class QQmlEngine;

namespace kivora::ui {

class Theme;

// Readies an engine for the Kivora.Ui module: `theme` becomes its Theme singleton (the engine
// never owns it, and it must outlive the engine) and "image://symbol/" draws the icons. Call
// before the engine loads anything.
void installDesignSystem(QQmlEngine &engine, Theme &theme);

} // namespace kivora::ui
