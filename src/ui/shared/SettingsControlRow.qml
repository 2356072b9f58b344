import QtQuick
import QtQuick.Layouts
import Kivora.Ui

// One setting: a title and a description that take the free width, and the control (a switch,
// a picker, a field) at the trailing edge, centred against the whole text block. The description
// wraps onto as many lines as it needs.
RowLayout {
    id: row

    property string title
    property string description
    default property alias control: controlSlot.data

    spacing: 16

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 2

        AccessibleText {
            objectName: "settings-row-title"
            Layout.fillWidth: true
            text: row.title
            textStyle: "primary"
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        AccessibleText {
            objectName: "settings-row-description"
            Layout.fillWidth: true
            text: row.description
            textStyle: "secondary"
            wrapMode: Text.Wrap
            font.pixelSize: 11
        }
    }
    Item {
        id: controlSlot

        Layout.alignment: Qt.AlignVCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
