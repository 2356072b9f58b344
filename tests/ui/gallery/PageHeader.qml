import QtQuick
import Kivora.Ui

// Gallery page: a header with a way back, a subtitle and a trailing control, and a bare one.
Item {
    width: 420
    height: 200

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 20

        PageHeader {
            width: parent.width
            title: "Connections"
            hasBack: true
            subtitle: Text {
                text: "Servers this library talks to"
                color: Theme.secondaryText
            }

            SolidButton {
                text: "Add"
                size: "small"
            }
        }
        PageHeader {
            width: parent.width
            title: "A page title far too long for the room left beside its controls"
        }
    }
}
