#include "ui/shared/FlowLayout.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <cmath>
#include <memory>

using namespace kivora::ui;

namespace {

using Frames = QList<QRectF>;

// Children of fixed ideal sizes that, offered a narrower width, take it and grow a line for every
// width's worth of content, as wrapping text does.
FlowLayout::Arrangement arrangeSizes(const QList<QSizeF> &sizes, qreal width, qreal spacing)
{
    return FlowLayout::arrange(sizes.size(), width, spacing,
                               [&sizes](qsizetype index, std::optional<qreal> offered) {
                                   const QSizeF ideal = sizes.at(index);
                                   if (!offered)
                                       return ideal;
                                   const qreal lines = std::ceil(ideal.width() / *offered);
                                   return QSizeF(*offered, ideal.height() * lines);
                               });
}

} // namespace

class TestFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void arrange_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<Frames>("frames");
        QTest::addColumn<qreal>("height");

        const QSizeF chip(40, 20);
        QTest::newRow("no children") << QList<QSizeF> {} << 100.0 << Frames {} << 0.0;
        QTest::newRow("third of three 40-wide wraps")
            << QList<QSizeF> {chip, chip, chip} << 100.0
            << Frames {{0, 0, 40, 20}, {48, 0, 40, 20}, {0, 28, 40, 20}} << 48.0;
        QTest::newRow("ending exactly at the edge stays")
            << QList<QSizeF> {chip, {52, 20}} << 100.0 << Frames {{0, 0, 40, 20}, {48, 0, 52, 20}}
            << 20.0;
        QTest::newRow("one past the edge wraps")
            << QList<QSizeF> {chip, {53, 20}} << 100.0 << Frames {{0, 0, 40, 20}, {0, 28, 53, 20}}
            << 48.0;
        QTest::newRow("wider than the layout takes its width on a row of its own")
            << QList<QSizeF> {chip, {250, 20}, chip} << 100.0
            << Frames {{0, 0, 40, 20}, {0, 28, 100, 60}, {0, 96, 40, 20}} << 116.0;
        QTest::newRow("first child never wraps")
            << QList<QSizeF> {{250, 20}} << 100.0 << Frames {{0, 0, 100, 60}} << 60.0;
        QTest::newRow("rows as tall as their tallest child")
            << QList<QSizeF> {{40, 10}, {40, 30}, {40, 15}} << 100.0
            << Frames {{0, 0, 40, 10}, {48, 0, 40, 30}, {0, 38, 40, 15}} << 53.0;
        QTest::newRow("unspecified width of 10: a row for every wider child")
            << QList<QSizeF> {{8, 10}, chip} << 10.0 << Frames {{0, 0, 8, 10}, {0, 18, 10, 80}}
            << 98.0;
    }

    void arrange()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(qreal, width);
        QFETCH(Frames, frames);
        QFETCH(qreal, height);
        const FlowLayout::Arrangement arrangement = arrangeSizes(sizes, width, 8);
        QCOMPARE(arrangement.frames, frames);
        QCOMPARE(arrangement.height, height);
    }

    // The item places its children where the arrangement says and reports the height; a hidden
    // child takes no place, and a change of width arranges again.
    void placesItsChildren()
    {
        FlowLayout layout;
        layout.setSpacing(8);
        layout.setWidth(100);
        QList<QQuickItem *> chips;
        for (int i = 0; i < 4; ++i) {
            auto *chip = new QQuickItem(&layout);
            chip->setImplicitWidth(40);
            chip->setImplicitHeight(20);
            chips.append(chip);
        }
        chips.at(1)->setVisible(false);
        layout.forceLayout();
        QCOMPARE(chips.at(0)->position(), QPointF(0, 0));
        QCOMPARE(chips.at(2)->position(), QPointF(48, 0));
        QCOMPARE(chips.at(3)->position(), QPointF(0, 28));
        QCOMPARE(chips.at(3)->size(), QSizeF(40, 20));
        QCOMPARE(layout.implicitHeight(), 48.0);

        layout.setWidth(140);
        layout.forceLayout();
        QCOMPARE(chips.at(3)->position(), QPointF(96, 0));
        QCOMPARE(layout.implicitHeight(), 20.0);
    }

    void withoutWidthIsTenWide()
    {
        FlowLayout layout;
        QCOMPARE(layout.width(), 10.0);
        QCOMPARE(layout.implicitWidth(), 10.0);
    }
};

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
