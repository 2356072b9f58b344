import QtQuick
import Kivora.Ui

// Gallery page: a chip off and on.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        KivoCheckbox {
            text: "Include logs"
        }
        KivoCheckbox {
            text: "Include settings"
            checked: true
        }
    }
}
