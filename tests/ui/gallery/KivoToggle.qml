import QtQuick
import Kivora.Ui

// Gallery page: switches off, on, disabled, and with a long label.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        width: 300
        spacing: 4

        KivoToggle {
            width: parent.width
            text: "Launch at login"
        }
        KivoToggle {
            width: parent.width
            text: "Rename new downloads"
            checked: true
        }
        KivoToggle {
            width: parent.width
            text: "Managed by the household owner"
            enabled: false
        }
        KivoToggle {
            width: parent.width
            text: "Move finished files into the library and tell the media server about them"
            checked: true
        }
    }
}
