import QtQuick
import Kivora.Ui

// Gallery page: a section spanning the page.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    FullWidthSection {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter

        AccessibleText {
            text: "A section"
            font.pixelSize: 15
        }
    }
}
