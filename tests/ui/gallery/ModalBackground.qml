import QtQuick
import Kivora.Ui

// Gallery page: the modal backdrop alone.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }

}
