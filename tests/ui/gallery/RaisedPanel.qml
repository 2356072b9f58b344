import QtQuick
import Kivora.Ui

// Gallery page: a raised panel holding a line of text.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    RaisedPanel {
        anchors.centerIn: parent
        padding: 16

        AccessibleText {
            text: "Raised panel"
            font.pixelSize: 15
        }
    }
}
