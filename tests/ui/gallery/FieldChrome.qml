import QtQuick
import Kivora.Ui

// Gallery page: the field box at rest, hovered or open, and with a fill of its own.
Item {
    width: 360
    height: 120

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        FieldChrome {
            width: 90
            height: 32
        }
        FieldChrome {
            width: 90
            height: 32
            isOpen: true
        }
        FieldChrome {
            width: 90
            height: 32
            fill: Theme.accent
        }
    }
}
