#include "support/SettingsStoreFixture.h"
#include "ui/shared/DesignSystemSetup.h"
#include "ui/shared/Motion.h"
#include "ui/shared/Theme.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

// The shared controls in a real window (offscreen): keys, clicks, window activation.

namespace {

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_theme = std::make_unique<ui::Theme>(m_settings.start()); }

    // The software renderer frees the textures of a closed window's images when a window next
    // draws; without one more frame they would still be held at exit and read as leaks.
    void cleanupTestCase()
    {
        QQuickView last;
        last.show();
        QVERIFY(QTest::qWaitForWindowExposed(&last));
        last.grabWindow();
    }

    // A failed binding or a missing property shows only as a warning.
    void init() { QTest::failOnWarning(QRegularExpression(u"\\.qml"_s)); }

    // A compact pill fades while something is happening, and only in an active window.
    void pillPulseFollowsWindowActivation()
    {
        auto view = load(u"StatusPill { objectName: 'pill'; status: 'downloading' }"_s);
        QVERIFY(view);
        auto *pill = find(*view, u"pill"_s);
        QVERIFY(pill);
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QVERIFY(pill->property("isPulsing").toBool());
        QCOMPARE(pill->opacity(), 0.6);

        motion(*view)->setReduced(false);
        auto *fade = pill->findChild<QObject *>(u"status-pill-fade"_s);
        QVERIFY(fade);
        QVERIFY(fade->property("running").toBool());

        QQuickView other;
        other.resize(50, 50);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!view->isActive());
        QVERIFY(!pill->property("isPulsing").toBool());
        QVERIFY(!fade->property("running").toBool());
        QCOMPARE(pill->opacity(), 1.0);

        // Back in front it pulses again while there is still something to pulse for.
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QVERIFY(pill->property("isPulsing").toBool());
        QVERIFY(fade->property("running").toBool());
        pill->setProperty("status", u"organized"_s);
        QVERIFY(!pill->property("isPulsing").toBool());
        QVERIFY(!fade->property("running").toBool());

        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        pill->setProperty("status", u"processing"_s);
        QVERIFY(!pill->property("isPulsing").toBool());
        motion(*view)->setReduced(true);
    }

    // A large pill keeps full opacity while it pulses; only its symbol pulses.
    void largePillKeepsFullOpacity()
    {
        auto view =
            load(u"StatusPill { objectName: 'pill'; status: 'downloading'; style: 'large' }"_s);
        QVERIFY(view);
        auto *pill = find(*view, u"pill"_s);
        QVERIFY(pill);
        QVERIFY(pill->property("isPulsing").toBool());
        QCOMPARE(pill->opacity(), 1.0);
        QCOMPARE(pill->property("appearance").toMap().value(u"symbol"_s).toString(),
                 u"arrow.down.circle.fill"_s);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(pill);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), u"Status: On Its Way"_s);
    }

private:
    // A window showing `body` (QML under the Kivora.Ui import), shown and active.
    std::unique_ptr<QQuickView> load(const QString &body)
    {
        auto view = std::make_unique<QQuickView>();
        ui::installDesignSystem(*view->engine(), *m_theme);
        motion(*view)->setReduced(true);
        auto *component = new QQmlComponent(view->engine(), view.get());
        component->setData(u"import QtQuick\nimport Kivora.Ui\n"_s.toUtf8() + body.toUtf8(),
                           QUrl(u"qrc:/controls-test.qml"_s));
        QObject *root = component->create();
        if (!root) {
            qWarning().noquote() << component->errorString();
            return nullptr;
        }
        view->setContent(component->url(), component, root);
        view->resize(640, 480);
        view->show();
        view->requestActivate();
        if (!QTest::qWaitForWindowActive(view.get()))
            return nullptr;
        return view;
    }

    static ui::Motion *motion(QQuickView &view)
    {
        return view.engine()->singletonInstance<ui::Motion *>(
            qmlTypeId("Kivora.Ui", 1, 0, "Motion"));
    }

    static QQuickItem *find(QQuickView &view, const QString &name)
    {
        QQuickItem *root = view.rootObject();
        if (root && root->objectName() == name)
            return root;
        return root ? root->findChild<QQuickItem *>(name) : nullptr;
    }

    test::SettingsStoreFixture m_settings;
    std::unique_ptr<ui::Theme> m_theme;
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
