import QtQuick
import Kivora.Ui

// Gallery page: the chip the filter controls are drawn on.
Item {
    width: 200
    height: 100

    ModalBackground {
        anchors.fill: parent
    }
    FilterChip {
        id: chip

        anchors.centerIn: parent

        Text {
            text: "Chip"
            font.pixelSize: 12
            color: chip.ink
        }
    }
}
