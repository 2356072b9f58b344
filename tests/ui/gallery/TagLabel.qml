import QtQuick
import Kivora.Ui

// Gallery page: two tags.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 8

        TagLabel {
            text: "Action"
        }
        TagLabel {
            text: "4K HDR"
        }
    }
}
