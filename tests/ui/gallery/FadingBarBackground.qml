import QtQuick
import Kivora.Ui

// Gallery page: a bar over the lower part of the page.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    FadingBarBackground {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AccessibleText {
            text: "Bar content"
            font.pixelSize: 13
        }
    }
}
