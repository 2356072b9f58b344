#include "ui/shared/SymbolImageProvider.h"

#include "ui/shared/SymbolTable.h"

#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui {

namespace {

constexpr int defaultSide = 16;

} // namespace

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(u'/');
    const QString symbol = slash < 0 ? id : id.left(slash);
    QColor color;
    if (slash >= 0)
        color = QColor::fromString(QString(u'#' + id.mid(slash + 1)));
    QSize pixels(requestedSize.width() > 0 ? requestedSize.width() : defaultSide,
                 requestedSize.height() > 0 ? requestedSize.height() : defaultSide);
    // Icons are square: one given side sets the other.
    if (requestedSize.width() > 0 && requestedSize.height() <= 0)
        pixels.setHeight(pixels.width());
    else if (requestedSize.height() > 0 && requestedSize.width() <= 0)
        pixels.setWidth(pixels.height());
    const QImage image = render(symbol, color, pixels);
    if (size)
        *size = image.size();
    return image;
}

QImage SymbolImageProvider::render(const QString &symbol, const QColor &color, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(SymbolTable::resourcePath(SymbolTable::iconFor(symbol)));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred at the icon's own proportions.
    QSizeF drawn = renderer.defaultSize();
    drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(
        &painter,
        QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2),
               drawn));
    if (color.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    return image;
}

} // namespace kivora::ui
