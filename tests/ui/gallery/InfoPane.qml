import QtQuick
import Kivora.Ui

// Gallery page: a short hint spanning its column and a long one that wraps.
Item {
    width: 400
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Column {
        anchors.centerIn: parent
        width: 360
        spacing: 12

        InfoPane {
            width: parent.width
            text: "Tip: drop a folder here."
        }
        InfoPane {
            width: parent.width
            text: "Templates use tokens such as {title} and {year}. A token the file does not "
                  + "have is left out together with the text around it."
        }
    }
}
