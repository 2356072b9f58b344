#include "ui/ViewFixture.h"
#include "ui/shared/DesignTokens.h"

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using namespace kivora::ui;

// The standard text button: which look it takes, and how it answers hovering and pressing.

namespace {

QColor colorOf(const QQuickItem *item)
{
    return item->property("color").value<QColor>();
}

} // namespace

class TestSolidButton : public QObject
{
    Q_OBJECT

    test::ViewFixture fixture;

    QQuickItem *part(const QString &name) const { return fixture.find(name); }

private slots:
    void cleanup()
    {
        fixture.reset();
        fixture.store().setAppTheme(AppTheme::purple);
    }

    void look_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<QString>("look");
        QTest::addColumn<qreal>("labelOpacity");
        QTest::addColumn<qreal>("backgroundOpacity");

        QTest::newRow("prominent")
            << QByteArray("isProminent: true") << AppTheme::purple << u"prominent"_s << 1.0 << 1.0;
        QTest::newRow("disabled prominent looks quiet")
            << QByteArray("isProminent: true; enabled: false") << AppTheme::purple << u"glass"_s
            << 0.7 << 0.5;
        QTest::newRow("disabled prominent looks quiet, light")
            << QByteArray("isProminent: true; enabled: false") << AppTheme::light << u"light"_s
            << 0.7 << 0.5;
        QTest::newRow("disabled destructive prominent stays red, faded whole")
            << QByteArray("isProminent: true; isDestructive: true; enabled: false")
            << AppTheme::purple << u"prominentDestructive"_s << 1.0 << 0.7;
        QTest::newRow("quiet on the light theme")
            << QByteArray() << AppTheme::light << u"light"_s << 1.0 << 1.0;
        QTest::newRow("quiet on a dark backdrop in the light theme")
            << QByteArray("forceDarkTokens: true") << AppTheme::light << u"glass"_s << 1.0 << 1.0;
    }

    void look()
    {
        QFETCH(QByteArray, properties);
        QFETCH(AppTheme, theme);
        QFETCH(QString, look);
        QFETCH(qreal, labelOpacity);
        QFETCH(qreal, backgroundOpacity);

        fixture.store().setAppTheme(theme);
        QQuickItem *button = fixture.show("SolidButton { text: 'Save'; " + properties + " }");
        QVERIFY(button);
        QCOMPARE(button->property("look").toString(), look);
        QCOMPARE(part(u"solidButtonLabel"_s)->opacity(), labelOpacity);
        QCOMPARE(part(u"solidButtonBackground"_s)->opacity(), backgroundOpacity);
    }

    // The brand fill: deep without rim or glow in the light theme, bright with both otherwise; a
    // caller's pale fill is darkened until white text on it is readable.
    void prominentFill_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<int>("rim");

        QTest::newRow("light") << QByteArray() << AppTheme::light
                               << DesignTokens::Colors::brandDeep() << 0;
        QTest::newRow("dark") << QByteArray() << AppTheme::dark
                              << DesignTokens::Colors::brandBright() << 1;
        QTest::newRow("light on a dark backdrop")
            << QByteArray("forceDarkTokens: true") << AppTheme::light
            << DesignTokens::Colors::brandBright() << 1;
        QTest::newRow("pale custom fill") << QByteArray("fill: '#fff3a0'") << AppTheme::dark
                                          << DesignTokens::darkened(QColor(u"#fff3a0"_s), 4.6) << 1;
    }

    void prominentFill()
    {
        QFETCH(QByteArray, properties);
        QFETCH(AppTheme, theme);
        QFETCH(QColor, fill);
        QFETCH(int, rim);

        fixture.store().setAppTheme(theme);
        QVERIFY(fixture.show("SolidButton { text: 'Go'; isProminent: true; " + properties + " }"));
        QQuickItem *shape = part(u"solidButtonFill"_s);
        QCOMPARE(colorOf(shape), fill);
        QCOMPARE(shape->property("border").value<QObject *>()->property("width").toInt(), rim);
        QVERIFY(fill != QColor(u"#fff3a0"_s));
    }

    // Hovering lays a white wash over a prominent button and deepens a quiet one; pressing
    // shrinks the whole button to 0.95 until the release.
    void hoverAndPress_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<qreal>("restingAlpha");
        QTest::addColumn<qreal>("hoveredAlpha");

        QTest::newRow("prominent") << QByteArray("isProminent: true") << AppTheme::purple
                                   << u"solidButtonHover"_s << 0.0 << 0.08;
        QTest::newRow("quiet light")
            << QByteArray() << AppTheme::light << u"solidButtonQuiet"_s << 0.04 << 0.08;
        QTest::newRow("quiet destructive on glass")
            << QByteArray("isDestructive: true") << AppTheme::dark << u"solidButtonQuiet"_s << 0.2
            << 0.3;
    }

    void hoverAndPress()
    {
        QFETCH(QByteArray, properties);
        QFETCH(AppTheme, theme);
        QFETCH(QString, layer);
        QFETCH(qreal, restingAlpha);
        QFETCH(qreal, hoveredAlpha);

        fixture.store().setAppTheme(theme);
        QQuickItem *root = fixture.show("Item { SolidButton { objectName: 'button'; x: 50; y: 50; "
                                        "text: 'Save'; "
                                        + properties + " } }");
        QVERIFY(root);
        QQuickItem *button = fixture.find(u"button"_s);
        QQuickItem *shape = part(layer);
        QVERIFY(qAbs(colorOf(shape).alphaF() - restingAlpha) < 0.01);

        const QPoint centre = test::ViewFixture::centreOf(button);
        QTest::mouseMove(fixture.view(), QPoint(5, 5));
        QTest::mouseMove(fixture.view(), centre);
        QTRY_VERIFY(qAbs(colorOf(shape).alphaF() - hoveredAlpha) < 0.01);

        QTest::mousePress(fixture.view(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(button->scale(), 0.95);
        QTest::mouseRelease(fixture.view(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(button->scale(), 1.0);

        QTest::mouseMove(fixture.view(), QPoint(5, 5));
        QTRY_VERIFY(qAbs(colorOf(shape).alphaF() - restingAlpha) < 0.01);
    }

    // Only a quiet destructive button paints its icon red; its text keeps the danger text
    // colour.
    void iconColour_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<bool>("red");

        QTest::newRow("quiet destructive") << QByteArray("isDestructive: true") << true;
        QTest::newRow("prominent destructive")
            << QByteArray("isDestructive: true; isProminent: true") << false;
        QTest::newRow("quiet") << QByteArray() << false;
    }

    void iconColour()
    {
        QFETCH(QByteArray, properties);
        QFETCH(bool, red);
        QVERIFY(fixture.show("SolidButton { text: 'Remove'; systemImage: 'trash'; " + properties
                             + " }"));
        const QColor danger = fixture.view()->rootObject()->property("danger").value<QColor>();
        QCOMPARE(colorOf(part(u"solidButtonIcon"_s)) == danger, red);
    }

    void width_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<qreal>("minimumWidth");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<qreal>("height");

        QTest::newRow("standard") << QByteArray("size: 'standard'") << 100.0 << 16.0 << 44.0;
        QTest::newRow("compact") << QByteArray("size: 'compact'") << 44.0 << 12.0 << 36.0;
        QTest::newRow("small") << QByteArray("size: 'small'") << 80.0 << 12.0 << 32.0;
        QTest::newRow("full width has no minimum")
            << QByteArray("size: 'small'; fullWidth: true") << 0.0 << 12.0 << 32.0;
    }

    // A one-letter label shows each size's minimum width.
    void width()
    {
        QFETCH(QByteArray, properties);
        QFETCH(qreal, minimumWidth);
        QFETCH(qreal, padding);
        QFETCH(qreal, height);

        QQuickItem *button = fixture.show("SolidButton { text: 'i'; " + properties + " }");
        QVERIFY(button);
        const qreal label = part(u"solidButtonLabel"_s)->implicitWidth();
        QVERIFY(label + 2 * padding < 44);
        QCOMPARE(button->implicitWidth(), std::max(minimumWidth, label + 2 * padding));
        QCOMPARE(button->implicitHeight(), height);
    }
};

QTEST_MAIN(TestSolidButton)
#include "tst_solidbutton.moc"
