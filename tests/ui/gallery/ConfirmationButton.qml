import QtQuick
import Kivora.Ui

// Gallery page: the quiet, prominent and destructive buttons of the confirmations.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 12

        ConfirmationButton {
            text: "Cancel"
        }
        ConfirmationButton {
            text: "Save"
            prominent: true
        }
        ConfirmationButton {
            text: "Delete"
            prominent: true
            destructive: true
        }
    }
}
