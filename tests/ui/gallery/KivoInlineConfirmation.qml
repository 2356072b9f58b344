import QtQuick
import Kivora.Ui

// Gallery page: a wide strip on one row and a narrow one stacked.
Item {
    width: 560
    height: 260

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        spacing: 12

        KivoInlineConfirmation {
            width: 520
            message: "Remove this folder from the watched folders?"
            confirmTitle: "Remove"
            role: "destructive"
        }
        KivoInlineConfirmation {
            width: 360
            message: "Reset the naming templates to their defaults?"
            confirmTitle: "Reset"
        }
    }
}
