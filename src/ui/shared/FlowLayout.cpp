#include "ui/shared/FlowLayout.h"

namespace kivora::ui {

namespace {

// What a layout measures its width against when nobody gave it one.
constexpr qreal unspecifiedWidth = 10;

} // namespace

FlowLayout::Arrangement FlowLayout::arrange(qsizetype count, qreal width, qreal spacing,
                                            const Measure &measure)
{
    Arrangement arrangement;
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    for (qsizetype index = 0; index < count; ++index) {
        QSizeF size = measure(index, std::nullopt);
        if (!(size.width() <= width))
            size = measure(index, width);
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        arrangement.frames.append(QRectF(QPointF(x, y), size));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    arrangement.height = y + rowHeight;
    return arrangement;
}

FlowLayout::FlowLayout(QQuickItem *parent)
    : QQuickItem(parent)
{
    setImplicitWidth(unspecifiedWidth);
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void FlowLayout::forceLayout()
{
    updatePolish();
}

QList<QQuickItem *> FlowLayout::arrangedChildren() const
{
    QList<QQuickItem *> children;
    for (QQuickItem *child : childItems()) {
        // A Repeater only makes children; a hidden child takes no place.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            children.append(child);
    }
    return children;
}

void FlowLayout::updatePolish()
{
    // Hidden, every child reads as hidden too: keep the last arrangement.
    if (!isVisible())
        return;
    const QList<QQuickItem *> children = arrangedChildren();
    const auto measure = [&children](qsizetype index, std::optional<qreal> width) {
        QQuickItem *child = children.at(index);
        if (!width)
            return QSizeF(child->implicitWidth(), child->implicitHeight());
        // A child that wraps its content tells its height for a width once it has that width.
        child->setWidth(*width);
        return QSizeF(*width, child->implicitHeight());
    };
    const Arrangement arrangement = arrange(children.size(), width(), m_spacing, measure);
    for (qsizetype index = 0; index < children.size(); ++index) {
        const QRectF &frame = arrangement.frames.at(index);
        children.at(index)->setPosition(frame.topLeft());
        children.at(index)->setSize(frame.size());
    }
    setImplicitHeight(arrangement.height);
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    switch (change) {
    case ItemChildAddedChange:
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
        break;
    case ItemChildRemovedChange:
        disconnect(data.item, nullptr, this, nullptr);
        polish();
        break;
    case ItemVisibleHasChanged:
        polish();
        break;
    default:
        break;
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

} // namespace kivora::ui
