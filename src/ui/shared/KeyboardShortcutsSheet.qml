import QtQuick
import Kivora.Ui

// The keyboard shortcuts as a 480 x 600 sheet with its own header; the close button and Escape
// ask the presenter to dismiss it.
ModalFrame {
    id: sheet

    signal dismiss()

    frameWidth: 480
    frameHeight: 600

    Item {
        ModalBackground {
            anchors.fill: parent
        }
        SheetHeader {
            id: header

            x: 24
            y: 12
            width: parent.width - 48
            title: "Keyboard Shortcuts"
            label: "Close"
            onClose: sheet.dismiss()
        }
        KeyboardShortcutsView {
            anchors.fill: parent
            anchors.topMargin: header.y + header.height + 12
            anchors.bottomMargin: 24
        }
    }
}
