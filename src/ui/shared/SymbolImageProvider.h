#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

namespace kivora::ui {

// Draws symbols for "image://symbol/<name>/<colour>": the icon the symbol table maps <name> to,
// tinted with <colour> (hex digits as QML writes colours, without "#": "rrggbb" or "aarrggbb";
// left out, the icon stays black). Tinting happens here, on the CPU, so every renderer shows the
// same pixels. The source size asks for the pixel size; 16 x 16 without one.
class SymbolImageProvider : public QQuickImageProvider
{
public:
    SymbolImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The symbol drawn at `size` in `color`; an invalid colour leaves the icon's own.
    static QImage render(const QString &symbol, const QColor &color, QSize size);
};

} // namespace kivora::ui
