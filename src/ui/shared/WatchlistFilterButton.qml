import QtQuick
import Kivora.Ui

// A filter chip button: a symbol, a label, and an optional badge (a count) a little fainter. An
// empty badge is still a badge; only `hasBadge` false removes it.
FilterChip {
    id: button

    property string icon
    property string label
    property string badgeText
    property bool hasBadge: false

    signal clicked()

    Accessible.role: Accessible.Button
    Accessible.name: hasBadge ? label + " " + badgeText : label

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        symbol: button.icon
        size: 12
        color: button.ink
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: button.ink
    }
    Text {
        objectName: "filterBadge"
        anchors.verticalCenter: parent.verticalCenter
        visible: button.hasBadge
        text: button.badgeText
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: button.ink
        opacity: 0.8
    }
    MouseArea {
        parent: button
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
