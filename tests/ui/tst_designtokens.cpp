#include "ui/ColorAssertions.h"
#include "ui/shared/DesignSystem.h"
#include "ui/shared/DesignTokens.h"
#include "ui/shared/Motion.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using namespace kivora::ui;

using test::grey;
using test::rgb;
using test::sameColor;

class TestDesignTokens : public QObject
{
    Q_OBJECT

private slots:
    void darkenedReachesTheContrast_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<QColor>("expected");

        QTest::newRow("white to 4.5 is grey 0.46") << grey(1) << 4.5 << grey(0.46);
        QTest::newRow("white to 3.0 is grey 0.58") << grey(1) << 3.0 << grey(0.58);
        QTest::newRow("white to 7.0 is grey 0.34") << grey(1) << 7.0 << grey(0.34);
        QTest::newRow("white to 21 runs down to black") << grey(1) << 21.0 << grey(0);
        QTest::newRow("opacity is kept") << grey(1, 0.5) << 4.5 << grey(0.46, 0.5);
        QTest::newRow("brand colour already at 4.5") << rgb(74, 89, 180) << 4.5 << rgb(74, 89, 180);
    }

    void darkenedReachesTheContrast()
    {
        QFETCH(QColor, color);
        QFETCH(double, contrast);
        QFETCH(QColor, expected);
        const QColor result = DesignTokens::darkened(color, contrast);
        QVERIFY2(sameColor(result, expected), qPrintable(result.name(QColor::HexArgb)));
    }

    // Nothing to darken, or nothing to read: the very colour comes back, not an sRGB copy.
    void darkenedLeavesColoursAlone_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("contrast");

        QTest::newRow("black at the highest ratio") << QColor(Qt::black) << 21.0;
        QTest::newRow("a dark colour kept in HSV") << QColor::fromHsvF(0.6f, 0.8f, 0.3f) << 4.5;
        QTest::newRow("an invalid colour") << QColor() << 4.5;
        QTest::newRow("extended components outside sRGB")
            << QColor::fromRgbF(1.4f, -0.2f, 0.5f) << 4.5;
    }

    void darkenedLeavesColoursAlone()
    {
        QFETCH(QColor, color);
        QFETCH(double, contrast);
        const QColor result = DesignTokens::darkened(color, contrast);
        QCOMPARE(result.spec(), color.spec());
        QCOMPARE(result, color);
    }

    void hexColourReadsTheThreeBytes()
    {
        QVERIFY(sameColor(DesignTokens::colorFromHex(0x5A6CDC), rgb(90, 108, 220)));
        QVERIFY(sameColor(DesignTokens::colorFromHex(0xFF0001, 0.25), rgb(255, 0, 1, 0.25)));
    }

    // Rows where two mappings of the same style, or a style under forced dark tokens, differ.
    void themedColours_data()
    {
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QColor>("expected");

        using namespace DesignSystem;
        const auto light = AppTheme::light;
        QTest::newRow("plain tertiary text, light")
            << color(TextStyle::tertiary, light) << rgb(94, 94, 98);
        QTest::newRow("accessible tertiary text, light")
            << accessibleColor(TextStyle::tertiary, light, false) << rgb(60, 60, 67);
        QTest::newRow("accessible secondary text, forced dark on light")
            << accessibleColor(TextStyle::secondary, light, true) << grey(1, 0.95);
        QTest::newRow("accessible warning icon, light")
            << accessibleColor(IconStyle::warning, light, false) << rgb(245, 124, 0);
        QTest::newRow("plain warning icon, light")
            << color(IconStyle::warning, light) << rgb(154, 79, 0);
        QTest::newRow("accessible error icon, forced dark on light")
            << accessibleColor(IconStyle::error, light, true) << rgb(255, 100, 100);
        QTest::newRow("text opacity 0.3, light") << Colors::textOpacity(0.3, light) << grey(0, 0.6);
        QTest::newRow("text opacity 0.8, light") << Colors::textOpacity(0.8, light) << grey(0, 0.8);
        QTest::newRow("icon opacity ignores its argument, light")
            << Colors::iconOpacity(0.9, light) << grey(0, 0.45);
        QTest::newRow("raised panel shadow, dark")
            << Colors::shadow(AppTheme::dark) << grey(0, 0.8);
        QTest::newRow("surface, purple") << Colors::surface(AppTheme::purple) << grey(1, 0.05);
        QTest::newRow("surface, light") << Colors::surface(light) << grey(1);
        QTest::newRow("dense dropdown tint: stored purple, observed light")
            << Colors::denseDropdownTint(AppTheme::purple, light) << rgb(234, 234, 234, 0.7);
        QTest::newRow("signal green text, purple")
            << DesignTokens::textColor(DesignTokens::Signal::green, AppTheme::purple)
            << rgb(213, 245, 221);
        QTest::newRow("signal green text, light")
            << DesignTokens::textColor(DesignTokens::Signal::green, light) << rgb(23, 107, 44);
        QTest::newRow("invited chip ink")
            << DesignTokens::HouseholdChipColors::invited().ink << rgb(106, 59, 0);
    }

    void themedColours()
    {
        QFETCH(QColor, actual);
        QFETCH(QColor, expected);
        QVERIFY2(sameColor(actual, expected), qPrintable(actual.name(QColor::HexArgb)));
    }

    void reducedMotionTakesNoTime()
    {
        Motion motion;
        QCOMPARE(motion.duration(0.2), 200);
        QVERIFY(motion.springDuration(0.25, 1.0) > 0);
        motion.setReduced(true);
        QCOMPARE(motion.duration(0.2), 0);
        QCOMPARE(motion.springDuration(0.25, 1.0), 0);
    }

    // A damped spring eases out; a bouncy one overshoots, more the less it is damped, and takes
    // longer to settle.
    void springsBecomeCurves()
    {
        const Motion::Curve damped = Motion::spring(0.25, 1.0);
        QCOMPARE(damped.easing, QEasingCurve::OutCubic);
        QCOMPARE(damped.overshoot, 0.0);

        const Motion::Curve bouncy = Motion::spring(0.25, 0.5);
        const Motion::Curve bouncier = Motion::spring(0.25, 0.3);
        QCOMPARE(bouncy.easing, QEasingCurve::OutBack);
        QVERIFY(bouncier.overshoot > bouncy.overshoot);
        QVERIFY(bouncier.durationMs > bouncy.durationMs);
        QVERIFY(Motion::spring(0.5, 1.0).durationMs > damped.durationMs);
    }
};

QTEST_MAIN(TestDesignTokens)
#include "tst_designtokens.moc"
