import QtQuick
import Kivora.Ui

// Gallery page: closed and open fields, with a symbol, and without a chevron.
Item {
    width: 360
    height: 200

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        spacing: 12

        DropdownField {
            text: "Recently added"
        }
        DropdownField {
            text: "Open"
            isOpen: true
            systemImage: "line.3.horizontal.decrease"
        }
        DropdownField {
            text: "Custom fill"
            showsChevron: false
            fill: Theme.accent
            ink: "white"
            minWidth: 160
        }
    }
}
