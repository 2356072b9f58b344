import QtQuick
import Kivora.Ui

// Gallery page: a floating panel, untinted and tinted.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 16

        GlassPanelBackground {
            width: 140
            height: 120
        }
        GlassPanelBackground {
            width: 140
            height: 120
            tint: Theme.denseDropdownTint
        }
    }
}
