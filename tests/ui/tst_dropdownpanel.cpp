#include "ui/ViewFixture.h"
#include "ui/shared/DropdownPanelController.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

// The dropdown panel: where it opens, what closes it, and how it follows height requests.

namespace {

const QRectF window(0, 0, 800, 600);

// An anchor at (100, 100, 150 x 30) opens a panel over a background that counts its clicks and
// the Escape keys that reach it.
const QByteArray scene = R"(
Item {
    width: 800
    height: 600
    property int escapes: 0
    property int backgroundClicks: 0
    property int anchorClicks: 0
    focus: true
    Keys.onEscapePressed: escapes += 1

    MouseArea {
        anchors.fill: parent
        onClicked: backgroundClicks += 1
    }
    Rectangle {
        id: anchor
        objectName: "anchor"
        x: 100
        y: 100
        width: 150
        height: 30
        MouseArea {
            anchors.fill: parent
            onClicked: anchorClicks += 1
        }
    }
    DropdownPanel {
        objectName: "panel"
        contentItem: Rectangle {
            implicitWidth: 80
            implicitHeight: 100
        }
    }
}
)";

} // namespace

class TestDropdownPanel : public QObject
{
    Q_OBJECT

    test::ViewFixture fixture;
    QQuickView *view = nullptr;
    QQuickItem *root = nullptr;
    QObject *panel = nullptr;
    ui::DropdownPanelController *controller = nullptr;

    void openPanel()
    {
        QMetaObject::invokeMethod(panel, "openUnder",
                                  Q_ARG(QVariant, QVariant::fromValue(anchorItem())));
    }
    QQuickItem *anchorItem() const { return root->findChild<QQuickItem *>(u"anchor"_s); }

private slots:
    void init()
    {
        root = fixture.show(scene, {800, 600});
        QVERIFY(root);
        view = fixture.view();
        panel = root->findChild<QObject *>(u"panel"_s);
        QVERIFY(panel);
        controller = panel->property("controller").value<ui::DropdownPanelController *>();
        QVERIFY(controller);
    }

    void cleanup() { fixture.reset(); }

    void placement_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<qreal>("heightLimit");
        QTest::addColumn<QRectF>("expected");

        const QRectF anchor(100, 100, 150, 30);
        QTest::newRow("narrow content is as wide as the anchor, 6 under it")
            << anchor << QSizeF(80, 100) << 340.0 << QRectF(100, 136, 150, 100);
        QTest::newRow("wide content keeps the left edges aligned")
            << anchor << QSizeF(300, 100) << 340.0 << QRectF(100, 136, 300, 100);
        QTest::newRow("wide content past the window's right edge aligns right edges")
            << QRectF(600, 100, 150, 30) << QSizeF(300, 100) << 340.0 << QRectF(450, 136, 300, 100);
        QTest::newRow("no room below opens 6 over the anchor")
            << QRectF(100, 500, 150, 30) << QSizeF(150, 200) << 340.0 << QRectF(100, 294, 150, 200);
        QTest::newRow("no room on either side is clamped 6 inside the bottom")
            << QRectF(100, 250, 150, 30) << QSizeF(150, 400) << 440.0 << QRectF(100, 194, 150, 400);
        QTest::newRow("clamped 6 inside the left edge")
            << QRectF(2, 100, 150, 30) << QSizeF(100, 100) << 340.0 << QRectF(6, 136, 150, 100);
        QTest::newRow("wider than the window: the right clamp wins")
            << anchor << QSizeF(900, 100) << 340.0 << QRectF(-106, 136, 900, 100);
        QTest::newRow("tall content is cut at the limit")
            << anchor << QSizeF(150, 500) << 340.0 << QRectF(100, 136, 150, 340);
        QTest::newRow("taller than the window less 12 fills it 6 from the top")
            << anchor << QSizeF(150, 1000) << 1000.0 << QRectF(100, 6, 150, 588);
    }

    void placement()
    {
        QFETCH(QRectF, anchor);
        QFETCH(QSizeF, content);
        QFETCH(qreal, heightLimit);
        QFETCH(QRectF, expected);

        const QSizeF size =
            ui::DropdownPanelController::panelSize(content, anchor.width(), heightLimit, window);
        QCOMPARE(ui::DropdownPanelController::placement(anchor, size, window, window), expected);
    }

    // The panel in the window takes the frame of its controller.
    void opensUnderItsAnchor()
    {
        openPanel();
        QVERIFY(controller->isOpen());
        QTRY_VERIFY(panel->property("opened").toBool());
        QCOMPARE(QRectF(panel->property("x").toReal(), panel->property("y").toReal(),
                        panel->property("width").toReal(), panel->property("height").toReal()),
                 QRectF(100, 136, 150, 100));
    }

    // Escape closes the panel and goes no further; with the panel closed it reaches the view.
    void escapeClosesAndIsSwallowed()
    {
        QSignalSpy closings(controller, &ui::DropdownPanelController::closed);
        openPanel();
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!controller->isOpen());
        QCOMPARE(closings.size(), 1);
        QCOMPARE(root->property("escapes").toInt(), 0);
        QTRY_VERIFY(!panel->property("visible").toBool());

        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(root->property("escapes").toInt(), 1);
        QCOMPARE(closings.size(), 1);
    }

    void clickWhileOpen_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("anchorClicks");
        QTest::addColumn<int>("backgroundClicks");

        QTest::newRow("on the anchor: closes, swallowed") << QPoint(120, 110) << false << 0 << 0;
        QTest::newRow("elsewhere: closes and reaches its target")
            << QPoint(500, 400) << false << 0 << 1;
        QTest::newRow("inside the panel: stays open") << QPoint(120, 200) << true << 0 << 0;
    }

    void clickWhileOpen()
    {
        QFETCH(QPoint, position);
        QFETCH(bool, staysOpen);
        QFETCH(int, anchorClicks);
        QFETCH(int, backgroundClicks);

        openPanel();
        QTRY_VERIFY(panel->property("opened").toBool());
        QTest::mouseClick(view, Qt::LeftButton, {}, position);
        QCOMPARE(controller->isOpen(), staysOpen);
        QCOMPARE(root->property("anchorClicks").toInt(), anchorClicks);
        QCOMPARE(root->property("backgroundClicks").toInt(), backgroundClicks);
    }

    void windowChangesClose_data()
    {
        QTest::addColumn<QEvent::Type>("type");
        QTest::newRow("window moves") << QEvent::Move;
        QTest::newRow("window loses focus") << QEvent::WindowDeactivate;
    }

    void windowChangesClose()
    {
        QFETCH(QEvent::Type, type);
        openPanel();
        if (type == QEvent::Move) {
            QMoveEvent move(QPoint(40, 40), QPoint(0, 0));
            QCoreApplication::sendEvent(view, &move);
        } else {
            QEvent deactivate(type);
            QCoreApplication::sendEvent(view, &deactivate);
        }
        QVERIFY(!controller->isOpen());
    }

    // Requests in one turn resize once, to the last; one within a point of the height is let go.
    void heightRequestsAreCoalesced()
    {
        openPanel();
        QSignalSpy resizes(controller, &ui::DropdownPanelController::frameChanged);
        controller->requestHeight(150);
        controller->requestHeight(200);
        controller->requestHeight(250);
        QCOMPARE(resizes.size(), 0);
        QTRY_COMPARE(controller->frame().height(), 250.0);
        QCoreApplication::processEvents();
        QCOMPARE(resizes.size(), 1);
        QCOMPARE(controller->frame(), QRectF(100, 136, 150, 250));

        controller->requestHeight(249.3);
        QCoreApplication::processEvents();
        QCOMPARE(resizes.size(), 1);
        QTRY_COMPARE(panel->property("height").toReal(), 250.0);
    }
};

QTEST_MAIN(TestDropdownPanel)
#include "tst_dropdownpanel.moc"
