import QtQuick
import Kivora.Ui

// The closed face of every dropdown: the current value, an optional leading symbol and a chevron
// that turns over while the list is open. It only draws; the owning control takes the clicks.
Item {
    id: field

    property string text
    property bool isOpen: false
    property bool showsChevron: true
    // Transparent for the themed defaults.
    property color fill: "transparent"
    property color ink: "transparent"
    property string systemImage
    property real minWidth: 0
    readonly property color inkColor: ink.a > 0 ? ink : Theme.optionText
    readonly property bool hovered: hover.hovered

    implicitWidth: Math.max(minWidth, row.implicitWidth + 24)
    implicitHeight: Math.max(32, row.implicitHeight)

    FieldChrome {
        anchors.fill: parent
        isOpen: field.isOpen
        isHovering: field.hovered
        fill: field.fill
    }
    Row {
        id: row

        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: field.systemImage.length > 0
            symbol: field.systemImage
            size: 13
            color: field.inkColor
        }
        Text {
            objectName: "dropdownFieldText"
            anchors.verticalCenter: parent.verticalCenter
            text: field.text
            font.pixelSize: 13
            color: field.inkColor
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
        SymbolIcon {
            objectName: "dropdownFieldChevron"
            anchors.verticalCenter: parent.verticalCenter
            visible: field.showsChevron
            symbol: "chevron.down"
            size: 10
            color: field.inkColor
            rotation: field.isOpen ? 180 : 0
        }
    }
    HoverHandler {
        id: hover
    }
}
