import QtQuick
import Kivora.Ui

// Gallery page: a sheet limited to the height its container offers.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    ModalFrame {
        anchors.horizontalCenter: parent.horizontalCenter
        frameWidth: 240
        minHeight: 400
        heightLimit: 200

        Rectangle {
            implicitHeight: 120
            color: Theme.surface
            border.color: Theme.border
            radius: 12
        }
    }
}
