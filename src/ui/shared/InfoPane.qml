import QtQuick
import Kivora.Ui

// A hint box as wide as its container: a light bulb in a 24-wide column and the text wrapping
// beside it, on a faint tinted fill (orange on the light theme, white on the others).
Rectangle {
    id: pane

    property string text

    implicitWidth: 240
    implicitHeight: Math.max(bulb.height, hint.implicitHeight) + 24
    radius: 8
    color: Theme.infoPaneFill

    Item {
        id: bulbColumn

        x: 12
        width: 24
        height: bulb.height
        anchors.verticalCenter: parent.verticalCenter

        SymbolIcon {
            id: bulb

            objectName: "info-pane-bulb"
            symbol: "lightbulb.fill"
            size: 16
            color: Theme.infoPaneBulb
        }
    }
    AccessibleText {
        id: hint

        objectName: "info-pane-text"
        anchors.left: bulbColumn.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: pane.text
        textStyle: "secondary"
        wrapMode: Text.Wrap
        font.pixelSize: 11
    }
}
