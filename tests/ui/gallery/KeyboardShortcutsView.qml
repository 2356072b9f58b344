import QtQuick
import Kivora.Ui

// Gallery page: the standard shortcuts as a page.
Item {
    width: 480
    height: 420

    ModalBackground {
        anchors.fill: parent
    }
    KeyboardShortcutsView {
        anchors.fill: parent
        anchors.topMargin: 16
    }
}
