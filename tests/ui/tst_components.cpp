#include "support/SettingsStoreFixture.h"
#include "ui/shared/DesignSystemSetup.h"
#include "ui/shared/Motion.h"
#include "ui/shared/Theme.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

namespace {

constexpr qreal none = std::numeric_limits<qreal>::quiet_NaN();
constexpr qreal noLimit = std::numeric_limits<qreal>::infinity();

} // namespace

class TestComponents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_theme = std::make_unique<ui::Theme>(m_settings.start());
        ui::installDesignSystem(m_engine, *m_theme);
        const int motionType = qmlTypeId("Kivora.Ui", 1, 0, "Motion");
        m_engine.singletonInstance<ui::Motion *>(motionType)->setReduced(true);
    }

    void modalFrameSizesItsContent_data()
    {
        QTest::addColumn<qreal>("frameWidth");
        QTest::addColumn<qreal>("frameHeight");
        QTest::addColumn<qreal>("minHeight");
        QTest::addColumn<qreal>("heightLimit");
        QTest::addColumn<bool>("fillsPane");
        QTest::addColumn<qreal>("contentHeight");
        QTest::addColumn<QSizeF>("expected");

        QTest::newRow("nothing asked: the content's own size")
            << none << none << none << noLimit << false << 120.0 << QSizeF(200, 120);
        QTest::newRow("fixed height within the limit")
            << 480.0 << 300.0 << none << 500.0 << false << 120.0 << QSizeF(480, 300);
        QTest::newRow("fixed height above the limit")
            << 480.0 << 650.0 << none << 500.0 << false << 120.0 << QSizeF(480, 500);
        QTest::newRow("minimum height, no limit, short content")
            << 480.0 << none << 400.0 << noLimit << false << 120.0 << QSizeF(480, 400);
        QTest::newRow("minimum height, no limit, tall content grows")
            << 480.0 << none << 400.0 << noLimit << false << 900.0 << QSizeF(480, 900);
        QTest::newRow("minimum height above the limit")
            << 480.0 << none << 600.0 << 500.0 << false << 120.0 << QSizeF(480, 500);
        QTest::newRow("tall content stops at the limit")
            << 480.0 << none << 300.0 << 500.0 << false << 900.0 << QSizeF(480, 500);
        QTest::newRow("filling a pane ignores the requests")
            << 480.0 << 650.0 << 400.0 << 500.0 << true << 120.0 << QSizeF(700, 640);
    }

    void modalFrameSizesItsContent()
    {
        QFETCH(qreal, frameWidth);
        QFETCH(qreal, frameHeight);
        QFETCH(qreal, minHeight);
        QFETCH(qreal, heightLimit);
        QFETCH(bool, fillsPane);
        QFETCH(qreal, contentHeight);
        QFETCH(QSizeF, expected);

        std::unique_ptr<QObject> root(create(u"Item { width: 700; height: 640\n"
                                             "  ModalFrame { objectName: 'frame'\n"
                                             "    Item { implicitWidth: 200 } } }"_s));
        QVERIFY(root);
        auto *frame = root->findChild<QQuickItem *>(u"frame"_s);
        QVERIFY(frame);
        frame->setProperty("frameWidth", frameWidth);
        frame->setProperty("frameHeight", frameHeight);
        frame->setProperty("minHeight", minHeight);
        frame->setProperty("heightLimit", heightLimit);
        frame->setProperty("fillsPane", fillsPane);
        auto *content = frame->property("content").value<QQuickItem *>();
        QVERIFY(content);
        content->setImplicitHeight(contentHeight);

        QCOMPARE(QSizeF(frame->width(), frame->height()), expected);
        QCOMPARE(QSizeF(content->width(), content->height()), expected);
    }

    // Selection eases in and back out: the tile ends where it started, beneath its neighbours.
    void selectionHighlightReturnsToRest()
    {
        std::unique_ptr<QObject> root(
            create(u"SelectionHighlight { Rectangle { width: 100; height: 140 } }"_s));
        QVERIFY(root);
        auto *tile = qobject_cast<QQuickItem *>(root.get());
        QVERIFY(tile);
        tile->setProperty("selected", true);
        QTRY_COMPARE(tile->scale(), 1.02);
        QCOMPARE(tile->z(), 1.0);
        tile->setProperty("selected", false);
        QTRY_COMPARE(tile->scale(), 1.0);
        QCOMPARE(tile->z(), 0.0);
    }

    // The light theme draws a white card and leaves the tint out; the other themes lay it over
    // the glass with its opacity replaced by 0.3.
    void liquidGlassTintsOnlyOnDarkThemes()
    {
        std::unique_ptr<QObject> root(create(
            u"LiquidGlassBackground { width: 100; height: 30; tintColor: Qt.rgba(1, 1, 1, 0.08) }"_s));
        QVERIFY(root);
        const auto layers = root->findChildren<QQuickItem *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(layers.size(), 3);
        QQuickItem *card = layers.at(1);
        QQuickItem *tint = layers.at(2);
        QVERIFY(tint->isVisible());
        QVERIFY(qAbs(tint->property("color").value<QColor>().alphaF() - 0.3) < 1e-3);

        m_settings.store->setAppTheme(AppTheme::light);
        QVERIFY(!tint->isVisible());
        QCOMPARE(card->property("color").value<QColor>(), QColor(Qt::white));
        m_settings.store->setAppTheme(AppTheme::purple);
    }

private:
    QObject *create(const QString &body)
    {
        QQmlComponent component(&m_engine);
        component.setData(u"import QtQuick\nimport Kivora.Ui\n"_s.toUtf8() + body.toUtf8(),
                          QUrl(u"qrc:/component-test.qml"_s));
        QObject *object = component.create();
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

    test::SettingsStoreFixture m_settings;
    std::unique_ptr<ui::Theme> m_theme;
    QQmlEngine m_engine;
};

QTEST_MAIN(TestComponents)
#include "tst_components.moc"
