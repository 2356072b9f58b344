import QtQuick
import Kivora.Ui

// Gallery page: a divider across the page.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Divider {
        anchors.centerIn: parent
        width: 300
    }
}
