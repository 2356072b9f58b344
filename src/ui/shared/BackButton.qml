import QtQuick
import Kivora.Ui

// The way back of pushed pages: a glass disc with a chevron ("circle"), or a wide capsule with a
// title where the way back has a name ("pill"), which stretches to the width offered.
Item {
    id: button

    // "circle" or "pill".
    property string style: "circle"
    // The pill's text.
    property string title
    // "themed" for the window's surface, "onDark" over dark artwork (circle only).
    property string surface: "themed"

    signal clicked()

    readonly property bool isPill: style === "pill"

    implicitWidth: isPill ? pill.implicitWidth : DesignTokens.backButton.size
    implicitHeight: isPill ? pill.implicitHeight : DesignTokens.backButton.size
    Accessible.role: Accessible.Button
    Accessible.name: isPill ? title : "Back"

    GlassCircle {
        anchors.fill: parent
        visible: !button.isPill

        SymbolIcon {
            objectName: "backChevron"
            anchors.centerIn: parent
            symbol: "chevron.left"
            size: DesignTokens.backButton.iconSize
            color: button.surface === "onDark" ? DesignTokens.colors.white
                                               : Theme.accessibleTextColors["secondary"]
        }
    }
    Item {
        id: pill

        anchors.fill: parent
        visible: button.isPill
        implicitWidth: pillRow.implicitWidth + 24
        implicitHeight: pillRow.implicitHeight + 28

        SoftShadow {
            anchors.fill: parent
            color: Theme.shadow
            radius: 8
            offsetY: 4
            cornerRadius: height / 2
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.isLight ? Theme.controlFill : Qt.rgba(1, 1, 1, 0.14)
            border.width: 1
            border.color: Theme.isLight ? Qt.rgba(0, 0, 0, 0.15) : Qt.rgba(1, 1, 1, 0.16)
        }
        Row {
            id: pillRow

            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.left"
                size: 17
                color: pillTitle.color
            }
            Text {
                id: pillTitle

                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                font.pixelSize: 15
                font.bold: true
                // Shrinks to 70 % before it is cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(15 * 0.7)
                width: Math.min(implicitWidth, pill.width - 24 - 25)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.isLight ? "black" : Qt.rgba(1, 1, 1, 0.95)
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
