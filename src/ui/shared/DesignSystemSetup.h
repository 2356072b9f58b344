#pragma once

class QQmlEngine;

namespace kivora::TMDB {
class TMDBImageCache;
}

namespace kivora::ui {

class Theme;

// Readies an engine for the Kivora.Ui module: `theme` becomes its Theme singleton (the engine
// never owns it, and it must outlive the engine), "image://symbol/" draws the icons and
// "image://tmdb/" shows TMDB images from `images` (the shared cache when none is given; it too
// must outlive the engine). Call before the engine loads anything.
void installDesignSystem(QQmlEngine &engine, Theme &theme,
                         TMDB::TMDBImageCache *images = nullptr);

} // namespace kivora::ui
