import QtQuick
import Kivora.Ui

// Gallery page: the circle on the themed surface and on dark artwork, and the pill.
Item {
    width: 360
    height: 200

    ModalBackground {
        anchors.fill: parent
    }
    Rectangle {
        x: 200
        y: 20
        width: 80
        height: 60
        color: "black"

        BackButton {
            anchors.centerIn: parent
            surface: "onDark"
        }
    }
    BackButton {
        x: 20
        y: 30
    }
    BackButton {
        x: 20
        y: 110
        width: 300
        style: "pill"
        title: "Back to Kivora"
    }
}
