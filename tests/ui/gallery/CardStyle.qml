import QtQuick
import Kivora.Ui

// Gallery page: a card with a line of text.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    CardStyle {
        anchors.centerIn: parent

        AccessibleText {
            text: "A card on the surface"
            font.pixelSize: 15
        }
    }
}
