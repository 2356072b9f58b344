import QtQuick
import QtQuick.Layouts
import Kivora.Ui

// A labelled form row: the title with an optional description on the leading side, and an option
// picker on the trailing side.
Item {
    id: row

    property string title
    // Empty for none.
    property string description
    property alias selection: picker.selection
    property alias options: picker.options

    signal chosen(var value)

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    RowLayout {
        id: layout

        anchors.fill: parent
        spacing: 12

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            AccessibleText {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            AccessibleText {
                width: parent.width
                visible: row.description.length > 0
                text: row.description
                textFormat: Text.PlainText
                textStyle: "secondary"
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
        OptionPicker {
            id: picker

            Layout.leftMargin: 12
            Layout.alignment: Qt.AlignVCenter
            placeholder: "Select..."
            onChosen: value => row.chosen(value)
        }
    }
}
