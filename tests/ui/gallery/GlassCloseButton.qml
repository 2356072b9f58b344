import QtQuick
import Kivora.Ui

// Gallery page: the sheet size and the small notice size.
Item {
    width: 200
    height: 120

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 16

        GlassCloseButton {
            label: "Close"
        }
        GlassCloseButton {
            label: "Dismiss"
            diameter: 28
            glyphSize: 12
        }
    }
}
