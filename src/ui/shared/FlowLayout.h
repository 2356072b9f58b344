#pragma once

#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

namespace kivora::ui {

// Lays its children out left to right like words in a paragraph, starting a new row whenever the
// next child would overflow the width: chips, tokens, filter values. `spacing` is the gap between
// neighbours in a row and between rows. Children keep their own size and sit top-aligned in
// their row; a child wider than the layout is offered the whole width and may wrap its content.
// Without a width of its own the layout is 10 wide, so each child wider than that gets a row.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    struct Arrangement
    {
        // Per child, relative to the layout's top-left corner.
        QList<QRectF> frames;
        qreal height = 0;
        bool operator==(const Arrangement &) const = default;
    };

    // The size of child `index` offered `width`, or its own size when offered nothing.
    using Measure = std::function<QSizeF(qsizetype index, std::optional<qreal> width)>;

    // The arrangement of `count` children in `width`. A child that ends exactly at the right edge
    // stays on its row, and the first child of a row never wraps, however wide.
    static Arrangement arrange(qsizetype count, qreal width, qreal spacing, const Measure &measure);

    explicit FlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    // Arranges the children now rather than before the next frame.
    Q_INVOKABLE void forceLayout();

signals:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QList<QQuickItem *> arrangedChildren() const;

    qreal m_spacing = 0;
};

} // namespace kivora::ui
