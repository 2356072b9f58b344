import QtQuick
import Kivora.Ui

// Gallery page: an empty field with its placeholder and one holding a query.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        width: 300
        spacing: 16

        KivoSearchField {
            width: parent.width
            placeholder: "Search films and series"
        }
        KivoSearchField {
            width: parent.width
            placeholder: "Search films and series"
            text: "Blade Runner"
        }
    }
}
