#include "support/SettingsStoreFixture.h"
#include "ui/ColorAssertions.h"
#include "ui/shared/DesignSystemSetup.h"
#include "ui/shared/Theme.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

using test::rgb;
using test::sameColor;

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void followsTheStoredSetting()
    {
        test::SettingsStoreFixture settings;
        KivoSettingsStore &store = settings.start();
        ui::Theme theme(store);
        QSignalSpy changed(&theme, &ui::Theme::themeChanged);
        QCOMPARE(theme.theme(), AppTheme::purple);

        store.setAppTheme(AppTheme::dark);
        QCOMPARE(theme.theme(), AppTheme::dark);
        QCOMPARE(changed.count(), 1);

        // Another setting, or the same theme again, tells nobody.
        store.setAutoApplyRenames(true);
        store.setAppTheme(AppTheme::dark);
        QCOMPARE(changed.count(), 1);

        // Another writer of the defaults file.
        settings.defaults->set(u"appTheme"_s, u"Light"_s);
        QTRY_COMPARE(theme.theme(), AppTheme::light);
        QCOMPARE(changed.count(), 2);
        QVERIFY(theme.isLight());
        QCOMPARE(theme.themeName(), u"Light"_s);
    }

    // The views bind to the theme once; a switch must reach every bound colour in place.
    void boundColoursFollowASwitch()
    {
        test::SettingsStoreFixture settings;
        KivoSettingsStore &store = settings.start();
        ui::Theme theme(store);
        QQmlEngine engine;
        ui::installDesignSystem(engine, theme);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Kivora.Ui
            Item {
                property color text: Theme.primaryText
                property color backdrop: Theme.backgroundStart
                property color tertiary: label.color
                property color forced: Theme.forcedDarkAccessibleTextColors["secondary"]
                property color faded: Theme.textOpacity(0.3, Theme.theme)
                AccessibleText { id: label; textStyle: "tertiary"; text: "Shown" }
            })",
                          QUrl(u"qrc:/theme-test.qml"_s));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QVERIFY(sameColor(root->property("text").value<QColor>(), rgb(255, 255, 255, 0.95)));
        QVERIFY(sameColor(root->property("backdrop").value<QColor>(), rgb(19, 51, 131)));
        QVERIFY(sameColor(root->property("tertiary").value<QColor>(), rgb(255, 255, 255, 0.95)));
        QVERIFY(sameColor(root->property("faded").value<QColor>(), rgb(255, 255, 255, 0.3)));

        store.setAppTheme(AppTheme::light);
        QVERIFY(sameColor(root->property("text").value<QColor>(), rgb(60, 60, 67)));
        QVERIFY(sameColor(root->property("backdrop").value<QColor>(), rgb(245, 245, 245)));
        QVERIFY(sameColor(root->property("tertiary").value<QColor>(), rgb(60, 60, 67)));
        QVERIFY(sameColor(root->property("faded").value<QColor>(), rgb(0, 0, 0, 0.6)));
        // Forced dark tokens draw as on the dark backdrop whatever the theme.
        QVERIFY(sameColor(root->property("forced").value<QColor>(), rgb(255, 255, 255, 0.95)));
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
