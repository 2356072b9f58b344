import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kivora.Ui

// An error reported in place: a warning symbol, a title and a message, then an optional
// accessory and an optional Dismiss button. On its own it is a rounded card; `floating` leaves
// the chrome to the floating surface that hosts it and centres the symbol on the text.
Rectangle {
    id: errorRow

    property string title
    property string message
    property bool floating: false
    // Shown before the Dismiss button.
    property Component accessory
    // Shows the Dismiss button, which reports `dismissed`.
    property bool dismissible: false

    signal dismissed

    readonly property real inset: floating ? 0 : 12

    objectName: "inline-error-row"
    implicitWidth: layout.implicitWidth + 2 * inset
    implicitHeight: layout.implicitHeight + 2 * inset
    radius: floating ? 0 : 8
    color: floating ? "transparent" : Theme.controlFill
    Accessible.role: Accessible.Grouping

    RowLayout {
        id: layout

        anchors.fill: parent
        anchors.margins: errorRow.inset
        spacing: 8

        SymbolIcon {
            objectName: "inline-error-symbol"
            // Its foot on the title's baseline, or centred on the text when floating.
            Layout.alignment: errorRow.floating ? Qt.AlignVCenter : Qt.AlignTop
            Layout.topMargin: errorRow.floating ? 0 : Math.max(0, titleText.baselineOffset - size)
            symbol: "exclamationmark.triangle.fill"
            size: 13
            color: Theme.danger
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: errorRow.floating ? Qt.AlignVCenter : Qt.AlignTop
            spacing: 4

            Text {
                id: titleText

                objectName: "inline-error-title"
                Layout.fillWidth: true
                text: errorRow.title
                wrapMode: Text.Wrap
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.dangerText
            }
            AccessibleText {
                objectName: "inline-error-message"
                Layout.fillWidth: true
                text: errorRow.message
                textStyle: "secondary"
                wrapMode: Text.Wrap
                font.pixelSize: 12
            }
        }
        Loader {
            Layout.alignment: Qt.AlignVCenter
            active: errorRow.accessory !== null
            visible: active
            sourceComponent: errorRow.accessory
        }
        AbstractButton {
            objectName: "inline-error-dismiss"
            Layout.alignment: Qt.AlignVCenter
            visible: errorRow.dismissible
            implicitWidth: 28
            implicitHeight: 28
            padding: 0
            Accessible.name: "Dismiss"
            onClicked: errorRow.dismissed()

            background: Rectangle {
                radius: 14
                color: Theme.wash10
                border.width: 0.5
                border.color: Theme.wash12
            }
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "xmark"
                    size: 12
                    color: Theme.accessibleTextColors["secondary"]
                }
            }
        }
    }
}
