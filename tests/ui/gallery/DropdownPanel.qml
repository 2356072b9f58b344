import QtQuick
import Kivora.Ui

// Gallery page: an open panel under its anchor.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Rectangle {
        id: anchor

        x: 40
        y: 30
        width: 160
        height: 32
        radius: 8
        color: Theme.controlFill
    }
    DropdownPanel {
        id: panel

        contentItem: Text {
            padding: 12
            text: "Panel content"
            color: Theme.primaryText
        }
    }
    readonly property bool galleryReady: panel.isOpen

    Timer {
        running: !panel.isOpen
        interval: 0
        onTriggered: panel.openUnder(anchor)
    }
}
