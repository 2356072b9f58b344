import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kivora.Ui

// The floating panel every dropdown shows its list in: glass, 14-rounded, under the control that
// opened it. Give the list as `contentItem` and call openUnder(control); where the panel goes and
// when it closes is the controller's business (see DropdownPanelController). `closed` follows
// every closing.
Popup {
    id: panel

    // Theme.dropdownTint, or Theme.denseDropdownTint for a list that needs a denser glass.
    property color tint: Theme.dropdownTint
    // The tallest the panel may be; the area of the window less 12 limits it too.
    property real heightLimit: 340
    // The control's key for preview opening; `previewOpeningDue` asks the control to open.
    property string previewKey
    readonly property alias isOpen: controller.isOpen
    readonly property alias controller: controller

    signal previewOpeningDue()

    function openUnder(anchor) {
        controller.open(anchor, Qt.size(implicitContentWidth, implicitContentHeight), heightLimit)
    }
    function dismiss() {
        controller.close()
    }

    parent: T.Overlay.overlay
    x: controller.frame.x
    y: controller.frame.y
    width: controller.frame.width
    height: controller.frame.height
    padding: 0
    // The controller closes the panel; Qt's own rules would let the anchor's click reopen it.
    closePolicy: Popup.NoAutoClose
    focus: false
    visible: controller.isOpen

    Component.onCompleted: controller.schedulePreviewOpening(previewKey)
    onImplicitContentHeightChanged: {
        if (controller.isOpen)
            controller.requestHeight(implicitContentHeight)
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: Motion.duration(0.12)
        }
    }

    background: Item {
        GlassPanelBackground {
            anchors.fill: parent
            tint: panel.tint
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.15)
        }
    }

    DropdownPanelController {
        id: controller

        onPreviewOpeningDue: panel.previewOpeningDue()
    }
}
