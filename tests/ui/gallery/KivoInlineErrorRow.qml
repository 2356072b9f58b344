import QtQuick
import Kivora.Ui

// Gallery page: a card with an accessory and Dismiss, and a floating row.
Item {
    width: 440
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        width: 400
        spacing: 12

        KivoInlineErrorRow {
            width: parent.width
            title: "Sonarr is not reachable"
            message: "The server did not answer within 30 seconds."
            dismissible: true
            accessory: Component {
                TagLabel {
                    text: "Retry"
                }
            }
        }
        KivoInlineErrorRow {
            width: parent.width
            title: "No library folder"
            message: "Choose where finished files go."
            floating: true
        }
    }
}
