import QtQuick
import Kivora.Ui

// Gallery page: a sheet header with a title, and one with the close button alone.
Item {
    width: 420
    height: 160

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        x: 24
        y: 12
        width: parent.width - 48
        spacing: 24

        SheetHeader {
            width: parent.width
            title: "Keyboard Shortcuts"
        }
        SheetHeader {
            width: parent.width
        }
    }
}
