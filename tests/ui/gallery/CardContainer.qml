import QtQuick
import Kivora.Ui

// Gallery page: a plain card and a highlighted one with a highlight colour.
Item {
    width: 360
    height: 240

    ModalBackground {
        anchors.fill: parent
    }
    Row {
        anchors.centerIn: parent
        spacing: 16

        CardContainer {
            width: 140
            height: 100

            Text {
                anchors.centerIn: parent
                text: "Season 1"
                color: Theme.primaryText
            }
        }
        CardContainer {
            width: 140
            height: 100
            isHighlighted: true
            highlightBorderColor: Theme.accent

            Text {
                anchors.centerIn: parent
                text: "Season 2"
                color: Theme.primaryText
            }
        }
    }
}
