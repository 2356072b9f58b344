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

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Notes whether an item was visible each time note() ran.
class VisibilityProbe : public QObject
{
    Q_OBJECT

public:
    explicit VisibilityProbe(QObject *item)
        : m_item(item)
    { }
    QList<bool> seen;

public slots:
    void note() { seen.append(m_item->property("visible").toBool()); }

private:
    QObject *m_item;
};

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

    void confirmationKeys_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<bool>("closes");

        QTest::newRow("primary, Return confirms")
            << u"primary"_s << int(Qt::Key_Return) << true << true;
        QTest::newRow("primary, Enter confirms")
            << u"primary"_s << int(Qt::Key_Enter) << true << true;
        QTest::newRow("primary, Escape cancels")
            << u"primary"_s << int(Qt::Key_Escape) << false << true;
        QTest::newRow("destructive, Return does nothing")
            << u"destructive"_s << int(Qt::Key_Return) << false << false;
        QTest::newRow("destructive, Escape cancels")
            << u"destructive"_s << int(Qt::Key_Escape) << false << true;
    }

    void confirmationKeys()
    {
        QFETCH(QString, role);
        QFETCH(int, key);
        QFETCH(bool, confirms);
        QFETCH(bool, closes);

        auto view = load(u"Item { KivoConfirmationSheet { objectName: 'sheet'; title: 'Remove?';"
                         " message: 'It goes.'; confirmTitle: 'Remove'; role: '"_s
                         + role + u"' } }"_s);
        QVERIFY(view);
        QObject *sheet = view->rootObject()->findChild<QObject *>(u"sheet"_s);
        QVERIFY(sheet);
        QSignalSpy confirmed(sheet, SIGNAL(confirmed()));
        QSignalSpy closed(sheet, SIGNAL(closed()));
        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());

        QTest::keyClick(view.get(), Qt::Key(key));
        QCOMPARE(confirmed.size(), confirms ? 1 : 0);
        if (closes)
            QTRY_COMPARE(closed.size(), 1);
        else
            QVERIFY(sheet->property("visible").toBool());
    }

    // The owner's action runs before the sheet goes; Cancel only closes it.
    void confirmationButtons()
    {
        auto view = load(u"Item { KivoConfirmationSheet { objectName: 'sheet'; title: 'Leave?';"
                         " message: 'You can come back.'; confirmTitle: 'Leave';"
                         " role: 'destructive'; confirmIdentifier: 'leave-household' } }"_s);
        QVERIFY(view);
        QObject *sheet = view->rootObject()->findChild<QObject *>(u"sheet"_s);
        QVERIFY(sheet);
        VisibilityProbe probe(sheet);
        connect(sheet, SIGNAL(confirmed()), &probe, SLOT(note()));
        QSignalSpy confirmed(sheet, SIGNAL(confirmed()));
        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());

        QVERIFY(!findIn(*view, u"confirmation-confirm"_s));
        QQuickItem *cancel = findIn(*view, u"confirmation-cancel"_s);
        QQuickItem *confirm = findIn(*view, u"leave-household"_s);
        QVERIFY(cancel && confirm);

        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(cancel));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(confirmed.size(), 0);

        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(confirm));
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(probe.seen, QList<bool> {true});
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }

    void searchFieldKeys_data()
    {
        QTest::addColumn<bool>("hasOptionSubmit");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("submits");
        QTest::addColumn<int>("optionSubmits");

        QTest::newRow("Return submits") << true << int(Qt::NoModifier) << 1 << 0;
        QTest::newRow("Alt-Return submits the alternative")
            << true << int(Qt::AltModifier) << 0 << 1;
        QTest::newRow("Shift-Alt-Return counts as Alt-Return")
            << true << int(Qt::AltModifier | Qt::ShiftModifier) << 0 << 1;
        QTest::newRow("Alt-Return without an alternative submits")
            << false << int(Qt::AltModifier) << 1 << 0;
    }

    void searchFieldKeys()
    {
        QFETCH(bool, hasOptionSubmit);
        QFETCH(int, modifiers);
        QFETCH(int, submits);
        QFETCH(int, optionSubmits);

        auto view = load(u"KivoSearchField { objectName: 'field'; placeholder: 'Search' }"_s);
        QVERIFY(view);
        QQuickItem *field = find(*view, u"field"_s);
        field->setProperty("hasOptionSubmit", hasOptionSubmit);
        QSignalSpy submitted(field, SIGNAL(submitted()));
        QSignalSpy optionSubmitted(field, SIGNAL(optionSubmitted()));
        find(*view, u"search-input"_s)->forceActiveFocus();
        for (const char key : {'d', 'u', 'n', 'e'})
            QTest::keyClick(view.get(), key);
        QCOMPARE(field->property("text").toString(), u"dune"_s);
        QTest::keyClick(view.get(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(submitted.size(), submits);
        QCOMPARE(optionSubmitted.size(), optionSubmits);
    }

    // A query with line breaks is flattened once; clearing empties it and brings the placeholder
    // back.
    void searchFieldKeepsOneLine()
    {
        auto view = load(u"KivoSearchField { objectName: 'field'; placeholder: 'Search' }"_s);
        QVERIFY(view);
        QQuickItem *field = find(*view, u"field"_s);
        QSignalSpy changes(field, SIGNAL(textChanged()));
        field->setProperty("text", u"Blade\r\nRunner\n2049"_s);
        QCOMPARE(field->property("text").toString(), u"Blade Runner 2049"_s);
        QCOMPARE(find(*view, u"search-input"_s)->property("text").toString(),
                 u"Blade Runner 2049"_s);
        QCOMPARE(changes.size(), 2);

        QQuickItem *clear = find(*view, u"search-clear"_s);
        QQuickItem *placeholder = find(*view, u"search-placeholder"_s);
        QVERIFY(clear->isVisible());
        QVERIFY(!placeholder->isVisible());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(clear));
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!clear->isVisible());
        QVERIFY(placeholder->isVisible());
    }

    // The owner decides which way the value may move: a disabled side never reports a press.
    void stepperReportsOnlyEnabledPresses()
    {
        auto view = load(u"KivoStepper { objectName: 'stepper'; value: '1';"
                         " sizingValues: ['1', '10', '999']; canDecrement: false }"_s);
        QVERIFY(view);
        QQuickItem *stepper = find(*view, u"stepper"_s);
        QSignalSpy decrements(stepper, SIGNAL(decrement()));
        QSignalSpy increments(stepper, SIGNAL(increment()));
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          centreOf(find(*view, u"stepper-decrement"_s)));
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          centreOf(find(*view, u"stepper-increment"_s)));
        QCOMPARE(decrements.size(), 0);
        QCOMPARE(increments.size(), 1);
    }

    // The label is as wide as the widest sample, so a new value never moves the buttons; with no
    // samples it keeps the size's minimum width.
    void stepperKeepsItsWidth()
    {
        auto view = load(u"Column { KivoStepper { objectName: 'sized'; value: '1';"
                         " sizingValues: ['1', '10', '1000000000'] }\n"
                         " KivoStepper { objectName: 'bare'; value: '1' }\n"
                         " KivoStepper { objectName: 'compact'; value: '1'; size: 'compact' } }"_s);
        QVERIFY(view);
        QQuickItem *sized = find(*view, u"sized"_s);
        const qreal width = sized->width();
        QVERIFY(width > 28 + 48 + 28);
        sized->setProperty("value", u"10"_s);
        QCOMPARE(sized->width(), width);

        QCOMPARE(find(*view, u"bare"_s)->width(), 28 + 48 + 28.0);
        QQuickItem *compact = find(*view, u"compact"_s);
        QCOMPARE(QSizeF(compact->width(), compact->height()), QSizeF(20 + 24 + 20, 24));
    }

    // A new value rolls in and settles where the old one stood.
    void stepperRollsInANewValue()
    {
        auto view = load(
            u"KivoStepper { objectName: 'stepper'; value: '1'; sizingValues: ['10'] }"_s, false);
        QVERIFY(view);
        QQuickItem *stepper = find(*view, u"stepper"_s);
        QQuickItem *valueText = find(*view, u"stepper-value-text"_s);
        const qreal width = stepper->width();
        stepper->setProperty("value", u"2"_s);
        QVERIFY(valueText->opacity() < 1);
        QTRY_COMPARE(valueText->opacity(), 1.0);
        QCOMPARE(stepper->width(), width);
    }

    // Only the switch flips a toggle row; the whole chip flips a check box.
    void togglesFlipWhereTheyShould()
    {
        auto view =
            load(u"Column { width: 300\n"
                 " KivoToggle { objectName: 'toggle'; width: 300; text: 'Launch at login' }\n"
                 " KivoCheckbox { objectName: 'chip'; text: 'Include logs' } }"_s);
        QVERIFY(view);
        QQuickItem *toggle = find(*view, u"toggle"_s);
        QSignalSpy toggled(toggle, SIGNAL(toggled()));
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          toggle->mapToScene(QPointF(10, toggle->height() / 2)).toPoint());
        QVERIFY(!toggle->property("checked").toBool());
        QQuickItem *track = find(*view, u"toggle-switch"_s);
        QCOMPARE(QSizeF(track->width(), track->height()), QSizeF(40, 22));
        QCOMPARE(track->x() + track->width(), 300.0);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(track));
        QVERIFY(toggle->property("checked").toBool());
        QCOMPARE(toggled.size(), 1);
        QTRY_COMPARE(find(*view, u"switch-knob"_s)->x(), 40 - 18 - 2.0);

        QQuickItem *chip = find(*view, u"chip"_s);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          chip->mapToScene(QPointF(2, 2)).toPoint());
        QVERIFY(chip->property("checked").toBool());
        QCOMPARE(find(*view, u"checkbox-symbol"_s)->property("symbol").toString(),
                 u"checkmark.square.fill"_s);

        toggle->setEnabled(false);
        QCOMPARE(toggle->opacity(), 0.6);
    }

    // Escape cancels the strip; Return never confirms it, whatever its role.
    void inlineConfirmationKeys()
    {
        auto view = load(u"KivoInlineConfirmation { objectName: 'strip'; width: 600;"
                         " message: 'Remove?'; confirmTitle: 'Remove' }"_s);
        QVERIFY(view);
        QQuickItem *strip = find(*view, u"strip"_s);
        QSignalSpy cancelled(strip, SIGNAL(cancelled()));
        QSignalSpy confirmed(strip, SIGNAL(confirmed()));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTest::keyClick(view.get(), Qt::Key_Enter);
        QCOMPARE(confirmed.size(), 0);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(cancelled.size(), 1);

        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          centreOf(find(*view, u"inline-confirmation-confirm"_s)));
        QCOMPARE(confirmed.size(), 1);
    }

    // The buttons sit beside the message while it keeps 280, and move under it otherwise;
    // `singleLine` keeps them beside it.
    void inlineConfirmationArrangement_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("singleLine");
        QTest::addColumn<bool>("stacked");

        QTest::newRow("wide: one row") << 700.0 << false << false;
        QTest::newRow("narrow: stacked") << 360.0 << false << true;
        QTest::newRow("narrow, single line: one row") << 360.0 << true << false;
    }

    void inlineConfirmationArrangement()
    {
        QFETCH(qreal, width);
        QFETCH(bool, singleLine);
        QFETCH(bool, stacked);

        auto view = load(u"KivoInlineConfirmation { objectName: 'strip';"
                         " message: 'Reset the naming templates to their defaults?';"
                         " confirmTitle: 'Reset' }"_s);
        QVERIFY(view);
        QQuickItem *strip = find(*view, u"strip"_s);
        strip->setWidth(width);
        strip->setProperty("singleLine", singleLine);
        QQuickItem *message = find(*view, u"inline-confirmation-message"_s);
        QQuickItem *confirm = find(*view, u"inline-confirmation-confirm"_s);
        const QRectF messageRect = message->mapRectToScene(message->boundingRect());
        const QRectF confirmRect = confirm->mapRectToScene(confirm->boundingRect());
        QCOMPARE(confirmRect.top() >= messageRect.bottom(), stacked);
        QCOMPARE(qRound(confirmRect.right()), qRound(width - 16));
    }

    void errorRowDismiss()
    {
        auto view = load(u"KivoInlineErrorRow { width: 400; title: 'Sonarr is not reachable';"
                         " message: 'No answer.' }"_s);
        QVERIFY(view);
        QQuickItem *row = find(*view, u"inline-error-row"_s);
        QVERIFY(row);
        QQuickItem *dismiss = find(*view, u"inline-error-dismiss"_s);
        QVERIFY(!dismiss->isVisible());
        row->setProperty("dismissible", true);
        QSignalSpy dismissed(row, SIGNAL(dismissed()));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(dismiss));
        QCOMPARE(dismissed.size(), 1);
    }

    // Highlighting thickens the border inside the card, in the highlight colour when one is
    // given; the card itself keeps its size.
    void cardHighlight()
    {
        auto view = load(u"Column { CardContainer { objectName: 'plain'; width: 100; height: 60;"
                         " borderColor: 'gray' }\n"
                         " CardContainer { objectName: 'tinted'; width: 100; height: 60;"
                         " borderColor: 'gray'; highlightBorderColor: 'red' } }"_s);
        QVERIFY(view);
        for (const QString &name : {u"plain"_s, u"tinted"_s}) {
            QQuickItem *card = find(*view, name);
            QQuickItem *border = card->findChild<QQuickItem *>(u"card-border"_s);
            QObject *pen = border->property("border").value<QObject *>();
            QCOMPARE(pen->property("width").toReal(), 0.5);
            card->setProperty("isHighlighted", true);
            QCOMPARE(pen->property("width").toReal(), 1.5);
            QCOMPARE(pen->property("color").value<QColor>(),
                     QColor(name == u"plain"_s ? u"gray"_s : u"red"_s));
            QCOMPARE(QSizeF(card->width(), card->height()), QSizeF(100, 60));
            QCOMPARE(border->size(), QSizeF(100, 60));
        }
    }

private:
    // A window showing `body` (QML under the Kivora.Ui import), shown and active. Durations are
    // read as the components are made, so motion is reduced, or not, from the start.
    std::unique_ptr<QQuickView> load(const QString &body, bool reducedMotion = true)
    {
        auto view = std::make_unique<QQuickView>();
        ui::installDesignSystem(*view->engine(), *m_theme);
        motion(*view)->setReduced(reducedMotion);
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

    // Popups put their content in the window's overlay, outside the root item.
    static QQuickItem *findIn(QQuickView &view, const QString &name)
    {
        return view.contentItem()->findChild<QQuickItem *>(name);
    }

    test::SettingsStoreFixture m_settings;
    std::unique_ptr<ui::Theme> m_theme;
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
