import QtQuick
import Kivora.Ui

// Gallery page: the bare switch off and on.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        SwitchTrack {
        }
        SwitchTrack {
            checked: true
        }
    }
}
