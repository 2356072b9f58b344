import QtQuick
import Kivora.Ui

// The one row of every dropdown list: an optional symbol, the label, an optional trailing note,
// and a filled pill when selected. A dimmed row stays clickable; only its unselected label fades.
Item {
    id: row

    property string label
    property bool isSelected: false
    property bool isDimmed: false
    property string note
    // Only the symbol turns red; the label stays as it is.
    property bool isDestructive: false
    property string systemImage

    signal activated()

    readonly property color labelColor: isSelected ? Theme.optionSelectedText
                                                   : Qt.rgba(Theme.optionText.r, Theme.optionText.g,
                                                             Theme.optionText.b,
                                                             isDimmed ? 0.55 : 1)
    readonly property bool hovered: mouse.containsMouse
    // Not the items' `visible`: that is false while the list's panel is closed, and the row is
    // measured before the panel opens.
    readonly property bool hasSymbol: systemImage.length > 0
    readonly property bool hasNote: note.length > 0

    implicitWidth: labelText.x + labelText.implicitWidth + 10
                   + (hasNote ? noteText.implicitWidth + 16 : 0)
    implicitHeight: Math.max(labelText.implicitHeight, hasNote ? noteText.implicitHeight : 0,
                             hasSymbol ? 20 : 0) + 12
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selected: isSelected

    Rectangle {
        objectName: "optionRowBackground"
        anchors.fill: parent
        radius: 6
        color: row.isSelected ? Theme.optionSelectedFill
                              : (row.hovered ? Theme.optionHoverFill : "transparent")
    }
    Item {
        id: symbolBox

        x: 10
        visible: row.hasSymbol
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter

        SymbolIcon {
            objectName: "optionRowSymbol"
            anchors.centerIn: parent
            symbol: row.systemImage
            size: 14
            color: row.isDestructive ? Theme.optionDestructiveSymbol : row.labelColor
        }
    }
    Text {
        id: labelText

        objectName: "optionRowLabel"
        x: row.hasSymbol ? 38 : 10
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        font.pixelSize: 13
        color: row.labelColor
        maximumLineCount: 1
        elide: Text.ElideRight
        // The note keeps at least 16 of distance.
        width: Math.max(0, Math.min(implicitWidth, row.width - x - 10
                                    - (row.hasNote ? noteText.implicitWidth + 16 : 0)))
    }
    Text {
        id: noteText

        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: row.hasNote
        text: row.note
        font.pixelSize: 12
        maximumLineCount: 1
        color: row.isSelected ? row.labelColor : Theme.optionNote
    }
    MouseArea {
        id: mouse

        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
